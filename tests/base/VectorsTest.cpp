// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Vectors.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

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

// The switch that runs the tests a second time on the plain loops does turn the vectors off.
TEST(WideVectors, AreOffWhenAskedAndInTheScalarRun) {
    const bool wide = platform::hasWideVectors();
    if (qEnvironmentVariableIntValue("LORVANE_SCALAR") != 0) {
        EXPECT_FALSE(wide);
    }
    platform::allowWideVectors(false);
    EXPECT_FALSE(platform::hasWideVectors());
    platform::allowWideVectors(true);
    // Allowed again, they are what the processor has.
    if (qEnvironmentVariableIntValue("LORVANE_SCALAR") == 0) {
        EXPECT_EQ(platform::hasWideVectors(), wide);
    }
}

} // namespace
