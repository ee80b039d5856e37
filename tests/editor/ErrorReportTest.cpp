// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeUserDialogs.h"
#include "editor/lvErrorReport.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A command's error stops at the window: its text in an error box with OK, and the program
// goes on with what the command did before it failed.
TEST(ErrorReportTest, ACommandsErrorOfAnyKindIsShownAndTheProgramGoesOn) {
    FakeUserDialogs dialogs;
    int stepsDone = 0;

    editor::runReportingErrors(dialogs, [&] {
        ++stepsDone;
        throw platform::EFileError(u"Не удалось открыть файл"_s);
    });
    editor::runReportingErrors(dialogs, [&] {
        ++stepsDone;
        throw std::length_error("text too long");
    });
    editor::runReportingErrors(dialogs, [&] { ++stepsDone; });

    EXPECT_EQ(stepsDone, 3);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, u"Не удалось открыть файл");
    EXPECT_EQ(dialogs.shown[1].text, u"text too long");
    for (const FakeUserDialogs::Message& message : dialogs.shown) {
        EXPECT_EQ(message.icon, QMessageBox::Critical);
        EXPECT_EQ(message.buttons, QMessageBox::Ok);
    }
}

} // namespace
