// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/XmlDocument.h"

#include "platform/base/Cp1251Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace platform {

EXmlError::EXmlError(QString message, int line, int column)
    : Exception(std::move(message)), line_(line), column_(column) {}

namespace {

// QXmlStreamReader stops an entity whose full expansion grows beyond this many characters,
// which defeats nested definitions ("billion laughs").
constexpr qint64 kEntityExpansionLimit = 4096;
// Many references to one large entity still multiply the input ("quadratic blowup"); with
// at most this many references the expansion stays below 4 Mi characters.
constexpr qsizetype kMaxEntityReferences = 1024;

// ---- Encodings ---------------------------------------------------------------------------

enum class Encoding { Utf8, Cp1251 };

[[noreturn]] void throwUnsupportedEncoding(const QString& name) {
    throw EXmlError(
        u"The document's encoding \"%1\" is not supported; use UTF-8 or cp1251 (windows-1251)."_s
            .arg(name));
}

std::optional<Encoding> encodingNamed(QStringView name) {
    static const std::array<std::pair<QStringView, Encoding>, 4> names{{
        {u"UTF-8", Encoding::Utf8},
        {u"UTF8", Encoding::Utf8},
        {u"cp1251", Encoding::Cp1251},
        {u"windows-1251", Encoding::Cp1251},
    }};
    for (const auto& [known, encoding] : names) {
        if (name.compare(known, Qt::CaseInsensitive) == 0)
            return encoding;
    }
    return std::nullopt;
}

// The encoding named in the XML declaration, read before anything is decoded: the
// declaration itself is plain ASCII in every encoding we accept.
std::optional<QString> declaredEncoding(QByteArrayView bytes) {
    constexpr qsizetype kLongestDeclaration = 1024;
    const QString head =
        QString::fromLatin1(bytes.first(std::min(bytes.size(), kLongestDeclaration)));
    static const QRegularExpression declaration(
        uR"(^<\?xml(?:\s[^>]*?)?\sencoding\s*=\s*(["'])([^"']*)\1[^>]*\?>)"_s);
    const QRegularExpressionMatch match = declaration.match(head);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(2);
}

QString decodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        throw EXmlError(u"The document is not valid UTF-8 text; a document in another encoding "
                        "must name it in its XML declaration, for example encoding=\"cp1251\"."_s);
    }
    return text;
}

QString decodeDocument(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throwUnsupportedEncoding(u"UTF-16"_s);
    const bool hasUtf8Bom = bytes.startsWith("\xEF\xBB\xBF");
    if (hasUtf8Bom)
        bytes = bytes.sliced(3);
    const std::optional<QString> name = declaredEncoding(bytes);
    const std::optional<Encoding> encoding = name ? encodingNamed(*name) : Encoding::Utf8;
    if (!encoding)
        throwUnsupportedEncoding(*name);
    if (hasUtf8Bom && *encoding != Encoding::Utf8) {
        throw EXmlError(
            u"The document starts with a UTF-8 byte order mark but declares the encoding \"%1\"."_s
                .arg(*name));
    }
    return *encoding == Encoding::Cp1251 ? cp1251::decode(bytes) : decodeUtf8(bytes);
}

// ---- Attribute conversions ---------------------------------------------------------------

// The value of an ASCII digit or letter as a digit; 36, a digit of no base, otherwise.
int digitValue(QChar character) {
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9')
        return code - u'0';
    if (code >= u'a' && code <= u'z')
        return code - u'a' + 10;
    if (code >= u'A' && code <= u'Z')
        return code - u'A' + 10;
    return 36;
}

std::optional<int> toInteger(QStringView text) {
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    int base = 10;
    for (const QStringView prefix : {u"$", u"0x", u"0X"}) {
        if (text.startsWith(prefix)) {
            text = text.sliced(prefix.size());
            base = 16;
            break;
        }
    }
    if (text.isEmpty())
        return std::nullopt;
    // The negative side reaches one further than the positive one.
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (const QChar character : text) {
        const int digit = digitValue(character);
        if (digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return int(negative ? -magnitude : magnitude);
}

std::optional<bool> toBoolean(QStringView text) {
    static const std::array<std::pair<QStringView, bool>, 8> words{{
        {u"true", true},
        {u"false", false},
        {u"yes", true},
        {u"no", false},
        {u"on", true},
        {u"off", false},
        {u"1", true},
        {u"0", false},
    }};
    text = text.trimmed();
    for (const auto& [word, value] : words) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// QStringView::toDouble reads in the C locale ("." separates decimals, no group
// separators) but also accepts "inf" and "nan", which are no sizes or bounds.
std::optional<double> toFloat(QStringView text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---- Positions ---------------------------------------------------------------------------

struct SourcePosition {
    int line;
    int column;
};

// Maps character offsets in the source to lines and columns, counting CR LF, CR and LF
// each as one line break as XML does. The offsets asked for mostly grow as the source is
// read, so it walks on from the last one and starts again from the top only for an earlier
// one: a document refused early is not walked to its end, and no table of lines is kept.
class LineCursor {
public:
    explicit LineCursor(QStringView text) : text_(text) {}

    SourcePosition positionOf(qsizetype offset) {
        if (offset < at_)
            *this = LineCursor(text_);
        const char16_t* characters = text_.utf16();
        for (; at_ < offset; ++at_) {
            const bool crlf =
                characters[at_] == u'\r' && at_ + 1 < text_.size() && characters[at_ + 1] == u'\n';
            if ((characters[at_] == u'\n' || characters[at_] == u'\r') && !crlf) {
                ++line_;
                lineStart_ = at_ + 1;
            }
        }
        return {line_, int(offset - lineStart_) + 1};
    }

private:
    QStringView text_;
    qsizetype at_ = 0;
    int line_ = 1;
    qsizetype lineStart_ = 0;
};

bool isPredefinedEntity(QStringView name) {
    for (const QStringView predefined : {u"amp", u"lt", u"gt", u"quot", u"apos"}) {
        if (name == predefined)
            return true;
    }
    return false;
}

bool isNameCharacter(QChar character) {
    return character.isLetterOrNumber() || character == u'_' || character == u'-' ||
           character == u'.' || character == u':';
}

// References to declared entities, counted generously: also those inside comments or
// CDATA sections, which can only make the limit stricter.
qsizetype countEntityReferences(QStringView text) {
    qsizetype count = 0;
    qsizetype at = 0;
    while ((at = text.indexOf(u'&', at)) >= 0) {
        const qsizetype nameStart = ++at;
        while (at < text.size() && isNameCharacter(text[at]))
            ++at;
        const QStringView name = text.sliced(nameStart, at - nameStart);
        if (at < text.size() && text[at] == u';' && !name.isEmpty() && !isPredefinedEntity(name))
            ++count;
    }
    return count;
}

// Where the markup that starts at "at" with opening ends after closing; the end of the text
// when it never does.
qsizetype endOfMarkup(QStringView text, qsizetype at, QStringView opening, QStringView closing) {
    const qsizetype end = text.indexOf(closing, at + opening.size());
    return end < 0 ? text.size() : end + closing.size();
}

struct TagScan {
    qsizetype end;         // its ">", or a "<" that no well-formed tag holds there
    qsizetype equalsSigns; // outside quoted values
};

TagScan scanTag(QStringView text, qsizetype at) {
    TagScan scan{at + 1, 0};
    char16_t quote = 0;
    const char16_t* characters = text.utf16();
    for (; scan.end < text.size(); ++scan.end) {
        const char16_t character = characters[scan.end];
        if (quote != 0) {
            if (character == quote)
                quote = 0;
        } else if (character == u'"' || character == u'\'') {
            quote = character;
        } else if (character == u'=') {
            ++scan.equalsSigns;
        } else if (character == u'>' || character == u'<') {
            break;
        }
    }
    return scan;
}

// The start of the first tag that may hold more than maxXmlAttributes attributes. Every
// attribute needs an "=" outside quotes, so counting them bounds a tag's attributes before
// the underlying reader compares them; a declaration in the DTD is counted as a tag, which
// only errs on the strict side. Comments, CDATA sections and processing instructions hold
// no tags.
std::optional<qsizetype> tagWithTooManyAttributes(QStringView text) {
    static const std::array<std::pair<QStringView, QStringView>, 3> tagless{{
        {u"<!--", u"-->"},
        {u"<![CDATA[", u"]]>"},
        {u"<?", u"?>"},
    }};
    qsizetype at = 0;
    while ((at = text.indexOf(u'<', at)) >= 0) {
        const QStringView rest = text.sliced(at);
        const auto markup = std::find_if(tagless.begin(), tagless.end(), [rest](const auto& kind) {
            return rest.startsWith(kind.first);
        });
        if (markup != tagless.end()) {
            at = endOfMarkup(text, at, markup->first, markup->second);
            continue;
        }
        const TagScan tag = scanTag(text, at);
        if (tag.equalsSigns > maxXmlAttributes)
            return at;
        at = tag.end;
    }
    return std::nullopt;
}

QString elementNameAt(QStringView text, qsizetype tagStart) {
    qsizetype end = tagStart + 1;
    while (end < text.size() && isNameCharacter(text[end]))
        ++end;
    return text.sliced(tagStart + 1, end - tagStart - 1).toString();
}

[[noreturn]] void throwTooManyAttributes(const QString& element, SourcePosition position) {
    throw EXmlError(
        u"Element <%1> has more than %2 attributes."_s.arg(element).arg(maxXmlAttributes),
        position.line, position.column);
}

} // namespace

// ---- Tree building -----------------------------------------------------------------------

// Turns the token stream of QXmlStreamReader into the node tree of the document element.
class XmlTreeBuilder {
public:
    XmlTreeBuilder(const QString& source, const XmlLimits& limits)
        : source_(source), limits_(limits), lines_(source), reader_(source) {
        reader_.setNamespaceProcessing(false);
        reader_.setEntityExpansionLimit(kEntityExpansionLimit);
    }

    std::unique_ptr<XmlNode> build() {
        if (const std::optional<qsizetype> tag = tagWithTooManyAttributes(source_))
            throwTooManyAttributes(elementNameAt(source_, *tag), lines_.positionOf(*tag));
        while (!reader_.atEnd()) {
            reader_.readNext();
            if (reader_.hasError())
                break;
            takeToken();
            previousTokenEnd_ = reader_.characterOffset();
        }
        if (reader_.hasError() && !isDocumentWithoutElements())
            fail(reader_.errorString());
        return std::move(root_);
    }

private:
    bool isDocumentWithoutElements() const {
        return reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !root_;
    }

    void takeToken() {
        switch (reader_.tokenType()) {
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            flushText();
            open_.pop_back();
            break;
        case QXmlStreamReader::Characters:
            appendCharacters();
            break;
        case QXmlStreamReader::Comment:
            addComment();
            break;
        case QXmlStreamReader::DTD:
            checkEntityDeclarations();
            break;
        case QXmlStreamReader::EntityReference:
            fail(u"The entity \"%1\" is not declared in the document; external entities and "
                 "DTDs are never loaded."_s.arg(reader_.name()));
        default:
            // The declaration, processing instructions and the document's end make no nodes;
            // text around a processing instruction stays one text.
            break;
        }
    }

    void startElement() {
        flushText();
        const qsizetype tagEnd = reader_.characterOffset();
        const qsizetype tagStart = source_.lastIndexOf(u'<', tagEnd - 1);
        auto element = newNode(XmlNode::Kind::Element, reader_.qualifiedName().toString(),
                               tagStart >= 0 ? tagStart : previousTokenEnd_);
        checkLimits(*element);
        for (const QXmlStreamAttribute& attribute : reader_.attributes()) {
            element->attributes_.push_back(
                {attribute.qualifiedName().toString(), attribute.value().toString()});
        }
        XmlNode* opened = element.get();
        if (open_.empty())
            root_ = std::move(element);
        else
            open_.back()->children_.push_back(std::move(element));
        open_.push_back(opened);
    }

    // Tags that an entity's text holds were not seen before reading, so attributes are
    // counted here as well.
    void checkLimits(const XmlNode& element) {
        const SourcePosition position{element.line(), element.column()};
        if (reader_.attributes().size() > maxXmlAttributes)
            throwTooManyAttributes(element.nodeName(), position);
        if (!open_.empty() && ++elements_ > limits_.elements) {
            throw EXmlError(u"The document holds more than %1 elements below its document "
                            "element."_s.arg(limits_.elements),
                            position.line, position.column);
        }
    }

    void appendCharacters() {
        if (open_.empty())
            return; // only whitespace can stand outside the document element
        if (pendingText_.isEmpty())
            pendingTextStart_ = previousTokenEnd_;
        pendingText_ += reader_.text();
        pendingTextIsContent_ = pendingTextIsContent_ || !reader_.isWhitespace();
    }

    // Ends a run of text and CDATA; whitespace alone between elements is formatting.
    void flushText() {
        if (pendingTextIsContent_) {
            auto text = newNode(XmlNode::Kind::Text, u"#text"_s, pendingTextStart_);
            text->content_ = pendingText_;
            open_.back()->children_.push_back(std::move(text));
        }
        pendingText_.clear();
        pendingTextIsContent_ = false;
    }

    void addComment() {
        flushText();
        if (open_.empty())
            return;
        const qsizetype start = source_.lastIndexOf(u"<!--"_s, reader_.characterOffset() - 1);
        auto comment =
            newNode(XmlNode::Kind::Comment, u"#comment"_s, start >= 0 ? start : previousTokenEnd_);
        comment->content_ = reader_.text().toString();
        open_.back()->children_.push_back(std::move(comment));
    }

    void checkEntityDeclarations() {
        const QXmlStreamEntityDeclarations declarations = reader_.entityDeclarations();
        for (const QXmlStreamEntityDeclaration& entity : declarations) {
            if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty()) {
                fail(u"The document declares the external entity \"%1\"; external entities are "
                     "never loaded."_s.arg(entity.name()));
            }
        }
        if (declarations.isEmpty())
            return;
        const qsizetype references =
            countEntityReferences(QStringView(source_).sliced(reader_.characterOffset()));
        if (references > kMaxEntityReferences) {
            fail(u"The document makes %1 references to its declared entities; at most %2 are "
                 "expanded."_s.arg(references)
                     .arg(kMaxEntityReferences));
        }
    }

    std::unique_ptr<XmlNode> newNode(XmlNode::Kind kind, QString name, qsizetype offset) {
        const SourcePosition position = lines_.positionOf(offset);
        return std::unique_ptr<XmlNode>(
            new XmlNode(kind, std::move(name), position.line, position.column));
    }

    [[noreturn]] void fail(const QString& message) const {
        throw EXmlError(message, int(reader_.lineNumber()),
                        std::max(1, int(reader_.columnNumber())));
    }

    const QString& source_;
    const XmlLimits limits_;
    LineCursor lines_;
    QXmlStreamReader reader_;
    std::unique_ptr<XmlNode> root_;
    std::vector<XmlNode*> open_;
    QString pendingText_;
    bool pendingTextIsContent_ = false;
    qsizetype pendingTextStart_ = 0;
    qsizetype previousTokenEnd_ = 0;
    qsizetype elements_ = 0;
};

// ---- XmlNode -----------------------------------------------------------------------------

XmlNode::XmlNode(Kind kind, QString name, int line, int column)
    : kind_(kind), name_(std::move(name)), line_(line), column_(column) {}

QString XmlNode::text() const {
    if (kind_ != Kind::Element)
        return content_;
    QStringList parts;
    for (const auto& child : children_) {
        if (child->kind_ == Kind::Comment)
            continue;
        QString part = child->text();
        if (!part.isEmpty())
            parts.append(std::move(part));
    }
    return parts.join(u' ');
}

const XmlNode& XmlNode::child(std::size_t index) const {
    if (index >= children_.size()) {
        throw Exception(u"Child %1 of <%2> does not exist; it has %3 children."_s.arg(
            QString::number(index), name_, QString::number(children_.size())));
    }
    return *children_[index];
}

const QString* XmlNode::findAttribute(QStringView name) const {
    const auto found =
        std::find_if(attributes_.begin(), attributes_.end(),
                     [name](const Attribute& attribute) { return attribute.name == name; });
    return found == attributes_.end() ? nullptr : &found->value;
}

bool XmlNode::hasAttribute(QStringView name) const {
    return findAttribute(name) != nullptr;
}

QString XmlNode::GetAttr(QStringView name, const QString& defaultValue) const {
    const QString* value = findAttribute(name);
    return value ? *value : defaultValue;
}

void XmlNode::throwConversionError(QStringView name, const QString& value,
                                   const QString& expected) const {
    throw EXmlError(
        u"Attribute \"%1\" of element <%2> has the value \"%3\", which is not %4."_s.arg(
            name.toString(), name_, value, expected),
        line_, column_);
}

template <typename T>
T XmlNode::convertAttribute(QStringView name, T defaultValue,
                            std::optional<T> (*convert)(QStringView),
                            const QString& expected) const {
    const QString* value = findAttribute(name);
    if (!value)
        return defaultValue;
    if (const std::optional<T> converted = convert(*value))
        return *converted;
    throwConversionError(name, *value, expected);
}

int XmlNode::GetIntAttr(QStringView name, int defaultValue) const {
    return convertAttribute(name, defaultValue, &toInteger,
                            u"an integer from -2147483648 to 2147483647"_s);
}

bool XmlNode::GetBoolAttr(QStringView name, bool defaultValue) const {
    return convertAttribute(name, defaultValue, &toBoolean,
                            u"a Boolean (true or false, yes or no, on or off, 1 or 0)"_s);
}

double XmlNode::GetFloatAttr(QStringView name, double defaultValue) const {
    return convertAttribute(name, defaultValue, &toFloat,
                            u"a finite number written with \".\" as the decimal separator"_s);
}

int XmlNode::GetEnumAttr(QStringView name, const QStringList& allowed, int defaultValue) const {
    const QString* value = findAttribute(name);
    if (!value)
        return defaultValue;
    const QStringView choice = QStringView(*value).trimmed();
    for (qsizetype index = 0; index < allowed.size(); ++index) {
        if (choice.compare(allowed[index], Qt::CaseInsensitive) == 0)
            return int(index);
    }
    throwConversionError(name, *value, u"one of the allowed values:\n"_s + allowed.join(u'\n'));
}

// ---- XmlDocument -------------------------------------------------------------------------

namespace {

// A device or a growing file may give more than its size said, so the read stops one byte
// past the limit.
QByteArray readAll(QFile& file) {
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxXmlDocumentSize)
        bytes = file.read(maxXmlDocumentSize + 1);
    if (file.error() != QFileDevice::NoError) {
        throw EXmlError(
            u"Cannot read the file \"%1\": %2."_s.arg(file.fileName(), file.errorString()));
    }
    if (std::max(file.size(), qint64(bytes.size())) > maxXmlDocumentSize) {
        throw EXmlError(u"The file \"%1\" is larger than %2 bytes."_s.arg(file.fileName())
                            .arg(maxXmlDocumentSize));
    }
    return bytes;
}

} // namespace

XmlDocument::XmlDocument(std::unique_ptr<XmlNode> root) : root_(std::move(root)) {}

std::unique_ptr<XmlDocument> XmlDocument::LoadFromFile(const QString& path,
                                                       const XmlLimits& limits) {
    // Opening a pipe blocks until a writer comes, and a device never ends: only a regular file
    // (a link is followed) is opened. A path naming nothing is left to the open, which says why.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        throw EXmlError(
            u"Cannot read the file \"%1\": it is not a regular file (a device, a pipe or a folder)."_s
                .arg(path));
    }
    QFile file(path);
    return LoadFromBytes(readAll(file), limits);
}

std::unique_ptr<XmlDocument> XmlDocument::LoadFromResource(const QString& typeName,
                                                           const QString& name,
                                                           const XmlLimits& limits) {
    QFile resource(u":/%1/%2"_s.arg(typeName, name));
    if (!resource.exists()) {
        throw EXmlError(
            u"The program resource \"%1\" of type \"%2\" does not exist."_s.arg(name, typeName));
    }
    return LoadFromBytes(readAll(resource), limits);
}

std::unique_ptr<XmlDocument> XmlDocument::LoadXML(const QString& xmlText, const XmlLimits& limits) {
    // A byte order mark that survived decoding somewhere else is not part of the document.
    const QString source = xmlText.startsWith(QChar::ByteOrderMark) ? xmlText.sliced(1) : xmlText;
    if (source.size() > maxXmlDocumentSize) {
        throw EXmlError(u"The document is longer than %1 characters."_s.arg(maxXmlDocumentSize));
    }
    return std::unique_ptr<XmlDocument>(new XmlDocument(XmlTreeBuilder(source, limits).build()));
}

std::unique_ptr<XmlDocument> XmlDocument::LoadBinaryXML(const QByteArray& /*data*/) {
    throw EXmlError(u"The binary XML form is not supported; give the document as XML text."_s);
}

std::unique_ptr<XmlDocument> XmlDocument::LoadFromBytes(const QByteArray& bytes,
                                                        const XmlLimits& limits) {
    return LoadXML(decodeDocument(bytes), limits);
}

} // namespace platform
