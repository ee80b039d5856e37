#include "editor/lvSourceFormat.h"

#include "platform/base/Cp1251Codec.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace editor {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Finds the next occurrence of one byte, remembering it until the scan passes it, so a
// byte that occurs rarely (or never) costs one pass over the data, not one per line.
class NextByteFinder {
public:
    NextByteFinder(QByteArrayView bytes, char byte) : bytes_(bytes), byte_(byte) {}

    qsizetype from(qsizetype start) {
        if (next_ < start) {
            const void* found = std::memchr(bytes_.data() + start, byte_, bytes_.size() - start);
            next_ = found ? static_cast<const char*>(found) - bytes_.data() : bytes_.size();
        }
        return next_;
    }

private:
    QByteArrayView bytes_;
    char byte_;
    qsizetype next_ = -1;
};

// Which break bytes a file holds, and the style they make it.
struct BreaksSeen {
    bool cr = false;
    bool lf = false;

    LineBreakStyle style() const {
        if (cr && !lf)
            return LineBreakStyle::Cr;
        if (lf && !cr)
            return LineBreakStyle::Lf;
        return LineBreakStyle::CrLf;
    }
};

// Length of the break that starts at position: 2 for CR LF, else 1.
qsizetype takeBreak(QByteArrayView bytes, qsizetype position, BreaksSeen& seen) {
    if (bytes[position] == kLf) {
        seen.lf = true;
        return 1;
    }
    seen.cr = true;
    if (position + 1 < bytes.size() && bytes[position + 1] == kLf) {
        seen.lf = true;
        return 2;
    }
    return 1;
}

QByteArrayView breakBytes(LineBreakStyle style) {
    switch (style) {
    case LineBreakStyle::Lf:
        return "\n";
    case LineBreakStyle::Cr:
        return "\r";
    case LineBreakStyle::CrLf:
        break;
    }
    return "\r\n";
}

qsizetype encodedSize(const QStringList& lines, qsizetype breakSize) {
    qsizetype size = breakSize * (lines.size() - 1);
    for (const QString& line : lines)
        size += line.size();
    return size;
}

void encodeLine(const QString& line, qsizetype index, char* out) {
    try {
        platform::cp1251::encodeTo(line, out);
    } catch (const platform::EEncodingError& error) {
        throw ESourceEncodingError(static_cast<int>(index + 1), error.character());
    }
}

[[noreturn]] void throwFileError(const QString& action, const QString& path,
                                 const QString& reason) {
    throw platform::EFileError(u"Cannot %1 the file \"%2\": %3"_s.arg(action, path, reason));
}

} // namespace

ESourceEncodingError::ESourceEncodingError(int line, char32_t character)
    : Exception(u"Line %1: character %2 cannot be written in Windows-1251"_s.arg(
          QString::number(line), platform::cp1251::describeCharacter(character))),
      line_(line), character_(character) {}

SourceText parseSource(QByteArrayView bytes) {
    SourceText text;
    if (bytes.isEmpty())
        return text;
    NextByteFinder nextCr(bytes, kCr);
    NextByteFinder nextLf(bytes, kLf);
    BreaksSeen seen;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = std::min(nextCr.from(start), nextLf.from(start));
        text.lines.append(platform::cp1251::decode(bytes.sliced(start, end - start)));
        if (end == bytes.size())
            break;
        start = end + takeBreak(bytes, end, seen);
    }
    text.lineBreak = seen.style();
    return text;
}

QByteArray serializeSource(const QStringList& lines, LineBreakStyle style) {
    if (lines.isEmpty())
        return {};
    const QByteArrayView lineBreak = breakBytes(style);
    QByteArray bytes(encodedSize(lines, lineBreak.size()), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (index > 0) {
            std::memcpy(out, lineBreak.data(), lineBreak.size());
            out += lineBreak.size();
        }
        encodeLine(lines[index], index, out);
        out += lines[index].size();
    }
    return bytes;
}

QStringList newDocumentLines() {
    return {u"#Начало"_s, QString(), u"-"_s};
}

SourceText readSourceFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileError(u"read"_s, path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwFileError(u"read"_s, path, file.errorString());
    return parseSource(bytes);
}

void writeSourceFile(const QString& path, const QStringList& lines, LineBreakStyle style) {
    const QByteArray bytes = serializeSource(lines, style);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwFileError(u"write"_s, path, file.errorString());
    // An uncommitted QSaveFile discards its temporary copy, so the old file survives.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throwFileError(u"write"_s, path, file.errorString());
}

} // namespace editor
