// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIEvents.h"

#include "platform/base/XmlDocument.h"
#include "xi/XIConstants.h"
#include "xi/XIStorage.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct EventEntry {
    QString name;
    TxiEventHandler handler;
};

// A function-local static, so the table is built on first use whichever code registers first;
// entries keep registration order, which makes the earliest matching entry the one DispatchEvent
// calls.
std::vector<EventEntry>& EventTable() {
    static std::vector<EventEntry> table;
    return table;
}

bool SameEventName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Builds the storage key of a parameter from its 1-based number, e.g. 3 gives "param3"; AddParam
// and Fire must produce the same keys.
QString ParamKey(std::int32_t number) {
    return u"param"_s + QString::number(number);
}

} // namespace

// ---- TxiEventContainer -----------------------------------------------------------------------

TxiEventContainer::TxiEventContainer(const QString& callText)
    : params_(TxiMemoryStorage::CreateStorage()) {
    // current collects the text of the name or parameter being read; inList becomes true once "("
    // has been seen, so a comma before it is a syntax error.
    QString current;
    bool inList = false;
    for (qsizetype position = 0; position < callText.size(); ++position) {
        const QChar character = callText[position];
        if (character == u'(') {
            if (current.isEmpty())
                throw ExiParseError(xi::msgEventNameNotFound.toString());
            procName_ = std::exchange(current, QString());
            inList = true;
        } else if (character == u')') {
            // An empty last text is not added: "f()" has no parameters and "f(a,)" has one, while
            // "f(,a)" stores an empty param1 and "a" as param2.
            if (!current.isEmpty())
                AddParam(current);
            return;
        } else if (character == u',') {
            if (!inList)
                throw ExiParseError(xi::msgEventSyntaxError.toString());
            AddParam(std::exchange(current, QString()));
        } else if (character == u'/') {
            // The escaped character is appended whatever it is, so "/," and "/)" stay in the text;
            // a "/" at the very end of the call is dropped.
            if (++position < callText.size())
                current += callText[position];
        } else {
            current += character;
        }
    }
    // A call without its closing parenthesis loses the text after the last comma.
}

// The count is raised before the write, so the first parameter lands under "param1" and
// paramCount_ always equals the highest key number.
void TxiEventContainer::AddParam(const QString& text) {
    ++paramCount_;
    params_->WriteString(ParamKey(paramCount_), text);
}

void TxiEventContainer::Fire(IxiRootNode* root, const TxiBaseControlNode& sender) const {
    const IxiStoragePtr outgoing = TxiMemoryStorage::CreateStorage();
    // The root storage is fetched lazily, only when the first "@" parameter is met, so a call
    // without references fires even with a null root.
    IxiStorage* rootStorage = nullptr;
    for (std::int32_t number = 1; number <= paramCount_; ++number) {
        const QString key = ParamKey(number);
        const QString raw = params_->ReadString(key, QString());
        if (!raw.startsWith(u'@')) {
            outgoing->WriteString(key, raw);
            continue;
        }
        if (!rootStorage)
            rootStorage = root ? root->RootStorage() : nullptr;
        if (!rootStorage)
            throw ExiEventError(xi::msgEventRootWithoutStorage.toString());
        // The "@" is stripped and the rest is the key: "@Path" reads key "Path", and a key with
        // nothing stored passes an empty text.
        outgoing->WriteString(key, rootStorage->ReadString(raw.mid(1), QString()));
    }
    // Written after the parameters, so "sender" is present even when the call has none.
    outgoing->WriteString(u"sender"_s, sender.Name());
    DispatchEvent(procName_, root, outgoing);
}

std::unique_ptr<TxiEventContainer> CreateEventContainer(const platform::XmlNode& element,
                                                        QStringView attributeName) {
    const QString callText = element.GetAttr(attributeName);
    if (callText.isEmpty())
        return nullptr;
    try {
        return std::make_unique<TxiEventContainer>(callText);
    } catch (ExiParseError& error) {
        // The place is set on the caught object and the bare throw rethrows that same object, so
        // the caller sees the element's line and column.
        error.setPlace(element.line(), element.column());
        throw;
    }
}

// ---- The event table -------------------------------------------------------------------------

void RegisterEventHandler(const QString& eventName, TxiEventHandler handler) {
    EventTable().push_back({eventName, std::move(handler)});
}

void UnregisterEventHandler(const QString& eventName) {
    std::erase_if(EventTable(), [&eventName](const EventEntry& entry) {
        return SameEventName(entry.name, eventName);
    });
}

void DispatchEvent(const QString& eventName, IxiRootNode* root, const IxiStoragePtr& params) {
    const auto& table = EventTable();
    // Returns the earliest registration whose name matches in any letter case.
    const auto entry = std::find_if(table.begin(), table.end(), [&eventName](const EventEntry& e) {
        return SameEventName(e.name, eventName);
    });
    if (entry == table.end())
        throw ExiEventError(xi::msgEventNotRegistered.arg(eventName));
    // A copy, so that a handler may take itself out of the table while it runs.
    const TxiEventHandler handler = entry->handler;
    handler(root, params);
}
