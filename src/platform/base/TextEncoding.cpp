// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/TextEncoding.h"

#include "platform/base/Cp1251Codec.h"
#include "platform/base/Utf8.h"
#include "platform/base/Vectors.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

QByteArrayView byteOrderMark(SourceEncoding encoding) {
    switch (encoding) {
    case SourceEncoding::Utf8WithBom:
        return kUtf8Bom;
    case SourceEncoding::Utf16LeWithBom:
        return kUtf16LeBom;
    case SourceEncoding::Utf16BeWithBom:
        return kUtf16BeBom;
    case SourceEncoding::Windows1251:
    case SourceEncoding::Utf8:
        break;
    }
    return {};
}

// ---- Line breaks ----------------------------------------------------------------------------

LineBreakStyle styleOf(bool hasCr, bool hasLf) {
    if (hasCr != hasLf)
        return hasCr ? LineBreakStyle::Cr : LineBreakStyle::Lf;
    return LineBreakStyle::CrLf;
}

// The next CR or LF in [from, end), or end.
const char* nextUnit(const char* from, const char* end, char unit) {
    if (from == end)
        return end;
    const void* at = std::memchr(from, unit, std::size_t(end - from));
    return at ? static_cast<const char*>(at) : end;
}

// Rewrites the bytes [in, end) with every break (CR LF, lone CR, lone LF) as lineBreak, moving them
// to out, which is in itself, lies in another buffer, or lies below in by at least the room the
// longer breaks take; returns the end of what it wrote. Breaks are found by the fastest scan there
// is, and the bytes between two breaks move in one piece.
char* rebreak(char* out, const char* in, const char* const end, QByteArrayView lineBreak) {
    const char* cr = nextUnit(in, end, '\r');
    const char* lf = nextUnit(in, end, '\n');
    for (;;) {
        const char* at = std::min(cr, lf);
        std::memmove(out, in, std::size_t(at - in));
        out += at - in;
        if (at == end)
            return out;
        out = std::copy(lineBreak.begin(), lineBreak.end(), out);
        const bool crLf = at == cr && lf == at + 1 && lf != end;
        in = at + (crLf ? 2 : 1);
        if (cr < in)
            cr = nextUnit(in, end, '\r');
        if (lf < in)
            lf = nextUnit(in, end, '\n');
    }
}

// Turns every CR LF and lone CR of [begin, end) into LF in place; returns the new end.
char* unifyBreaks(char* begin, char* end) {
    return nextUnit(begin, end, '\r') == end ? end : rebreak(begin, begin, end, "\n");
}

void unifyBreaks(QByteArray& text) {
    char* const begin = text.data();
    text.truncate(unifyBreaks(begin, begin + text.size()) - begin);
}

// What one pass over bytes counts: the breaks, and the upper-half bytes that a Windows-1251 text
// turns into more than one byte of UTF-8 (two for each, three for some of 0x80..0xBF).
struct ByteCounts {
    qsizetype crs = 0;
    qsizetype lfs = 0;
    qsizetype crLfs = 0;
    qsizetype upper = 0;
    qsizetype symbols = 0; // 0x80..0xBF

    ByteCounts& operator+=(const ByteCounts& more) {
        crs += more.crs;
        lfs += more.lfs;
        crLfs += more.crLfs;
        upper += more.upper;
        symbols += more.symbols;
        return *this;
    }

    // The most bytes the text takes in UTF-8, every CR LF as one.
    qsizetype windows1251Utf8Bound(qsizetype size) const { return size + upper + symbols - crLfs; }
};

// From a byte on to the end; a CR LF whose CR lies before that byte counts, unless it lies before
// the bytes' beginning.
void countBytes(const unsigned char* begin, const unsigned char* from, const unsigned char* end,
                ByteCounts& counts) {
    for (const unsigned char* at = from; at < end; ++at) {
        counts.crs += *at == '\r';
        counts.lfs += *at == '\n';
        counts.crLfs += *at == '\n' && at > begin && at[-1] == '\r';
        counts.upper += *at >= 0x80;
        counts.symbols += *at >= 0x80 && *at < 0xC0;
    }
}

// 32 bytes at a time in the compiler's generic vectors, built for AVX2, whose 8-bit lanes add up
// to a sum before they could overflow. Built for the SSE2 that every x86-64 has, the same code was
// slower than the plain loop above, so processors without AVX2 take that loop.
// The CR LFs are told by the LFs, each with the byte before it: at must lie past the first byte.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void countBlocksWide(const unsigned char*& at,
                                                     const unsigned char* end, ByteCounts& counts) {
    using Lanes = std::int8_t __attribute__((vector_size(32)));
    // Counts wrap around in unsigned lanes; a comparison gives -1 for true, taken away once.
    using Counts = std::uint8_t __attribute__((vector_size(32)));
    const auto sum = [](const Counts& lanes) {
        qsizetype total = 0;
        for (int lane = 0; lane < 32; ++lane)
            total += lanes[lane];
        return total;
    };
    while (end - at >= 32) {
        Counts crs{};
        Counts lfs{};
        Counts crLfs{};
        Counts upper{};
        Counts symbols{};
        for (int block = 0; block < 255 && end - at >= 32; ++block, at += 32) {
            Lanes bytes;
            Lanes before;
            std::memcpy(&bytes, at, sizeof bytes);
            std::memcpy(&before, at - 1, sizeof before);
            const auto isLf = Counts(bytes == '\n');
            crs -= Counts(bytes == '\r');
            lfs -= isLf;
            crLfs -= isLf & Counts(before == '\r');
            upper -= Counts(bytes < 0);
            // Signed, 0x80..0xBF are below -64.
            symbols -= Counts(bytes < -64);
        }
        counts += {sum(crs), sum(lfs), sum(crLfs), sum(upper), sum(symbols)};
    }
}

#endif

// A CR LF cut by the start of bytes is not counted.
ByteCounts countBytes(QByteArrayView bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = in + bytes.size();
    ByteCounts counts;
    if (bytes.isEmpty())
        return counts;
    const unsigned char* at = in + 1;
    countBytes(in, in, at, counts);
#if defined(__x86_64__)
    if (hasWideVectors())
        countBlocksWide(at, end, counts);
#endif
    countBytes(in, at, end, counts);
    return counts;
}

// ---- Telling the format -----------------------------------------------------------------------

// What one look over a whole file that is not UTF-16 tells before it is decoded: its encoding,
// its break style and the size of its text. The pieces may be cut anywhere, but the first holds
// the first three bytes of the file or all of it.
class SourceSurvey {
public:
    void scan(QByteArrayView piece) {
        if (scanned_ == 0) {
            utf8Mark_ = piece.startsWith(kUtf8Bom);
            utf8_.scan(piece.sliced(utf8Mark_ ? kUtf8Bom.size() : 0));
        } else {
            utf8_.scan(piece);
        }
        tally(piece);
        scanned_ += piece.size();
    }

    // UTF-8 behind a UTF-8 mark, or without one when the bytes hold a multi-byte sequence (which
    // valid UTF-8 does when it holds an upper-half byte); else the whole file, mark included, as
    // Windows-1251, which keeps every byte as it is.
    SourceFormat format() const {
        SourceEncoding encoding = SourceEncoding::Windows1251;
        if (utf8_.valid() && (utf8Mark_ || counts_.upper > 0))
            encoding = utf8Mark_ ? SourceEncoding::Utf8WithBom : SourceEncoding::Utf8;
        return {encoding, styleOf(counts_.crs > 0, counts_.lfs > 0)};
    }

    // Where the text begins: after the mark of UTF-8.
    qsizetype textStart() const {
        return format().encoding == SourceEncoding::Utf8WithBom ? kUtf8Bom.size() : 0;
    }

    // Whether every CR begins a CR LF, as in nearly every file that has any.
    bool crsOnlyInCrLfs() const { return counts_.crs == counts_.crLfs; }

    // The room the text takes in UTF-8, every CR LF as one byte: its size, or for Windows-1251 a
    // bound a few bytes over it (the odd symbol taking two bytes is counted as three), which saves
    // telling those symbols apart.
    qsizetype textRoom() const {
        if (format().encoding != SourceEncoding::Windows1251)
            return scanned_ - textStart() - counts_.crLfs;
        return counts_.windows1251Utf8Bound(scanned_);
    }

private:
    void tally(QByteArrayView piece) {
        if (piece.isEmpty())
            return;
        if (endsWithCr_ && piece.front() == '\n')
            ++counts_.crLfs;
        counts_ += countBytes(piece);
        endsWithCr_ = piece.back() == '\r';
    }

    qsizetype scanned_ = 0;
    bool utf8Mark_ = false;
    utf8::Check utf8_;
    ByteCounts counts_;
    bool endsWithCr_ = false;
};

// ---- Decoding ---------------------------------------------------------------------------------

// Decodes Windows-1251 or UTF-8 a piece at a time into the editor's text. A UTF-8 sequence or a
// CR LF cut between two pieces is completed with the next one.
class ByteSourceDecoder {
public:
    ByteSourceDecoder(SourceEncoding encoding, bool crsOnlyInCrLfs)
        : utf8_(encoding != SourceEncoding::Windows1251),
          breaks_(crsOnlyInCrLfs ? cp1251::LineBreaks::CrLf : cp1251::LineBreaks::Keep) {}

    // The room the text of a piece may take, and the bytes the conversions write past it: three
    // bytes a byte of Windows-1251, the bytes of a UTF-8 sequence the last piece left unfinished
    // and a byte for a CR it left.
    static qsizetype roomFor(qsizetype pieceSize) {
        return 1 + 3 + pieceSize * 3 + cp1251::kUtf8Slack;
    }

    // Writes the text of the piece at out; returns its end.
    char* decode(QByteArrayView piece, char* out) {
        if (piece.isEmpty())
            return out;
        char* const start = out;
        // A CR that ended the last piece is a break of its own unless an LF begins this one.
        if (std::exchange(endsWithCr_, false) && piece.front() != '\n')
            *out++ = '\n';
        out = utf8_ ? copyUtf8(piece, out) : cp1251::decodeToUtf8(piece, out, breaks_);
        // Every CR was dropped on the way, its LF following, in this piece or the next.
        if (breaks_ == cp1251::LineBreaks::CrLf)
            return out;
        if (out != start && out[-1] == '\r') {
            --out;
            endsWithCr_ = true;
        }
        return unifyBreaks(start, out);
    }

    // Writes what the last piece left, a CR or a sequence the file ended inside, kept as it is, at
    // out, which has the room for an empty piece; returns its end.
    char* finish(char* out) {
        out = std::copy(carried_.cbegin(), carried_.cend(), out);
        carried_.clear();
        if (std::exchange(endsWithCr_, false))
            *out++ = '\n';
        return out;
    }

private:
    // UTF-8 is copied as it is, but for the CRs of CR LFs; a sequence cut by the end of a piece
    // waits for the next.
    char* copyUtf8(QByteArrayView piece, char* out) {
        if (!carried_.isEmpty()) {
            const qsizetype missing = utf8::sequenceLength(carried_.front()) - carried_.size();
            carried_.append(piece.first(std::min(missing, piece.size())));
            piece = piece.sliced(std::min(missing, piece.size()));
            if (carried_.size() < utf8::sequenceLength(carried_.front()))
                return out;
            out = std::copy(carried_.cbegin(), carried_.cend(), out);
            carried_.clear();
        }
        const qsizetype whole = utf8::completeLength(piece);
        carried_ = piece.sliced(whole).toByteArray();
        if (breaks_ == cp1251::LineBreaks::CrLf)
            return copyWithoutCrs(piece.begin(), piece.begin() + whole, out);
        return std::copy(piece.begin(), piece.begin() + whole, out);
    }

    bool utf8_;
    cp1251::LineBreaks breaks_;
    bool endsWithCr_ = false;
    QByteArray carried_;
};

// 1-based line of a byte position, breaks counted as the parser counts them.
int lineOf(QByteArrayView text, qsizetype position) {
    int line = 1;
    for (qsizetype i = 0; i < position; ++i) {
        // A CR LF counts at its LF; the position is never inside a break.
        if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n'))
            ++line;
    }
    return line;
}

// Where the first one was replaced, or -1.
qsizetype replaceLoneSurrogates(QString& units) {
    qsizetype first = -1;
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (units[i].isHighSurrogate() && i + 1 < units.size() && units[i + 1].isLowSurrogate()) {
            ++i;
        } else if (units[i].isSurrogate()) {
            units[i] = QChar::ReplacementCharacter;
            first = first < 0 ? i : first;
        }
    }
    return first;
}

// UTF-16 as UTF-8; a lone surrogate, and a last odd byte, become U+FFFD. Breaks stay as they are.
struct Utf16Text {
    QByteArray utf8;
    int lossLine = 0;
};

Utf16Text decodeUtf16(QByteArrayView bytes, SourceEncoding encoding) {
    QString units(bytes.size() / 2 + bytes.size() % 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(units.data());
    if (encoding == SourceEncoding::Utf16LeWithBom)
        qFromLittleEndian<char16_t>(bytes.data(), bytes.size() / 2, out);
    else
        qFromBigEndian<char16_t>(bytes.data(), bytes.size() / 2, out);
    qsizetype replaced = replaceLoneSurrogates(units);
    if (bytes.size() % 2) {
        out[bytes.size() / 2] = QChar::ReplacementCharacter;
        replaced = replaced < 0 ? units.size() - 1 : replaced;
    }
    Utf16Text text{units.toUtf8()};
    if (replaced >= 0)
        text.lossLine = lineOf(text.utf8, QStringView(units).first(replaced).toUtf8().size());
    return text;
}

QByteArray allOf(SourceBytes& bytes, QByteArrayView first) {
    QByteArray all = first.toByteArray();
    for (QByteArrayView piece = bytes.next(); !piece.isEmpty(); piece = bytes.next())
        all += piece;
    return all;
}

// ---- Encoding -------------------------------------------------------------------------------

QByteArrayView breakText(LineBreakStyle style) {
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

// The text with every break as LF, itself unless it holds a CR, and the room its breaks take beyond
// one byte each in a style.
struct LfText {
    QByteArrayView text;
    qsizetype lfs = 0;

    qsizetype extraRoom(LineBreakStyle style) const { return lfs * (breakText(style).size() - 1); }
};

LfText withLfBreaks(QByteArrayView text, QByteArray& unified) {
    const ByteCounts counts = countBytes(text);
    if (counts.crs == 0)
        return {text, counts.lfs};
    unified = text.toByteArray();
    unifyBreaks(unified);
    // Every lone CR is an LF now.
    return {unified, counts.lfs + counts.crs - counts.crLfs};
}

// Where a piece of a UTF-8 text that starts at start ends: after about kPieceSize bytes, at a
// character.
qsizetype pieceEnd(QByteArrayView text, qsizetype start) {
    qsizetype end = std::min(start + kPieceSize, text.size());
    while (end < text.size() && utf8::isContinuation(text[end]))
        ++end;
    return end;
}

// CR LF breaks are written while the characters are, whatever breaks the text holds; another
// style takes the text with LF breaks first, and CR breaks one more pass. A piece at a time: a
// character takes one byte, fewer than in UTF-8, but a break written as CR LF may take two, so the
// room grows, when it must, before a piece.
QByteArray encodeWindows1251(QByteArrayView text, LineBreakStyle style) {
    const auto breaks =
        style == LineBreakStyle::CrLf ? cp1251::LineBreaks::CrLf : cp1251::LineBreaks::Keep;
    QByteArray unified;
    if (breaks == cp1251::LineBreaks::Keep)
        text = withLfBreaks(text, unified).text;
    QByteArray bytes;
    bytes.reserve(text.size() + cp1251::kUtf8Slack);
    char* end = bytes.data();
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype stop = pieceEnd(text, start);
        const QByteArrayView piece = text.sliced(start, stop - start);
        const qsizetype written = end - bytes.constData();
        bytes.resize(written + 2 * piece.size() + cp1251::kUtf8Slack);
        try {
            end = cp1251::encodeUtf8To(piece, bytes.data() + written, breaks);
        } catch (const platform::EEncodingError& error) {
            throw ETextEncodingError(lineOf(text, start + error.position()), error.character(),
                                     SourceEncoding::Windows1251);
        }
        start = stop;
    }
    if (style == LineBreakStyle::Cr)
        std::replace(bytes.data(), end, '\n', '\r');
    bytes.truncate(end - bytes.constData());
    return bytes;
}

// UTF-8 behind its mark, breaks in the style.
QByteArray encodeUtf8(QByteArrayView text, SourceEncoding encoding, LineBreakStyle style) {
    QByteArray unified;
    const LfText lfText = withLfBreaks(text, unified);
    text = lfText.text;
    const QByteArrayView mark = byteOrderMark(encoding);
    QByteArray bytes(mark.size() + text.size() + lfText.extraRoom(style), Qt::Uninitialized);
    char* const out = std::copy(mark.begin(), mark.end(), bytes.data());
    bytes.truncate(rebreak(out, text.data(), text.data() + text.size(), breakText(style)) -
                   bytes.data());
    return bytes;
}

QByteArray encodeUtf16(QByteArrayView text, SourceEncoding encoding, LineBreakStyle style) {
    const QString units = textOfUtf8(encodeUtf8(text, SourceEncoding::Utf8, style));
    const QByteArrayView mark = byteOrderMark(encoding);
    QByteArray bytes(mark.size() + units.size() * 2, Qt::Uninitialized);
    char* const out = std::copy(mark.begin(), mark.end(), bytes.data());
    if (encoding == SourceEncoding::Utf16LeWithBom)
        qToLittleEndian<char16_t>(units.utf16(), units.size(), out);
    else
        qToBigEndian<char16_t>(units.utf16(), units.size(), out);
    return bytes;
}
} // namespace

char* TextSink::room(qsizetype size) {
    if (room_.size() < size)
        room_.resize(size);
    return room_.data();
}

void TextSink::commit(qsizetype size) {
    append(QByteArrayView(room_).first(size));
}

// UTF-16, a rare encoding for a source, is decoded whole; anything else in two passes over its
// pieces, so that no whole copy of the file is ever held.
SourceRead decodeSource(SourceBytes& bytes, TextSink& sink) {
    const QByteArrayView first = bytes.next();
    for (SourceEncoding marked : {SourceEncoding::Utf16LeWithBom, SourceEncoding::Utf16BeWithBom}) {
        const QByteArrayView mark = byteOrderMark(marked);
        if (!first.startsWith(mark))
            continue;
        Utf16Text text =
            decodeUtf16(QByteArrayView(allOf(bytes, first)).sliced(mark.size()), marked);
        const SourceFormat format{marked,
                                  styleOf(text.utf8.contains('\r'), text.utf8.contains('\n'))};
        unifyBreaks(text.utf8);
        sink.reserve(text.utf8.size());
        sink.append(text.utf8);
        return {format, text.lossLine};
    }
    SourceSurvey survey;
    for (QByteArrayView piece = first; !piece.isEmpty(); piece = bytes.next())
        survey.scan(piece);
    const SourceFormat format = survey.format();
    sink.reserve(survey.textRoom());
    bytes.rewind();
    ByteSourceDecoder decoder(format.encoding, survey.crsOnlyInCrLfs());
    QByteArrayView piece = bytes.next();
    // The file may have shrunk since it was surveyed; then it fails the reader's check at the end.
    piece = piece.sliced(std::min(survey.textStart(), piece.size()));
    for (; !piece.isEmpty(); piece = bytes.next()) {
        char* const room = sink.room(ByteSourceDecoder::roomFor(piece.size()));
        sink.commit(decoder.decode(piece, room) - room);
    }
    char* const room = sink.room(ByteSourceDecoder::roomFor(0));
    sink.commit(decoder.finish(room) - room);
    return {format};
}

void TextInMemory::reserve(qsizetype size) {
    const qsizetype largestPiece = std::min(kPieceSize, 2 * size + kUtf8Bom.size());
    const qsizetype pieceRoom = ByteSourceDecoder::roomFor(largestPiece);
    text_ = QByteArray(size + pieceRoom, Qt::Uninitialized);
}

void TextInMemory::append(QByteArrayView utf8) {
    std::copy(utf8.begin(), utf8.end(), room(utf8.size()));
    used_ += utf8.size();
}

char* TextInMemory::room(qsizetype size) {
    if (text_.size() < used_ + size)
        text_.resize(used_ + size);
    return text_.data() + used_;
}

QByteArray TextInMemory::take() {
    text_.truncate(used_);
    // Giving back a spare room that is small beside the text would only cost the pages that a
    // next text of the size must fault in again.
    if (text_.capacity() - used_ > used_)
        text_.squeeze();
    return std::exchange(text_, {});
}

ETextEncodingError::ETextEncodingError(int line, char32_t character, SourceEncoding encoding)
    : Exception(u"Line %1: character %2 cannot be written in the file's encoding"_s.arg(
          QString::number(line), cp1251::describeCharacter(character))),
      line_(line), character_(character), encoding_(encoding) {}

QByteArray encodeSource(QByteArrayView utf8, SourceFormat format) {
    switch (format.encoding) {
    case SourceEncoding::Windows1251:
        return encodeWindows1251(utf8, format.lineBreak);
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf8WithBom:
        return encodeUtf8(utf8, format.encoding, format.lineBreak);
    case SourceEncoding::Utf16LeWithBom:
    case SourceEncoding::Utf16BeWithBom:
        break;
    }
    return encodeUtf16(utf8, format.encoding, format.lineBreak);
}

QString textOfUtf8(QByteArrayView utf8) {
    if (!utf8.startsWith(kUtf8Bom))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

} // namespace platform
