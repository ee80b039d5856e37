// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/IniFile.h"

#include "platform/base/Exception.h"
#include "platform/settings/SettingsFile.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

bool hasLineBreak(QStringView text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

QStringView withoutLeadingBlanks(QStringView line) {
    qsizetype start = 0;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    return line.sliced(start);
}

bool isHeaderLine(QStringView line) {
    return withoutLeadingBlanks(line).startsWith(u'[');
}

// The name of a header line "[name]"; nothing for a header without its ']'.
std::optional<QStringView> headerName(QStringView line) {
    const QStringView header = withoutLeadingBlanks(line);
    const qsizetype close = header.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return header.sliced(1, close - 1);
}

struct KeyLine {
    QStringView key;
    QStringView value;
};

std::optional<KeyLine> keyLine(QStringView line) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || isHeaderLine(line))
        return std::nullopt;
    return KeyLine{line.first(equals), line.sliced(equals + 1)};
}

bool isLineOfKey(QStringView line, QStringView key) {
    const std::optional<KeyLine> parsed = keyLine(line);
    return parsed && parsed->key == key;
}

// Why the format cannot hold these names or this value; empty when it can.
QString unwritableReason(const QString& section, const QString& key, const QString& value) {
    if (section.contains(u']') || hasLineBreak(section) || hasLoneSurrogate(section))
        return u"a section name must not hold ']', line breaks or lone surrogates"_s;
    if (key.contains(u'=') || isHeaderLine(key) || hasLineBreak(key) || hasLoneSurrogate(key))
        return u"a key must not hold '=', line breaks or lone surrogates, nor start with '['"_s;
    if (hasLineBreak(value) || hasLoneSurrogate(value))
        return u"a value must not hold line breaks or lone surrogates"_s;
    return {};
}

// The lines of the file. A section is every line from its header to the next header.
class IniDocument {
public:
    static ParseResult<IniDocument> parse(QByteArrayView bytes) {
        const std::optional<QString> text = decodeUtf8(bytes);
        if (!text)
            return ParseFailure{firstInvalidUtf8Line(bytes)};
        IniDocument document;
        document.byteOrderMark_ = bytes.startsWith(utf8ByteOrderMark);
        document.lineBreak_ = firstLineBreak(*text);
        document.lines_ = text->split(u'\n');
        if (text->endsWith(u'\n') || text->isEmpty())
            document.lines_.removeLast();
        for (QString& line : document.lines_) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        return document;
    }

    QByteArray serialize() const {
        QString text;
        for (const QString& line : lines_)
            text += line + lineBreakAfter(line);
        return (byteOrderMark_ ? utf8ByteOrderMark.toByteArray() : QByteArray()) + text.toUtf8();
    }

    std::optional<QString> find(QStringView section, QStringView key) const {
        const std::optional<qsizetype> index = findKeyLine(section, key);
        if (!index)
            return std::nullopt;
        return keyLine(lines_[*index])->value.toString();
    }

    void set(const QString& section, const QString& key, const QString& value) {
        const QString line = key + u'=' + value;
        if (const std::optional<qsizetype> index = findKeyLine(section, key))
            lines_[*index] = line;
        else if (const std::optional<qsizetype> end = endOfSection(section))
            lines_.insert(*end, line);
        else
            appendSection(section, line);
    }

private:
    std::optional<qsizetype> findKeyLine(QStringView section, QStringView key) const {
        bool inSection = false;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            if (isHeaderLine(lines_[i]))
                inSection = headerName(lines_[i]) == section;
            else if (inSection && isLineOfKey(lines_[i], key))
                return i;
        }
        return std::nullopt;
    }

    // Where a new line of the first section of that name goes: after its last line
    // that is not blank, so the blank line before the next header stays in place.
    std::optional<qsizetype> endOfSection(QStringView section) const {
        std::optional<qsizetype> end;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            if (isHeaderLine(lines_[i])) {
                if (end)
                    return end;
                if (headerName(lines_[i]) == section)
                    end = i + 1;
            } else if (end && !lines_[i].trimmed().isEmpty()) {
                end = i + 1;
            }
        }
        return end;
    }

    void appendSection(const QString& section, const QString& line) {
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            lines_.append(QString());
        lines_.append(u'[' + section + u']');
        lines_.append(line);
    }

    // The file keeps the style of its first line break.
    static QString firstLineBreak(QStringView text) {
        const qsizetype lineFeed = text.indexOf(u'\n');
        return lineFeed > 0 && text[lineFeed - 1] == u'\r' ? u"\r\n"_s : u"\n"_s;
    }

    // A CR at the end of a line is read as part of its break, so a line that ends in a CR
    // of its own (as a last line "a=v\r\r" does) needs a CR LF break to keep it.
    QString lineBreakAfter(QStringView line) const {
        return line.endsWith(u'\r') ? u"\r\n"_s : lineBreak_;
    }

    QStringList lines_;
    QString lineBreak_ = u"\n"_s;
    bool byteOrderMark_ = false;
};

} // namespace

struct IniFile::Cache {
    DocumentFile<IniDocument> file;
};

IniFile::IniFile(QString filePath)
    : filePath_(std::move(filePath)),
      cache_(std::make_unique<Cache>(Cache{DocumentFile<IniDocument>(filePath_)})) {}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

std::optional<QString> IniFile::readValue(const QString& section, const QString& key) const {
    return cache_->file.read().find(section, key);
}

void IniFile::writeValue(const QString& section, const QString& key, const QString& value) {
    if (const QString reason = unwritableReason(section, key, value); !reason.isEmpty())
        throw EFileError(u"Cannot write key \"%1\" of section \"%2\" to \"%3\": %4"_s.arg(
            key, section, filePath_, reason));
    cache_->file.update([&](IniDocument& document) { document.set(section, key, value); });
}

void IniFile::updateTogether(const std::function<void()>& change) {
    cache_->file.updateTogether(change);
}

} // namespace platform
