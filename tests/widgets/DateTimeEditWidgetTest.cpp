// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/DateTimeEdit.h"
#include "support/TestNames.h"
#include "widgets/KeyPresses.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;
using platform::DateFormatKind;
using platform::DateTimeKind;
using platformtest::PressKey;

namespace {

// ---- Day counts -------------------------------------------------------------------------------

struct DayCase {
    // A day count: whole days from 1899-12-30, with the fraction as the time of day.
    double days;
    QDate date;
    QTime time;
};

void PrintTo(const DayCase& example, std::ostream* out) {
    *out << example.days;
}

class DayCountTest : public ::testing::TestWithParam<DayCase> {};

// dateAndTimeOfDays splits the count, and daysOf must rebuild it to within 1e-8.
TEST_P(DayCountTest, IsADateAndATimeOfDayAndBack) {
    const auto parts = platform::dateAndTimeOfDays(GetParam().days);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->date, GetParam().date);
    EXPECT_EQ(parts->time, GetParam().time);
    EXPECT_NEAR(platform::daysOf(parts->date, parts->time), GetParam().days, 1e-8);
}

// 39553 + 14.5 / 24 is 14:30 on 2008-04-15. -693593 and 2958465 are the first and last days of
// years 1 to 9999.
INSTANTIATE_TEST_SUITE_P(
    Days, DayCountTest,
    ::testing::Values(DayCase{0, QDate(1899, 12, 30), QTime(0, 0)},
                      DayCase{1, QDate(1899, 12, 31), QTime(0, 0)},
                      DayCase{0.5, QDate(1899, 12, 30), QTime(12, 0)},
                      // A negative value's fraction is the time after its date.
                      DayCase{-1.25, QDate(1899, 12, 29), QTime(6, 0)},
                      DayCase{39553, QDate(2008, 4, 15), QTime(0, 0)},
                      DayCase{39553 + 14.5 / 24, QDate(2008, 4, 15), QTime(14, 30)},
                      DayCase{-693593, QDate(1, 1, 1), QTime(0, 0)},
                      DayCase{2958465, QDate(9999, 12, 31), QTime(0, 0)}),
    testsupport::caseName);

TEST(DayCountTest, RoundsToTheMillisecondIntoTheNextDay) {
    // This is short of day 3 by less than a millisecond, so it rounds to 1900-01-02 00:00 rather
    // than 23:59:59.999.
    const auto parts = platform::dateAndTimeOfDays(2.9999999999);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->date, QDate(1900, 1, 2));
    EXPECT_EQ(parts->time, QTime(0, 0));
}

TEST(DayCountTest, HasNoDateForValuesOutsideTheYearsOneTo9999) {
    // NaN, infinity, the day before 0001-01-01, the day after 9999-12-31 and 1e300 all give no
    // date.
    for (const double days :
         {std::nan(""), std::numeric_limits<double>::infinity(), -693594.0, 2958466.0, 1e300}) {
        EXPECT_FALSE(platform::dateAndTimeOfDays(days).has_value()) << days;
    }
}

// ---- The field --------------------------------------------------------------------------------

constexpr double april15th2008 = 39553;
// 14.5 / 24 is about 0.6041667.
constexpr double twoThirty = 14.5 / 24; // 14:30

class DateTimeEditTest : public ::testing::Test {
protected:
    // The US English locale fixes the texts compared below. Every valueChanged is recorded in
    // reported_.
    DateTimeEditTest() {
        edit_.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        edit_.setNullText(u"not selected"_s);
        QObject::connect(&edit_, &platform::DateTimeEdit::valueChanged,
                         [this](double value) { reported_.push_back(value); });
    }

    platform::DateTimeEdit edit_;
    std::vector<double> reported_;
};

struct ShownCase {
    DateTimeKind kind;
    double value;
    QString text;
};

void PrintTo(const ShownCase& example, std::ostream* out) {
    *out << int(example.kind) << ": " << example.value;
}

class DateTimeShownTest : public DateTimeEditTest,
                          public ::testing::WithParamInterface<ShownCase> {};

// A date field shows the null text when the whole part is 0, even with a time such as 0.5. A time
// field shows it when the fraction is 0. In both cases value() returns the stored value unchanged.
TEST_P(DateTimeShownTest, ShowsTheNullTextForTheEmptyDateOrTime) {
    edit_.setKind(GetParam().kind);
    edit_.setValue(GetParam().value);
    EXPECT_EQ(edit_.text(), GetParam().text);
    EXPECT_EQ(edit_.showsNullText(), GetParam().text == u"not selected");
    EXPECT_EQ(edit_.value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DateTimeShownTest,
    ::testing::Values(ShownCase{DateTimeKind::Date, 0, u"not selected"_s},
                      ShownCase{DateTimeKind::Date, 0.5, u"not selected"_s},
                      ShownCase{DateTimeKind::Date, april15th2008, u"4/15/2008"_s},
                      ShownCase{DateTimeKind::Date, april15th2008 + twoThirty, u"4/15/2008"_s},
                      ShownCase{DateTimeKind::Date, -1.25, u"12/29/1899"_s},
                      ShownCase{DateTimeKind::Date, 1, u"12/31/1899"_s},
                      // Dates the field cannot show.
                      ShownCase{DateTimeKind::Date, -693593, u"not selected"_s},
                      ShownCase{DateTimeKind::Date, 1e12, u"not selected"_s},
                      ShownCase{DateTimeKind::Time, 0, u"not selected"_s},
                      ShownCase{DateTimeKind::Time, april15th2008, u"not selected"_s},
                      ShownCase{DateTimeKind::Time, twoThirty, u"2:30:00 PM"_s},
                      ShownCase{DateTimeKind::Time, april15th2008 + 0.25, u"6:00:00 AM"_s},
                      ShownCase{DateTimeKind::Time, 1.0 / 86400, u"12:00:01 AM"_s}),
    testsupport::caseName);

// The short format has four-digit years. Changing the locale or the format redraws the text at
// once.
TEST_F(DateTimeEditTest, ShowsTheShortFormatWithFourDigitYearsOrTheLongOne) {
    edit_.setValue(april15th2008);
    EXPECT_EQ(edit_.text(), u"4/15/2008");
    edit_.setDateFormat(DateFormatKind::Long);
    EXPECT_EQ(edit_.text(), u"Tuesday, April 15, 2008");
    edit_.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(edit_.text(), u"Dienstag, 15. April 2008");
    edit_.setDateFormat(DateFormatKind::Short);
    EXPECT_EQ(edit_.text(), u"15.04.2008");
}

// Whether the field, as drawn, begins with the first character of its text.
bool ShowsTheBeginning(platform::DateTimeEdit& edit) {
    edit.grab(); // a line edit decides what part of its text to show when it is drawn
    auto* line = edit.findChild<QLineEdit*>();
    // A point 3 pixels into the text area at mid height. Position 0 there means the first
    // character is drawn at the left edge.
    const QPoint firstCharacter(line->contentsRect().left() + 3, line->height() / 2);
    return line->cursorPositionAt(firstCharacter) == 0;
}

TEST_F(DateTimeEditTest, ANarrowFieldShowsTheBeginningOfItsText) {
    const struct {
        DateTimeKind kind;
        DateFormatKind format;
        double value;
        const char* label;
    } cases[] = {{DateTimeKind::Date, DateFormatKind::Short, 0, "empty date"},
                 {DateTimeKind::Time, DateFormatKind::Short, 0, "empty time"},
                 {DateTimeKind::Date, DateFormatKind::Long, april15th2008, "long date"},
                 {DateTimeKind::Date, DateFormatKind::Short, april15th2008, "short date"},
                 {DateTimeKind::Time, DateFormatKind::Short, twoThirty, "time"}};
    // The second line edit exists only to take focus away from the field.
    QWidget window;
    auto* elsewhere = new QLineEdit(&window);
    auto* edit = new platform::DateTimeEdit(&window);
    edit->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    edit->setNullText(u"not selected"_s);
    // 65 pixels is narrower than these texts, so the line edit has to choose which part to show.
    edit->setGeometry(0, 30, 65, edit->sizeHint().height());
    platformtest::ShowActive(window);
    for (const auto& example : cases) {
        edit->setKind(example.kind);
        edit->setDateFormat(example.format);
        edit->setValue(example.value);
        EXPECT_TRUE(ShowsTheBeginning(*edit)) << example.label;
        // After the user went through it, too.
        edit->setFocus();
        // End scrolls to the end of the text. Leaving the field must bring the start back into
        // view.
        PressKey(*edit, Qt::Key_End);
        elsewhere->setFocus();
        EXPECT_TRUE(ShowsTheBeginning(*edit)) << example.label << ", left";
    }
}

TEST_F(DateTimeEditTest, ADateFieldKeepsTheTimeOfDay) {
    edit_.setValue(april15th2008 + twoThirty);
    // Moving to the next day keeps the 14:30 fraction.
    edit_.setDate(QDate(2008, 4, 16)); // as the calendar does
    EXPECT_DOUBLE_EQ(edit_.value(), april15th2008 + 1 + twoThirty);
    edit_.setCurrentSection(QDateTimeEdit::YearSection);
    PressKey(edit_, Qt::Key_Up);
    // One step up in the year adds 365 days: from 2008-04-16 to 2009-04-16 there is no 29
    // February.
    EXPECT_DOUBLE_EQ(edit_.value(), april15th2008 + 1 + twoThirty + 365);
}

TEST_F(DateTimeEditTest, ATimeFieldKeepsTheDate) {
    edit_.setKind(DateTimeKind::Time);
    edit_.setValue(april15th2008 + 0.25);
    // The new time replaces the fraction, and the whole day 39553 stays.
    edit_.setTime(QTime(14, 30));
    EXPECT_DOUBLE_EQ(edit_.value(), april15th2008 + twoThirty);
}

TEST_F(DateTimeEditTest, DeleteAndBackspaceEmptyTheField) {
    for (const int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        edit_.setValue(april15th2008);
        PressKey(edit_, key);
        EXPECT_EQ(edit_.value(), 0);
        EXPECT_EQ(edit_.text(), u"not selected");
    }
    // Each pass records the set value and then the 0 left by the key.
    EXPECT_EQ(reported_, (std::vector<double>{april15th2008, 0, april15th2008, 0}));
}

TEST_F(DateTimeEditTest, StepsToTheEarliestTimeAreTheEmptyValue) {
    edit_.setKind(DateTimeKind::Time);
    edit_.setValue(1.0 / 86400);
    edit_.setCurrentSection(QDateTimeEdit::SecondSection);
    // Stepping down from 00:00:01 reaches midnight, which equals the empty value.
    PressKey(edit_, Qt::Key_Down);
    EXPECT_EQ(edit_.value(), 0);
    EXPECT_EQ(edit_.text(), u"not selected");
    PressKey(edit_, Qt::Key_Up);
    // Stepping back up leaves the empty state.
    EXPECT_FALSE(edit_.showsNullText());
}

TEST_F(DateTimeEditTest, PickingTheDateOfZeroEmptiesTheField) {
    edit_.setValue(april15th2008);
    // 1899-12-30 is day 0, so with no time of day the value becomes empty.
    edit_.setDate(QDate(1899, 12, 30));
    EXPECT_EQ(edit_.value(), 0);
    EXPECT_EQ(edit_.text(), u"not selected");
}

TEST_F(DateTimeEditTest, AnEmptyDateFieldStartsFromToday) {
    const double today = platform::daysOf(QDate::currentDate());
    // From an empty date, the first step lands on today instead of moving a day.
    PressKey(edit_, Qt::Key_Up);
    EXPECT_EQ(edit_.value(), today);
    edit_.setValue(0.5);
    PressKey(edit_, Qt::Key_Down);
    // 0.5 has an empty date, but its 12:00 is kept on today.
    EXPECT_EQ(edit_.value(), today + 0.5);
}

// An empty field opens the calendar at this month; otherwise it opens at the value's month. Hiding
// the popup's window closes it without a choice.
TEST_F(DateTimeEditTest, F4AndAltDownOpenTheCalendarAtTheCurrentMonthWhenEmpty) {
    platformtest::ShowActive(edit_);
    const QDate today = QDate::currentDate();
    const struct {
        double value;
        Qt::KeyboardModifiers modifiers;
        int key;
        int year;
        int month;
    } cases[] = {{0, Qt::NoModifier, Qt::Key_F4, today.year(), today.month()},
                 {0, Qt::AltModifier, Qt::Key_Down, today.year(), today.month()},
                 {april15th2008, Qt::NoModifier, Qt::Key_F4, 2008, 4}};
    for (const auto& example : cases) {
        edit_.setValue(example.value);
        PressKey(edit_, example.key, example.modifiers);
        QCalendarWidget& calendar = *edit_.calendarWidget();
        EXPECT_TRUE(calendar.isVisible());
        EXPECT_EQ(calendar.yearShown(), example.year);
        EXPECT_EQ(calendar.monthShown(), example.month);
        calendar.window()->hide();
        // Closing the calendar without a choice changes nothing.
        EXPECT_EQ(edit_.value(), example.value);
    }
}

TEST_F(DateTimeEditTest, ReportsChangesOnly) {
    edit_.setValue(april15th2008);
    edit_.setValue(april15th2008);
    edit_.setKind(DateTimeKind::Time);
    edit_.setValue(std::nan(""));
    // Repeating a value and changing the kind report nothing. NaN is stored and reported as 0.
    EXPECT_EQ(reported_, (std::vector<double>{april15th2008, 0}));
}

} // namespace
