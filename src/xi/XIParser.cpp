// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIParser.h"

#include "platform/base/XmlDocument.h"
#include "xi/XIConstants.h"
#include "xi/XITools.h"

#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultDesignDpi = 96;

struct ElementEntry {
    QString name;
    TxiBaseControlNodeClass nodeClass;
};

std::vector<ElementEntry>& ElementRegistry() {
    static std::vector<ElementEntry> registry;
    return registry;
}

// The element limit is the reader's to keep, so that a description far beyond it is
// refused before the rest of it is read.
std::unique_ptr<platform::XmlDocument> LoadDocument(TxiSourceType sourceType,
                                                    const QString& source) {
    const platform::XmlLimits limits{.elements = maxDescriptionElements};
    switch (sourceType) {
    case TxiSourceType::stFile:
        return platform::XmlDocument::LoadFromFile(source, limits);
    case TxiSourceType::stResource:
        return platform::XmlDocument::LoadFromResource(u"RT_RCDATA"_s, source, limits);
    case TxiSourceType::stRawXML:
        return platform::XmlDocument::LoadXML(source, limits);
    case TxiSourceType::stRawBinaryXML:
        return platform::XmlDocument::LoadBinaryXML(source.toUtf8());
    }
    return nullptr;
}

// Refuses a description beyond the limits that the XML reader does not keep, at the first
// element that passes one.
void CheckLimits(const platform::XmlNode& documentElement) {
    struct Pending {
        const platform::XmlNode* node;
        int depth;
    };
    std::vector<Pending> pending{{&documentElement, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDescriptionDepth)
            throw ExiParseError(xi::msgNestedTooDeep.toString().arg(maxDescriptionDepth),
                                node->line(), node->column());
        for (const auto& attribute : node->attributes()) {
            if (attribute.value.size() > maxDescriptionText)
                throw ExiParseError(xi::msgAttributeTooLong.arg(attribute.name, node->nodeName())
                                        .arg(maxDescriptionText),
                                    node->line(), node->column());
        }
        // Pushed last to first, so that the first offending element in document order is named.
        const auto& children = node->childNodes();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if ((*child)->isElement())
                pending.push_back({child->get(), depth + 1});
        }
    }
}

// The design resolution named by the attribute, 96 when absent.
int DesignDpi(const platform::XmlNode& element, const QString& attribute) {
    const int dpi = element.GetIntAttr(attribute, defaultDesignDpi);
    if (dpi < 1)
        throw ExiParseError(xi::msgDesignDpiBelowOne.arg(attribute).arg(dpi), element.line(),
                            element.column());
    return dpi;
}

// Reads the node's attributes; a parse error raised without a place of its own gets the
// element's, so that its author can find it.
void ReadAttributesAt(TxiBaseControlNode& node, const platform::XmlNode& element) {
    try {
        node.ReadAttributes(element);
    } catch (ExiParseError& error) {
        if (!error.hasPlace())
            error.setPlace(element.line(), element.column());
        throw;
    }
}

// Whether the node keeps a value under its name: the kinds that may be nameless
// (containers, buttons) keep none of their own.
bool StoresUnderName(const TxiBaseControlNode& node) {
    const auto* persistent = dynamic_cast<const TxiPersistentControlNode*>(&node);
    return persistent && persistent->NeedsName();
}

// The names that the nodes read so far keep their values under, while ParseInterface
// reads a description; containers build their children through BuildChildren meanwhile.
QSet<QString>* namesInUse = nullptr;

class NamesInUseScope {
public:
    NamesInUseScope() : outer_(std::exchange(namesInUse, &names_)) {}
    ~NamesInUseScope() { namesInUse = outer_; }
    NamesInUseScope(const NamesInUseScope&) = delete;
    NamesInUseScope& operator=(const NamesInUseScope&) = delete;

private:
    QSet<QString> names_;
    QSet<QString>* outer_;
};

// One storage holds the values of the whole tree, those inside containers too, so two
// nodes keeping a value under one name would load each other's: the later one is refused.
void RefuseDuplicateName(const TxiBaseControlNode& node, const platform::XmlNode& element) {
    if (!namesInUse || !StoresUnderName(node))
        return;
    if (namesInUse->contains(node.Name()))
        throw ExiParseError(xi::msgDuplicateName.arg(node.Name()), element.line(),
                            element.column());
    namesInUse->insert(node.Name());
}

} // namespace

void RegisterElement(const QString& elementName, TxiBaseControlNodeClass nodeClass) {
    ElementRegistry().push_back({elementName, nodeClass});
}

TxiBaseControlNodeClass FindElementClass(QStringView elementName) {
    const auto& registry = ElementRegistry();
    const auto entry = std::find_if(registry.begin(), registry.end(), [elementName](const auto& e) {
        return elementName.compare(e.name, Qt::CaseInsensitive) == 0;
    });
    return entry == registry.end() ? nullptr : entry->nodeClass;
}

std::unique_ptr<TxiRootControlNode> ParseInterface(TxiSourceType sourceType,
                                                   const QString& source) {
    auto root = std::make_unique<TxiRootControlNode>();
    const auto document = LoadDocument(sourceType, source);
    const platform::XmlNode* element = document ? document->DocumentElement() : nullptr;
    if (!element)
        throw ExiParseError(xi::msgRootNotFound.toString());
    CheckLimits(*element);
    SetDesignDpi(DesignDpi(*element, u"dpix"_s), DesignDpi(*element, u"dpiy"_s));
    const NamesInUseScope names;
    BuildChildren(*element, *root);
    return root;
}

void BuildChildren(const platform::XmlNode& element, TxiBaseControlNode& node) {
    for (const auto& child : element.childNodes()) {
        if (const TxiBaseControlNodeClass nodeClass = FindElementClass(child->nodeName())) {
            TxiBaseControlNode& created = node.AddChild(nodeClass(&node));
            ReadAttributesAt(created, *child);
            RefuseDuplicateName(created, *child);
            created.CreateControl();
        } else if (child->nodeName() != u"#comment") {
            throw ExiParseError(xi::msgUnknownElement.arg(child->nodeName()), child->line(),
                                child->column());
        }
    }
}
