// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Cp1251Codec.h"

#include "support/TestNames.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using platform::EEncodingError;
namespace cp1251 = platform::cp1251;

namespace {

QByteArray allBytes() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(static_cast<char>(value));
    return bytes;
}

TEST(Cp1251RoundTrip, EveryByteDecodesToOneUnitAndEncodesBack) {
    const QByteArray bytes = allBytes();
    const QString text = cp1251::decode(bytes);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1251::encode(text), bytes);
    EXPECT_EQ(cp1251::firstUnencodable(text), std::nullopt);
}

TEST(Cp1251RoundTrip, DecodedUnitsAreDistinct) {
    // A lossless mapping must not send two bytes to one character.
    const QString text = cp1251::decode(allBytes());
    for (int first = 0; first < 256; ++first) {
        for (int second = first + 1; second < 256; ++second)
            ASSERT_NE(text[first], text[second]) << "bytes " << first << " and " << second;
    }
}

TEST(Cp1251RoundTrip, RandomBufferSurvives) {
    // Lengths that are not multiples of the block sizes exercise the tails as well.
    QRandomGenerator random(1251);
    for (const qsizetype length : {0, 1, 3, 7, 8, 9, 15, 17, 4096, 65537}) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = static_cast<char>(random.bounded(256));
        EXPECT_EQ(cp1251::encode(cp1251::decode(bytes)), bytes) << "length " << length;
    }
}

// Text of ASCII and the basic alphabet converts by a faster path than the other
// characters; one other character at any offset, near chunk borders or in the short
// tail, must still convert exactly, and an unencodable one must be found where it is.
QByteArray latinAndCyrillic(qsizetype length) {
    QByteArray bytes(length, 'a');
    for (qsizetype index = 1; index < length; index += 2)
        bytes[index] = '\xC6'; // Ж
    return bytes;
}

TEST(Cp1251MixedText, OtherCharacterAtEveryOffset) {
    const QByteArray base = latinAndCyrillic(100);
    for (qsizetype offset = 0; offset < base.size(); ++offset) {
        QByteArray bytes = base;
        bytes[offset] = '\xB9'; // №
        const QString text = cp1251::decode(bytes);
        EXPECT_EQ(text[offset], QChar(u'№')) << "offset " << offset;
        EXPECT_EQ(text[offset ^ 1], QChar(offset % 2 ? u'a' : u'Ж')) << "offset " << offset;
        EXPECT_EQ(cp1251::encode(text), bytes) << "offset " << offset;
    }
}

TEST(Cp1251MixedText, UnencodableAtEveryOffset) {
    const QString base = cp1251::decode(latinAndCyrillic(100));
    for (qsizetype offset = 0; offset < base.size(); ++offset) {
        QString text = base;
        text[offset] = QChar(u'中');
        EXPECT_EQ(cp1251::firstUnencodable(text), offset);
        try {
            cp1251::encode(text);
            ADD_FAILURE() << "no error at offset " << offset;
        } catch (const EEncodingError& error) {
            EXPECT_EQ(error.position(), offset);
        }
    }
}

// The C library's own Windows-1251 converter is an independent reference for the table.
char16_t referenceDecode(iconv_t converter, unsigned char byte) {
    char in = static_cast<char>(byte);
    char16_t unit = 0;
    char* inPointer = &in;
    auto* outPointer = reinterpret_cast<char*>(&unit);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof unit;
    iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    return unit;
}

TEST(Cp1251Table, AgreesWithTheCLibraryConverter) {
    const iconv_t converter = iconv_open("UTF-16LE", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "the C library has no CP1251 converter";
    const QString text = cp1251::decode(allBytes());
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == 0x98) // undefined in the code page; ours keeps it as U+0098
            continue;
        EXPECT_EQ(text[byte].unicode(),
                  referenceDecode(converter, static_cast<unsigned char>(byte)))
            << "byte 0x" << std::hex << byte;
    }
    iconv_close(converter);
}

struct KnownCharacter {
    char16_t unit;
    unsigned char byte;
};

class Cp1251KnownCharacter : public testing::TestWithParam<KnownCharacter> {};

TEST_P(Cp1251KnownCharacter, MapsBothWays) {
    const auto [unit, byte] = GetParam();
    const QByteArray bytes(1, static_cast<char>(byte));
    const QString text(QChar{unit});
    EXPECT_EQ(cp1251::decode(bytes), text);
    EXPECT_EQ(cp1251::encode(text), bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp1251KnownCharacter,
                         testing::Values(KnownCharacter{u'\0', 0x00}, KnownCharacter{u'A', 0x41},
                                         KnownCharacter{u'~', 0x7E}, KnownCharacter{0x7F, 0x7F},
                                         KnownCharacter{u'Ђ', 0x80}, KnownCharacter{u'€', 0x88},
                                         KnownCharacter{u'‰', 0x89}, KnownCharacter{u'—', 0x97},
                                         KnownCharacter{0x0098, 0x98}, KnownCharacter{u'™', 0x99},
                                         KnownCharacter{u'џ', 0x9F}, KnownCharacter{0x00A0, 0xA0},
                                         KnownCharacter{u'Ё', 0xA8}, KnownCharacter{u'«', 0xAB},
                                         KnownCharacter{u'Ґ', 0xA5}, KnownCharacter{u'ё', 0xB8},
                                         KnownCharacter{u'№', 0xB9}, KnownCharacter{u'»', 0xBB},
                                         KnownCharacter{u'ї', 0xBF}, KnownCharacter{u'А', 0xC0},
                                         KnownCharacter{u'Я', 0xDF}, KnownCharacter{u'а', 0xE0},
                                         KnownCharacter{u'я', 0xFF}),
                         testsupport::caseNameBy([](const KnownCharacter& c) {
                             return u"x"_s + QString::number(c.byte, 16).toUpper();
                         }));

TEST(Cp1251Encode, RussianSentence) {
    EXPECT_EQ(cp1251::encode(u"Привет, мир!"),
              QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!"));
}

struct Unencodable {
    const char* name;
    QString text;
    qsizetype position;
    char32_t character;
    QString named; // how the message names the character
};

class Cp1251Unencodable : public testing::TestWithParam<Unencodable> {};

TEST_P(Cp1251Unencodable, EncodeThrowsNamingCharacterAndPosition) {
    const Unencodable& c = GetParam();
    try {
        cp1251::encode(c.text);
        FAIL() << "no error for " << c.name;
    } catch (const EEncodingError& error) {
        EXPECT_EQ(error.character(), c.character);
        EXPECT_EQ(error.position(), c.position);
        EXPECT_TRUE(error.message().contains(c.named)) << error.what();
        EXPECT_TRUE(error.message().contains(QString::number(c.position))) << error.what();
    }
}

TEST_P(Cp1251Unencodable, FirstUnencodableFindsIt) {
    const Unencodable& c = GetParam();
    EXPECT_EQ(cp1251::firstUnencodable(c.text), c.position);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp1251Unencodable,
    testing::Values(
        Unencodable{"CJK", u"ab中c"_s, 2, U'中', u"U+4E2D '中'"_s},
        Unencodable{"latin with accent", u"café"_s, 3, U'é', u"U+00E9 'é'"_s},
        Unencodable{"emoji as surrogate pair", u"абвгдежз 😀"_s, 9, U'😀', u"U+1F600 '😀'"_s},
        Unencodable{"lone high surrogate", u"ab"_s + QChar(0xD83D) + u"cd"_s, 2, 0xD83D,
                    u"U+D83D"_s},
        Unencodable{"lone low surrogate at end", u"abc"_s + QChar(0xDE00), 3, 0xDE00, u"U+DE00"_s},
        Unencodable{"C1 control other than 0x98", u"x"_s + QChar(0x0081), 1, 0x0081, u"U+0081"_s},
        Unencodable{"first of several, past an ASCII block", u"0123456789ёЖ中😀"_s, 12, U'中',
                    u"U+4E2D"_s}),
    testsupport::caseName);

// Text the way sources hold it: ASCII, the basic alphabet, now and then another character (ё,
// №, a dash), lines ending in CR LF, in runs of random length, so that every kind of character and
// break falls at every place of a block.
QByteArray russianText(QRandomGenerator& random, qsizetype length) {
    const QByteArray pieces[] = {"a",    " ",    "if ",  "\xC6",         "\xE0",
                                 "\xEF", "\xF0", "\xFF", "\xC0\xD1\xF2", "\r\n",
                                 "\xB8", "\xB9", "\x97"};
    QByteArray text;
    while (text.size() < length) {
        const auto& piece = pieces[random.bounded(qsizetype(std::size(pieces)))];
        // The other characters are rare, as in real text.
        if (piece.front() < 0 && uchar(piece.front()) < 0xC0 && random.bounded(8) != 0)
            continue;
        text += piece.repeated(1 + random.bounded(20));
    }
    return text;
}

// The UTF-8 conversions give what the UTF-16 ones give, converted by Qt: every byte value, and
// random buffers whose lengths leave tails behind the fast paths' blocks.
TEST(Cp1251Utf8, AgreesWithTheUtf16FormConvertedByQt) {
    QRandomGenerator random(866);
    std::vector<QByteArray> buffers{allBytes(), russianText(random, 5000)};
    for (const qsizetype length : {0, 1, 7, 8, 9, 33, 65537}) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = static_cast<char>(random.bounded(256));
        buffers.push_back(bytes);
    }
    for (const QByteArray& bytes : buffers) {
        SCOPED_TRACE("length " + std::to_string(bytes.size()));
        const QByteArray expected = cp1251::decode(bytes).toUtf8();
        QByteArray utf8(expected.size() + cp1251::kUtf8Slack, Qt::Uninitialized);
        EXPECT_EQ(cp1251::decodeToUtf8(bytes, utf8.data()), utf8.data() + expected.size());
        utf8.chop(cp1251::kUtf8Slack);
        EXPECT_EQ(utf8, expected);
        QByteArray back(bytes.size() + cp1251::kUtf8Slack, Qt::Uninitialized);
        back.truncate(cp1251::encodeUtf8To(utf8, back.data()) - back.constData());
        EXPECT_EQ(back, bytes);
    }
}

// Taking CR LF for a break drops every CR on the way in and writes every LF as CR LF on the way
// out; other bytes are untouched.
TEST(Cp1251Utf8, CrLfBreaksAreTakenOnTheWay) {
    QRandomGenerator random(1310);
    for (qsizetype length : {31, 32, 33, 4000}) {
        const QByteArray bytes = russianText(random, length);
        SCOPED_TRACE("length " + std::to_string(bytes.size()));
        QByteArray utf8(bytes.size() * 3 + cp1251::kUtf8Slack, Qt::Uninitialized);
        utf8.truncate(cp1251::decodeToUtf8(bytes, utf8.data(), cp1251::LineBreaks::CrLf) -
                      utf8.constData());
        EXPECT_EQ(utf8, cp1251::decode(bytes).remove(u'\r').toUtf8());
        QByteArray back(bytes.size() + cp1251::kUtf8Slack, Qt::Uninitialized);
        back.truncate(cp1251::encodeUtf8To(utf8, back.data(), cp1251::LineBreaks::CrLf) -
                      back.constData());
        EXPECT_EQ(back, bytes);
    }
}

TEST(Cp1251Utf8, ABreakAtTheEdgesIsTakenToo) {
    const QByteArray bytes("\r\n#\xC4\xEE\xEC\r\n\r\n-\r\n");
    QByteArray utf8(bytes.size() * 3 + cp1251::kUtf8Slack, Qt::Uninitialized);
    utf8.truncate(cp1251::decodeToUtf8(bytes, utf8.data(), cp1251::LineBreaks::CrLf) -
                  utf8.constData());
    EXPECT_EQ(utf8, u"\n#Дом\n\n-\n"_s.toUtf8());
    QByteArray back(bytes.size() + cp1251::kUtf8Slack, Qt::Uninitialized);
    back.truncate(cp1251::encodeUtf8To(utf8, back.data(), cp1251::LineBreaks::CrLf) -
                  back.constData());
    EXPECT_EQ(back, bytes);
}

// Written with CR LF breaks, a text's lone CRs and CR LFs are breaks as its LFs are, whether they
// stand among long runs of letters or at their ends.
TEST(Cp1251Utf8, EveryBreakIsWrittenAsCrLf) {
    const QString letters(40, u'ж');
    for (const QString& around : {QString(), letters}) {
        SCOPED_TRACE("around " + std::to_string(around.size()));
        const QByteArray utf8 =
            (around + u"\r"_s + around + u"\r\n\n"_s + around + u"\r"_s).toUtf8();
        const QByteArray expected = cp1251::encode(around) + "\r\n" + cp1251::encode(around) +
                                    "\r\n\r\n" + cp1251::encode(around) + "\r\n";
        QByteArray out(expected.size() + cp1251::kUtf8Slack, Qt::Uninitialized);
        out.truncate(cp1251::encodeUtf8To(utf8, out.data(), cp1251::LineBreaks::CrLf) -
                     out.constData());
        EXPECT_EQ(out, expected);
    }
}

// A character at every place around the ends of the first blocks, a letter cut by one among them:
// whole, it is written as it is; a lead that begins nothing is refused where it stands.
TEST(Cp1251Utf8, ACharacterAcrossTheEndOfABlockIsTakenWhole) {
    for (int before = 24; before < 72; ++before) {
        SCOPED_TRACE("after " + std::to_string(before));
        const QString ascii(before, u'x');
        for (const QString& character : {u"Ж"_s, u"я"_s, u"Ё"_s, u"ў"_s, u"№"_s, u"\n"_s}) {
            // Followed by more text, or ending it.
            for (const int after : {40, 0}) {
                const QString text = ascii + character + QString(after, u'y');
                QByteArray out(text.size() + 1 + cp1251::kUtf8Slack, Qt::Uninitialized);
                out.truncate(
                    cp1251::encodeUtf8To(text.toUtf8(), out.data(), cp1251::LineBreaks::CrLf) -
                    out.constData());
                EXPECT_EQ(out, cp1251::encode(QString(text).replace(u"\n"_s, u"\r\n"_s)));
            }
        }
        for (const QByteArray& wrong : {QByteArray("\xD0"), QByteArray("\xD1\xD0\x96")}) {
            QByteArray out(before + 50 + cp1251::kUtf8Slack, Qt::Uninitialized);
            try {
                cp1251::encodeUtf8To(ascii.toUtf8() + wrong + QByteArray(40, 'y'), out.data());
                ADD_FAILURE() << "no error";
            } catch (const EEncodingError& error) {
                EXPECT_EQ(error.position(), before);
                EXPECT_EQ(error.character(), 0xFFFD);
            }
        }
    }
}

TEST(Cp1251Utf8, EncodingStopsAtTheFirstCharacterWithoutAByte) {
    const struct {
        const char* name;
        QByteArray utf8;
        qsizetype position;
        char32_t character;
    } cases[] = {
        {"CJK after Cyrillic", u"жж中ж"_s.toUtf8(), 4, U'中'},
        {"emoji", u"a😀"_s.toUtf8(), 1, U'😀'},
        {"a byte that starts nothing", "ab\xFF", 2, 0xFFFD},
        {"a sequence cut at the end", "a\xD0", 1, 0xFFFD},
        {"an encoded surrogate", "\xED\xA0\x80", 0, 0xFFFD},
        {"an overlong form", "x\xC0\x80", 1, 0xFFFD},
        // Past the first block of the fast path.
        {"CJK after a long run of Cyrillic", (QString(40, u'ж') + u"中ж"_s).toUtf8(), 80, U'中'},
        {"a lone second byte after a long run of Cyrillic",
         QString(40, u'ж').toUtf8() + "\xB6" + QString(40, u'ж').toUtf8(), 80, 0xFFFD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out(c.utf8.size() + cp1251::kUtf8Slack, '\0');
        try {
            cp1251::encodeUtf8To(c.utf8, out.data());
            ADD_FAILURE() << "no error";
        } catch (const EEncodingError& error) {
            EXPECT_EQ(error.position(), c.position);
            EXPECT_EQ(error.character(), c.character);
            const QByteArray before = c.utf8.first(c.position);
            EXPECT_EQ(out.first(cp1251::encode(QString::fromUtf8(before)).size()),
                      cp1251::encode(QString::fromUtf8(before)));
        }
    }
}

TEST(Cp1251FirstUnencodable, NoneInEncodableText) {
    EXPECT_EQ(cp1251::firstUnencodable(u""), std::nullopt);
    EXPECT_EQ(cp1251::firstUnencodable(u"#Начало «№1» — €"), std::nullopt);
}

} // namespace
