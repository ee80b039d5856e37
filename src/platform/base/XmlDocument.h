// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// The reader's own bounds, which any document it is given could otherwise pass: its size
// (bytes of a file or resource, characters of a text), checked before it is read, and the
// attributes of one element, each of which the underlying reader compares with all earlier
// ones, so that their cost grows with the square of their count.
inline constexpr qsizetype maxXmlDocumentSize = 4 * 1024 * 1024;
inline constexpr qsizetype maxXmlAttributes = 256;

// Bounds a caller sets on what it reads. The first element past one is refused with
// EXmlError at its place, and nothing after it is read.
struct XmlLimits {
    // Elements below the document element.
    qsizetype elements = std::numeric_limits<qsizetype>::max();
};

// Every failure of the XML reader: malformed XML, an unreadable file, a missing resource,
// an unsupported encoding or binary form, a document beyond a limit, and an attribute value
// that does not convert.
// line() and column() give the place in the source (1-based, columns in characters), or 0
// when the failure has no place, such as a missing file.
class EXmlError : public Exception {
public:
    EXmlError(QString message, int line = 0, int column = 0);

    int line() const { return line_; }
    int column() const { return column_; }

private:
    int line_;
    int column_;
};

// One node of a read document: an element, a text (text and CDATA sections, named
// "#text") or a comment ("#comment"). Processing instructions and the DTD are not nodes,
// and whitespace-only text between elements is dropped as formatting.
class XmlNode {
public:
    const QString& nodeName() const { return name_; }
    // A text's or comment's content; for an element, the texts of its text and element
    // children, joined by single spaces.
    QString text() const;
    // Where the node starts in the source: 1-based line and column (in characters).
    int line() const { return line_; }
    int column() const { return column_; }
    bool isElement() const { return kind_ == Kind::Element; }

    struct Attribute {
        QString name;
        QString value;
    };
    // An element's attributes in document order; none for texts and comments.
    const std::vector<Attribute>& attributes() const { return attributes_; }

    const std::vector<std::unique_ptr<XmlNode>>& childNodes() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    const XmlNode& child(std::size_t index) const;

    // Attribute reads; names are compared exactly, as XML does. The default applies only
    // when the attribute is absent: a present value that does not convert throws EXmlError
    // naming the attribute, the element and the value, placed at the element.
    bool hasAttribute(QStringView name) const;
    QString GetAttr(QStringView name, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal after "$" or "0x"; optional sign; surrounding blanks allowed.
    int GetIntAttr(QStringView name, int defaultValue = 0) const;
    // true/false, yes/no, on/off or 1/0, in any letter case.
    bool GetBoolAttr(QStringView name, bool defaultValue = false) const;
    // A finite number with "." as the decimal separator and an optional exponent.
    double GetFloatAttr(QStringView name, double defaultValue = 0) const;
    // Index of the value in allowed, compared without regard to case; a value outside the
    // list throws EXmlError listing the allowed values one per line.
    int GetEnumAttr(QStringView name, const QStringList& allowed, int defaultValue) const;

private:
    friend class XmlTreeBuilder;

    enum class Kind { Element, Text, Comment };

    XmlNode(Kind kind, QString name, int line, int column);

    const QString* findAttribute(QStringView name) const;
    template <typename T>
    T convertAttribute(QStringView name, T defaultValue, std::optional<T> (*convert)(QStringView),
                       const QString& expected) const;
    [[noreturn]] void throwConversionError(QStringView name, const QString& value,
                                           const QString& expected) const;

    Kind kind_;
    QString name_;
    QString content_;
    int line_;
    int column_;
    std::vector<Attribute> attributes_;
    std::vector<std::unique_ptr<XmlNode>> children_;
};

// A read XML document. Only the document element and what it holds are kept.
class XmlDocument {
public:
    // Bytes are decoded by the encoding named in the XML declaration: UTF-8 (also when none
    // is named, with or without a byte order mark) or cp1251 / windows-1251.
    static std::unique_ptr<XmlDocument> LoadFromFile(const QString& path,
                                                     const XmlLimits& limits = {});
    // The program resource of that type and name, kept as the Qt resource
    // ":/<typeName>/<name>", for example ":/RT_RCDATA/ID_SETTINGS".
    static std::unique_ptr<XmlDocument>
    LoadFromResource(const QString& typeName, const QString& name, const XmlLimits& limits = {});
    // Text that is already characters: an encoding in its declaration is not applied again.
    static std::unique_ptr<XmlDocument> LoadXML(const QString& xmlText,
                                                const XmlLimits& limits = {});
    // Always throws EXmlError: the binary form of XML documents is not supported.
    static std::unique_ptr<XmlDocument> LoadBinaryXML(const QByteArray& data);

    // nullptr for a document without elements (empty, or only comments).
    const XmlNode* DocumentElement() const { return root_.get(); }

private:
    explicit XmlDocument(std::unique_ptr<XmlNode> root);

    static std::unique_ptr<XmlDocument> LoadFromBytes(const QByteArray& bytes,
                                                      const XmlLimits& limits);

    std::unique_ptr<XmlNode> root_;
};

} // namespace platform
