// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FuzzSupport.h"
#include "platform/base/Exception.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the settings harnesses check on a file of any content: a write of one value either
// is refused and changes nothing, or reads back as written and leaves every other value
// as it read before. Since every write parses the file and writes it back whole, this also
// holds whatever parsed to what it parses to again.
namespace fuzz {

using namespace Qt::StringLiterals;

// The group (registry key or INI section) and name of one value.
struct ValuePlace {
    QString group;
    QString name;

    bool operator==(const ValuePlace&) const = default;
};

template <typename Value> class SettingsProbe {
public:
    using Reader = std::function<std::optional<Value>(const ValuePlace&)>;
    using Writer = std::function<void(const ValuePlace&, const Value&)>;
    using Describer = std::function<QString(const Value&)>;

    SettingsProbe(Reader read, Writer write, Describer describe)
        : read_(std::move(read)), write_(std::move(write)), describe_(std::move(describe)) {}

    // The places read before and after every write: every group with every name, so a
    // value moved from one group to another is noticed too.
    void addPlaces(const QStringList& groups, const QStringList& names) {
        for (const QString& group : groups) {
            for (const QString& name : names)
                places_.push_back({group, name});
        }
    }

    void checkWrite(const ValuePlace& target, const Value& value) const {
        const std::vector<std::optional<Value>> before = readAll();
        try {
            write_(target, value);
        } catch (const platform::Exception& error) {
            checkUnchanged(before, nullptr, u"refused: "_s + error.message());
            return;
        }
        const std::optional<Value> written = read_(target);
        check(written == value, "a written value reads back",
              where(target) + u" wrote "_s + describe_(value) + u", read "_s + describe(written));
        checkUnchanged(before, &target, u"after writing "_s + where(target));
    }

private:
    static QString where(const ValuePlace& place) {
        return u"[%1] \"%2\""_s.arg(visible(place.group), visible(place.name));
    }

    QString describe(const std::optional<Value>& value) const {
        return value ? describe_(*value) : u"(absent)"_s;
    }

    std::vector<std::optional<Value>> readAll() const {
        std::vector<std::optional<Value>> values;
        for (const ValuePlace& place : places_)
            values.push_back(read_(place));
        return values;
    }

    void checkUnchanged(const std::vector<std::optional<Value>>& before, const ValuePlace* target,
                        const QString& context) const {
        const std::vector<std::optional<Value>> after = readAll();
        for (std::size_t i = 0; i < places_.size(); ++i) {
            if (target && places_[i] == *target)
                continue;
            check(before[i] == after[i], "a write changes no other value",
                  context + u": "_s + where(places_[i]) + u" was "_s + describe(before[i]) +
                      u", now "_s + describe(after[i]));
        }
    }

    Reader read_;
    Writer write_;
    Describer describe_;
    std::vector<ValuePlace> places_;
};

// The lines of a file's text, without their line breaks.
inline QStringList textLines(QByteArrayView bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// Adds text to list unless it is there already or the list is full: the places read grow
// as the product of groups and names, and every read parses the whole file.
inline void addCandidate(QStringList& list, const QString& text, qsizetype limit = 4) {
    if (list.size() < limit && !list.contains(text))
        list.append(text);
}

} // namespace fuzz
