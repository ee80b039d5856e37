// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/IPAddressEdit.h"

#include "support/TestNames.h"
#include "widgets/KeyPresses.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platformtest::PressKey;

namespace {

struct AddressCase {
    QString text;
    QString address;
};

class NormalizedAddressTest : public ::testing::TestWithParam<AddressCase> {};

// Missing, empty and non-numeric parts become 0. A sign or trailing letters also gives 0, as with
// "-5", "+5" and "1x". Values over 255 become 255, even past the 64-bit range. Leading zeros and
// surrounding spaces are dropped, and any part after the fourth is ignored.
TEST_P(NormalizedAddressTest, GivesFourNumbersFrom0To255) {
    EXPECT_EQ(platform::normalizedIPAddress(GetParam().text), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NormalizedAddressTest,
    ::testing::Values(AddressCase{u"192.168.0.1"_s, u"192.168.0.1"_s},
                      AddressCase{u"10.0"_s, u"10.0.0.0"_s}, AddressCase{QString(), u"0.0.0.0"_s},
                      AddressCase{u"1..3"_s, u"1.0.3.0"_s}, AddressCase{u"a.b.c.d"_s, u"0.0.0.0"_s},
                      AddressCase{u"-5.+5.1x.5"_s, u"0.0.0.5"_s},
                      AddressCase{u"300.256.255.1000"_s, u"255.255.255.255"_s},
                      AddressCase{u"99999999999999999999.1.1.1"_s, u"255.1.1.1"_s},
                      AddressCase{u"007.0000000000000001.00.0"_s, u"7.1.0.0"_s},
                      AddressCase{u" 10 . 0 .1.2"_s, u"10.0.1.2"_s},
                      AddressCase{u"1.2.3.4.5"_s, u"1.2.3.4"_s}),
    testsupport::caseNameBy(&AddressCase::text));

class IPAddressEditTest : public ::testing::Test {
protected:
    IPAddressEditTest() {
        QObject::connect(&edit_, &platform::IPAddressEdit::textChanged,
                         [this](const QString& text) { reported_.append(text); });
    }

    // Joins the four number fields with "|", so a blank field reads "|||".
    QString Parts() const {
        QStringList parts;
        for (int index = 0; index < 4; ++index)
            parts.append(edit_.part(index).text());
        return parts.join(u'|');
    }

    // The index of the number that has the focus, -1 for none.
    int FocusedPart() const {
        for (int index = 0; index < 4; ++index) {
            if (edit_.part(index).hasFocus())
                return index;
        }
        return -1;
    }

    platform::IPAddressEdit edit_;
    QStringList reported_;
};

TEST_F(IPAddressEditTest, StartsBlankAndHoldsNoAddressUntilANumberIsEntered) {
    EXPECT_EQ(Parts(), u"|||");
    EXPECT_EQ(edit_.text(), QString());
    edit_.setText(u"1.2.3.4"_s);
    // Blank or whitespace-only text empties every number and makes text() empty, and that change
    // is reported as an empty string.
    edit_.setText(u" "_s);
    EXPECT_EQ(Parts(), u"|||");
    EXPECT_EQ(edit_.text(), QString());
    // Editing one number of a blank field fills the others with 0.
    edit_.part(2).setText(u"7"_s);
    EXPECT_EQ(edit_.text(), u"0.0.7.0");
    EXPECT_EQ(reported_, (QStringList{u"1.2.3.4"_s, QString(), u"0.0.7.0"_s}));
}

TEST_F(IPAddressEditTest, ShowsTheNormalizedAddressAndReportsRealChangesOnly) {
    edit_.setText(u"10.0"_s);
    EXPECT_EQ(Parts(), u"10|0|0|0");
    // Setting the address that is already shown reports nothing; only the two real changes appear
    // in reported_.
    edit_.setText(u"10.0.0.0"_s);
    edit_.setText(u"192.168.0.300"_s);
    EXPECT_EQ(edit_.text(), u"192.168.0.255");
    EXPECT_EQ(reported_, (QStringList{u"10.0.0.0"_s, u"192.168.0.255"_s}));
}

// A dot in a number moves to the next one and leaves it as it is, so "10...5" skips two numbers
// still holding 0. A third digit also moves on: "1234" splits as 123 and 4. In the last number a
// dot has nowhere to go, so "1.2.3.4.5" ends with 45.
TEST_F(IPAddressEditTest, TypingADotOrAThirdDigitMovesToTheNextNumber) {
    const struct {
        QString typed;
        QString parts;
    } cases[] = {{u"192.168.0.1"_s, u"192|168|0|1"_s},
                 {u"1.2.3.4"_s, u"1|2|3|4"_s},
                 {u"10...5"_s, u"10|0|0|5"_s},
                 {u"1234"_s, u"123|4|0|0"_s},
                 {u"1.2.3.4.5"_s, u"1|2|3|45"_s}};
    // The field is shown and made active so that focus moves and simulated typing reach it.
    platformtest::ShowActive(edit_);
    for (const auto& example : cases) {
        edit_.setText(u"0.0.0.0"_s);
        edit_.part(0).setFocus();
        // The first number is selected so the first digit typed replaces its 0.
        edit_.part(0).selectAll();
        platformtest::TypeText(example.typed);
        EXPECT_EQ(Parts(), example.parts) << example.typed.toStdString();
    }
}

// How the user puts the cursor into the field before typing an address.
enum class Entry { ClickLeftOfFirstNumber, ClickRightOfFirstNumber, Tab, SelectWithMouse };

TEST_F(IPAddressEditTest, AnAddressTypedAfterAnyWayInIsStoredAsTyped) {
    const struct {
        Entry entry;
        const char* label;
    } entries[] = {{Entry::ClickLeftOfFirstNumber, "click left of the first number"},
                   {Entry::ClickRightOfFirstNumber, "click right of the first number"},
                   {Entry::Tab, "Tab"},
                   {Entry::SelectWithMouse, "first number selected with the mouse"}};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* field = new platform::IPAddressEdit(&window);
    layout->addWidget(before);
    layout->addWidget(field);
    platformtest::ShowActive(window);
    // Each way in is tried over a zeroed address and over a blank one. An address typed whole must
    // come out exactly as typed, whatever the cursor position or selection was on entry.
    for (const QString& shown : {u"0.0.0.0"_s, QString()}) {
        for (const auto& entry : entries) {
            field->setText(shown);
            before->setFocus();
            QLineEdit& first = field->part(0);
            // The click points lie one pixel inside the left edge and two inside the right edge,
            // vertically centred.
            const QPoint leftEdge(1, first.height() / 2);
            const QPoint rightEdge(first.width() - 2, first.height() / 2);
            switch (entry.entry) {
            case Entry::ClickLeftOfFirstNumber:
                platformtest::ClickAt(first, leftEdge);
                break;
            case Entry::ClickRightOfFirstNumber:
                platformtest::ClickAt(first, rightEdge);
                break;
            case Entry::Tab:
                PressKey(*before, Qt::Key_Tab);
                break;
            case Entry::SelectWithMouse:
                platformtest::DragAcross(first, leftEdge, rightEdge);
                break;
            }
            ASSERT_TRUE(first.hasFocus()) << entry.label;
            platformtest::TypeText(u"192.168.1.20"_s);
            EXPECT_EQ(field->text(), u"192.168.1.20")
                << entry.label << " over \"" << shown.toStdString() << '"';
        }
    }
}

// A lone 0 is replaced by a digit typed on either side of it, so 7 gives 7, not 70 or 07. Typing 0
// beside a lone 0 leaves 0. A digit after "10" is kept, so a 0 typed at cursor 2 makes 100.
TEST_F(IPAddressEditTest, ADigitTypedBesideALoneZeroReplacesIt) {
    platformtest::ShowActive(edit_);
    edit_.setText(u"10.0.0.0"_s);
    const struct {
        int part;
        int cursor;
        QString typed;
        QString address;
    } cases[] = {{1, 0, u"7"_s, u"10.7.0.0"_s},
                 {1, 1, u"7"_s, u"10.7.0.0"_s},
                 {0, 2, u"0"_s, u"100.0.0.0"_s},
                 {3, 1, u"0"_s, u"10.0.0.0"_s},
                 {2, 0, u"25"_s, u"10.0.25.0"_s}};
    for (const auto& example : cases) {
        edit_.setText(u"10.0.0.0"_s);
        QLineEdit& part = edit_.part(example.part);
        part.setFocus();
        part.setCursorPosition(example.cursor);
        platformtest::TypeText(example.typed);
        EXPECT_EQ(edit_.text(), example.address)
            << example.part << " at " << example.cursor << ": " << example.typed.toStdString();
    }
}

// The third digit moves the focus to the next number, and leaving the first number clamps 300 to
// 255.
TEST_F(IPAddressEditTest, ANumberAbove255BecomesIt255WhenLeft) {
    platformtest::ShowActive(edit_);
    edit_.part(0).setFocus();
    platformtest::TypeText(u"300"_s);
    EXPECT_EQ(FocusedPart(), 1);
    EXPECT_EQ(edit_.part(0).text(), u"255");
    EXPECT_EQ(edit_.text(), u"255.0.0.0");
}

// Starting at the end of "11": Right crosses to the start of "22", then moves within it. Left at
// its start returns to the end of "11". The first Backspace deletes one 1. The second, at the
// start of the first number, has no earlier number to cross to and deletes nothing.
TEST_F(IPAddressEditTest, ArrowsAndBackspaceCrossTheEndsOfTheNumbers) {
    platformtest::ShowActive(edit_);
    edit_.setText(u"11.22.33.44"_s);
    const struct {
        int key;
        int part;     // focused afterwards
        int position; // of its cursor
    } presses[] = {{Qt::Key_Right, 1, 0},    {Qt::Key_Right, 1, 1}, {Qt::Key_Left, 1, 0},
                   {Qt::Key_Left, 0, 2},     {Qt::Key_Left, 0, 1},  {Qt::Key_Backspace, 0, 0},
                   {Qt::Key_Backspace, 0, 0}};
    edit_.part(0).setFocus();
    edit_.part(0).setCursorPosition(2);
    for (const auto& press : presses) {
        PressKey(*QApplication::focusWidget(), press.key);
        ASSERT_EQ(FocusedPart(), press.part);
        EXPECT_EQ(edit_.part(press.part).cursorPosition(), press.position);
    }
    EXPECT_EQ(edit_.text(), u"1.22.33.44");
}

TEST_F(IPAddressEditTest, TabEntersAtTheFirstNumberAndLeavesTheWholeField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* field = new platform::IPAddressEdit(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(field);
    layout->addWidget(after);
    platformtest::ShowActive(window);
    before->setFocus();
    // Tab enters at the first number. After a dot moves the focus on, one Tab leaves the whole
    // field instead of visiting the remaining numbers.
    PressKey(*before, Qt::Key_Tab);
    EXPECT_TRUE(field->part(0).hasFocus());
    platformtest::TypeText(u"1."_s);
    EXPECT_TRUE(field->part(1).hasFocus());
    PressKey(field->part(1), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
}

} // namespace
