// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Utf8.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Qt's own decoder, which refuses what strict UTF-8 refuses, is the judge.
bool qtFindsUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder decodes when its result becomes a string.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The check given the bytes in pieces cut at every place from..to (one cut each), and in pieces
// of one byte, must find what Qt finds in them whole: a sequence may be cut anywhere.
bool piecesFindUtf8(QByteArrayView bytes, qsizetype cut) {
    platform::utf8::Check check;
    check.scan(bytes.first(cut));
    check.scan(bytes.sliced(cut));
    return check.valid();
}

bool bytesOneByOneFindUtf8(QByteArrayView bytes) {
    platform::utf8::Check check;
    for (qsizetype at = 0; at < bytes.size(); ++at)
        check.scan(bytes.sliced(at, 1));
    return check.valid();
}

// Each sequence at every place before and after a cut, among Cyrillic letters (two bytes) and
// ASCII, so that it meets every neighbour a piece can give it.
TEST(Utf8Check, AgreesWithQtWhereverAPieceIsCut) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"two bytes", "\xD0\x96"},
        {"three bytes", "\xE2\x84\x96"},
        {"four bytes", "\xF0\x9F\x98\x80"},
        {"the highest character", "\xF4\x8F\xBF\xBF"},
        {"the last before the surrogates", "\xED\x9F\xBF"},
        {"overlong two", "\xC0\x80"},
        {"overlong two, highest", "\xC1\xBF"},
        {"overlong three", "\xE0\x9F\xBF"},
        {"overlong four", "\xF0\x8F\xBF\xBF"},
        {"a surrogate", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"a lead past F4", "\xF5\x80\x80\x80"},
        {"FF", "\xFF"},
        {"a lone continuation", "\x80"},
        {"three bytes cut short", "\xE2\x84"},
        {"four bytes cut short", "\xF0\x9F\x98"},
        {"one continuation too many", "\xD0\x96\x96"},
        {"Windows-1251", "\xC4\xEE\xEC"},
    };
    const QByteArray letters = u"жж"_s.toUtf8();
    for (const auto& c : cases) {
        for (const QByteArray& filler : {QByteArray("x"), letters}) {
            for (int before = 0; before < 8; ++before) {
                QByteArray bytes = filler.repeated(before / filler.size() + 1).first(before);
                // A filler of letters cut in the middle of one is a fault of its own.
                if (!qtFindsUtf8(bytes))
                    continue;
                bytes += c.bytes + filler.repeated(3);
                for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
                    SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(before) +
                                 ", cut at " + std::to_string(cut));
                    EXPECT_EQ(piecesFindUtf8(bytes, cut), qtFindsUtf8(bytes));
                }
                EXPECT_EQ(bytesOneByOneFindUtf8(bytes), qtFindsUtf8(bytes));
            }
        }
    }
}

TEST(Utf8Check, AgreesWithQtOnRandomTextCutAnywhere) {
    QRandomGenerator random(1251);
    const QByteArray pieces[] = {"a", "\n", "\xD0\x96", "\xE2\x84\x96", "\xF0\x9F\x98\x80"};
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        while (bytes.size() < 100)
            bytes += pieces[random.bounded(int(std::size(pieces)))];
        // Now and then one byte goes wrong.
        if (random.bounded(2) == 0)
            bytes[random.bounded(bytes.size())] = char(random.bounded(256));
        SCOPED_TRACE(bytes.toHex().toStdString());
        const auto cut = random.bounded(bytes.size() + 1);
        ASSERT_EQ(piecesFindUtf8(bytes, cut), qtFindsUtf8(bytes)) << "cut at " << cut;
        ASSERT_EQ(platform::utf8::isValid(bytes), qtFindsUtf8(bytes));
    }
}

// Both lengths told by a lead agree on every valid lead; they differ on the bytes that cannot
// start a sequence, each as its caller needs.
TEST(Utf8SequenceLength, DiffersOnlyWhereACharacterCannotStart) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char lead = char(byte);
        const int expected = byte < 0x80   ? 1
                             : byte < 0xC0 ? -1
                             : byte < 0xE0 ? 2
                             : byte < 0xF0 ? 3
                                           : 4;
        if (expected > 0) {
            EXPECT_EQ(platform::utf8::sequenceLength(lead), expected);
            EXPECT_EQ(platform::utf8::sequenceLengthInWalk(lead), expected);
        } else {
            EXPECT_TRUE(platform::utf8::isContinuation(lead));
            EXPECT_EQ(platform::utf8::sequenceLength(lead), 1);
            EXPECT_EQ(platform::utf8::sequenceLengthInWalk(lead), 2);
        }
    }
}

TEST(Utf8CompleteLength, LeavesASequenceThatThePieceCuts) {
    const struct {
        const char* name;
        QByteArray piece;
        qsizetype complete;
    } cases[] = {
        {"ascii", "abc", 3},
        {"a whole letter", "a\xD0\x96", 3},
        {"a letter cut", "a\xD0", 1},
        {"three bytes cut after one", "a\xE2", 1},
        {"three bytes cut after two", "a\xE2\x84", 1},
        {"four bytes cut after three", "a\xF0\x9F\x98", 1},
        {"four bytes whole", "a\xF0\x9F\x98\x80", 5},
        {"a stray continuation", "a\x80", 2},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::utf8::completeLength(c.piece), c.complete);
    }
}

// The walk between UTF-16 offsets and UTF-8 positions, at every character of texts long enough
// for the walk's whole blocks, against Qt's conversion of the text before the place.
TEST(Utf8Offsets, WalkAgreesWithQtAtEveryCharacter) {
    const QString texts[] = {u"plain ascii text"_s.repeated(40), u"жёлтый №1 "_s.repeated(60),
                             u"a😀б中\n"_s.repeated(80), QString()};
    for (const QString& text : texts) {
        const QByteArray utf8 = text.toUtf8();
        ASSERT_EQ(platform::utf8::utf16Size(utf8), text.size());
        EXPECT_EQ(platform::utf8::utf8Size(text), utf8.size());
        for (qsizetype offset = 0; offset <= text.size(); ++offset) {
            if (offset < text.size() && text[offset].isLowSurrogate())
                continue;
            const qsizetype position = QStringView(text).first(offset).toUtf8().size();
            SCOPED_TRACE(offset);
            ASSERT_EQ(platform::utf8::advanceByUtf16(utf8, 0, offset), position);
            ASSERT_EQ(platform::utf8::utf16Size(QByteArrayView(utf8).first(position)), offset);
        }
        // Past the end, the walk stops at it.
        EXPECT_EQ(platform::utf8::advanceByUtf16(utf8, 0, text.size() + 5), utf8.size());
    }
}

TEST(Utf8Character, DecodesStrictlyOrGivesReplacement) {
    const struct {
        const char* name;
        QByteArray bytes;
        char32_t character;
        int length;
    } cases[] = {
        {"ascii", "A", U'A', 1},
        {"two bytes", "\xD0\x96", U'Ж', 2},
        {"three bytes", "\xE2\x84\x96", U'№', 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'😀', 4},
        {"overlong", "\xC0\x80", 0xFFFD, 1},
        {"a surrogate", "\xED\xA0\x80", 0xFFFD, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1},
        {"cut short", "\xE2\x84", 0xFFFD, 1},
        {"a lone continuation", "\x80", 0xFFFD, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* in = reinterpret_cast<const unsigned char*>(c.bytes.constData());
        const auto [character, length] = platform::utf8::characterAt(in, in + c.bytes.size());
        EXPECT_EQ(character, c.character);
        EXPECT_EQ(length, c.length);
    }
}

} // namespace
