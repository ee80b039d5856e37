// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Vectors.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <algorithm>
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

// The blocks after three bytes of ASCII, then Qt on the rest they leave, as a caller goes on.
bool blocksFindUtf8(QByteArrayView bytes) {
    const QByteArray text = "abc" + bytes.toByteArray();
    const char* const end = text.constData() + text.size();
    const char* const stop = platform::checkUtf8Blocks(text.constData() + 3, end);
    return stop != nullptr && qtFindsUtf8(QByteArrayView(stop, end));
}

// Each sequence at every place in a block and across two, among Cyrillic letters (two bytes) and
// ASCII, so that it meets every neighbour a block can give it.
TEST(Utf8Blocks, AgreeWithQtWhereverASequenceStands) {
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
            for (int before = 0; before < 70; ++before) {
                QByteArray bytes = filler.repeated(before / filler.size() + 1).first(before);
                // A filler of letters cut in the middle of one is a fault of its own.
                if (!qtFindsUtf8(bytes))
                    continue;
                bytes += c.bytes + filler.repeated(40);
                SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(before));
                EXPECT_EQ(blocksFindUtf8(bytes), qtFindsUtf8(bytes));
            }
        }
    }
}

TEST(Utf8Blocks, AgreeWithQtOnRandomText) {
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
        ASSERT_EQ(blocksFindUtf8(bytes), qtFindsUtf8(bytes));
    }
}

TEST(CopyWithoutCrs, LeavesOutEveryCrAndNothingElse) {
    QRandomGenerator random(13);
    for (const int crsIn : {2, 8, 64}) {
        for (const int length : {0, 1, 31, 32, 63, 64, 65, 200, 1000}) {
            QByteArray bytes(length, Qt::Uninitialized);
            for (char& byte : bytes)
                byte = random.bounded(crsIn) == 0 ? '\r' : char('a' + random.bounded(26));
            QByteArray expected = bytes;
            expected.removeIf([](char byte) { return byte == '\r'; });
            QByteArray out(length + platform::kVectorSlack, Qt::Uninitialized);
            out.truncate(platform::copyWithoutCrs(bytes.cbegin(), bytes.cend(), out.data()) -
                         out.constData());
            EXPECT_EQ(out, expected) << "one CR in " << crsIn << ", length " << length;
        }
    }
}

} // namespace
