// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/ErrorBoundary.h"

#include "support/TestNames.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// One row of the table: the name gtest shows for the case, an action that may throw, and the texts
// the report callback must receive, in order; an empty list means the callback must never be
// called.
struct ThrowCase {
    const char* name;
    std::function<void()> action;
    QStringList reported;
};

class ReportingErrorsTest : public ::testing::TestWithParam<ThrowCase> {};

// reportingErrors catches whatever the action throws and hands its text to the callback instead of
// letting it escape, so the body reaching EXPECT_EQ at all is part of what is checked.
TEST_P(ReportingErrorsTest, HandsTheErrorsTextToTheReportAndGoesOn) {
    QStringList reported;
    platform::reportingErrors(GetParam().action,
                              [&reported](const QString& text) { reported.append(text); });
    EXPECT_EQ(reported, GetParam().reported);
}

// The bad_alloc row builds its expected text from what() of a fresh instance, because that wording
// belongs to the standard library; a thrown int carries no text, so it must map to the fixed
// "Unknown error".
INSTANTIATE_TEST_SUITE_P(
    Errors, ReportingErrorsTest,
    ::testing::Values(ThrowCase{"nothing thrown", [] {}, {}},
                      ThrowCase{"our exception keeps its text exactly",
                                [] { throw platform::Exception(u"Файл «a.qsp» не найден"_s); },
                                {u"Файл «a.qsp» не найден"_s}},
                      ThrowCase{"a standard exception gives its UTF-8 what",
                                [] { throw std::runtime_error("сбой: disk full"); },
                                {u"сбой: disk full"_s}},
                      ThrowCase{"a standard library failure",
                                [] { throw std::bad_alloc(); },
                                {QString::fromUtf8(std::bad_alloc().what())}},
                      ThrowCase{"anything else", [] { throw 42; }, {u"Unknown error"_s}}),
    testsupport::caseName);

} // namespace
