// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "platform/base/XmlDocument.h"

#include <QStringList>
#include <vector>

// The XML reader, on the bytes of a file (encoding declaration, byte order mark) and on the
// same bytes as UTF-8 text. Whatever it reads must be walkable and its attribute reads must
// either convert or fail with EXmlError; every failure must point into the input.
using namespace Qt::StringLiterals;
using platform::EXmlError;
using platform::XmlDocument;
using platform::XmlNode;

namespace {

// The attribute names the description reader asks for most, so conversions get exercised.
const QStringList kAttributeNames = {u"name"_s, u"caption"_s, u"width"_s, u"default"_s};

void readAttributes(const XmlNode& node) {
    const QStringList allowed = {u"left"_s, u"right"_s};
    for (const QString& name : kAttributeNames) {
        if (!node.hasAttribute(name))
            continue;
        (void)node.GetAttr(name);
        try {
            (void)node.GetIntAttr(name);
        } catch (const EXmlError&) {
        }
        try {
            (void)node.GetBoolAttr(name);
        } catch (const EXmlError&) {
        }
        try {
            (void)node.GetFloatAttr(name);
        } catch (const EXmlError&) {
        }
        try {
            (void)node.GetEnumAttr(name, allowed, 0);
        } catch (const EXmlError&) {
        }
    }
}

// Without recursion: the reader accepts nesting far deeper than the stack would.
void walk(const XmlDocument& document, qsizetype lineCount) {
    std::vector<const XmlNode*> pending;
    if (const XmlNode* root = document.DocumentElement())
        pending.push_back(root);
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        fuzz::check(node->line() >= 1 && node->line() <= lineCount && node->column() >= 1,
                    "a node is placed inside the input",
                    u"%1:%2 of %3 lines"_s.arg(node->line()).arg(node->column()).arg(lineCount));
        if (!node->isElement())
            continue;
        readAttributes(*node);
        for (const auto& child : node->childNodes())
            pending.push_back(child.get());
    }
}

qsizetype lineCountOf(QByteArrayView bytes) {
    // CR LF, CR and LF each end a line; one more line than breaks, as the reader counts.
    return bytes.count('\n') + bytes.count('\r') + 1;
}

template <typename Load> void readWith(Load&& load, qsizetype lineCount) {
    try {
        walk(*load(), lineCount);
    } catch (const EXmlError& error) {
        fuzz::check(error.line() >= 0 && error.line() <= lineCount + 1,
                    "an error is placed inside the input",
                    u"%1:%2 of %3 lines: %4"_s.arg(error.line())
                        .arg(error.column())
                        .arg(lineCount)
                        .arg(error.message()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzzBytes(data, size);
    const qsizetype lineCount = lineCountOf(bytes);
    readWith([&] { return XmlDocument::LoadXML(QString::fromUtf8(bytes)); }, lineCount);

    const QString path = fuzz::scratchFolder() + u"/input.xml"_s;
    fuzz::writeFile(path, bytes);
    readWith([&] { return XmlDocument::LoadFromFile(path); }, lineCount);
    return 0;
}
