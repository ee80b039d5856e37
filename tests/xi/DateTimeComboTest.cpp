// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "XiTestNodes.h"
#include "support/TestNames.h"
#include "xi/XIJvControls.h"
#include "xi/XIJvEditControls.h"
#include "xi/XIStorage.h"

#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using platform::DateFormatKind;
using platform::DateTimeKind;

namespace {

// Date-time values count days, with the time of day as the fraction after the point; this is the
// count the node reads for the date default 20080415.
constexpr double april15th2008 = 39553;
// 14.5 hours out of 24 is about 0.6042 of a day, the fraction the node reads for the time default
// 143000.
constexpr double twoThirty = 14.5 / 24; // 14:30

class DateTimeComboNodeTest : public ::testing::Test {
protected:
    // Registers the extended controls first so the element names parse, then replaces any earlier
    // interface, lays it out at 400 x 300 and loads it; without a given storage an empty one is
    // read, so every node takes its default.
    void Build(const QString& elements, const IxiStoragePtr& stored = {}) {
        RegisterExtendedControls();
        interface_.emplace(elements);
        interface_->LayOut(400, 300);
        LoadTree(interface_->Root(), stored ? *stored : *TxiMemoryStorage::CreateStorage());
    }

    // The field under test is named "d" in the elements these tests build.
    TxiDateTimeComboNode& Node() { return interface_->Node<TxiDateTimeComboNode>(u"d"_s); }
    platform::DateTimeEdit& Edit() { return *Node().Edit(); }

    // What saving writes under "d", as its own date-time type.
    double Saved() {
        // Saving goes to a fresh memory storage, so only this tree's values are in it; the item is
        // found by its key and read as the date-time alternative of its value.
        TxiMemoryStorage saved;
        SaveTree(interface_->Root(), saved);
        const auto item = std::ranges::find(saved.Items(), u"d"_s, &TxiMemStorageItem::Key);
        return std::get<xi::DateTimeValue>(item->Value).days;
    }

    // Optional so that each Build constructs a new interface in place, replacing the one before.
    std::optional<xitest::TestInterface> interface_;
};

TEST_F(DateTimeComboNodeTest, WithOnlyANameItIsAnEmptyShortDateField) {
    Build(u"<datetimecombo name='d'/>"_s);
    EXPECT_EQ(Node().Kind(), DateTimeKind::Date);
    EXPECT_EQ(Node().DateFormat(), DateFormatKind::Short);
    EXPECT_EQ(Edit().kind(), DateTimeKind::Date);
    EXPECT_TRUE(Edit().calendarPopup());
    EXPECT_EQ(Edit().text(), u"not selected");
    // 0 is what an empty field saves; the text checked above is the null text shown for it.
    EXPECT_EQ(Saved(), 0);
}

// One set of attributes, with the kind and format the node and its control should end up with.
struct KindCase {
    QString attributes;
    DateTimeKind kind;
    DateFormatKind format;
};

class DateTimeKindTest : public DateTimeComboNodeTest,
                         public ::testing::WithParamInterface<KindCase> {};

TEST_P(DateTimeKindTest, ReachesTheControlWhenPlaced) {
    Build(u"<datetimecombo name='d' "_s + GetParam().attributes + u"/>"_s);
    EXPECT_EQ(Node().Kind(), GetParam().kind);
    EXPECT_EQ(Node().DateFormat(), GetParam().format);
    EXPECT_EQ(Edit().kind(), GetParam().kind);
    EXPECT_EQ(Edit().dateFormat(), GetParam().format);
    EXPECT_EQ(Edit().nullText(), u"not selected");
}

// Attribute values match only in lower case: "Time" and "Long" fall back to the date kind and the
// short format. A time field keeps the short format even when format='long' is given.
INSTANTIATE_TEST_SUITE_P(
    Attributes, DateTimeKindTest,
    ::testing::Values(KindCase{u"kind='time'"_s, DateTimeKind::Time, DateFormatKind::Short},
                      KindCase{u"kind='Time'"_s, DateTimeKind::Date, DateFormatKind::Short},
                      KindCase{u"format='long'"_s, DateTimeKind::Date, DateFormatKind::Long},
                      KindCase{u"format='Long'"_s, DateTimeKind::Date, DateFormatKind::Short},
                      KindCase{u"kind='time' format='long'"_s, DateTimeKind::Time,
                               DateFormatKind::Short}),
    testsupport::caseNameBy([](const KindCase& c) {
        // Names each case after the words of its attribute text.
        return testsupport::wordsOnly(c.attributes);
    }));

// One kind and default text, with the value the node should read from it.
struct DefaultCase {
    QString kind;
    QString text;
    std::optional<double> value; // nothing: "Invalid default date/time"
};

// Lets test output describe a case as its kind followed by the quoted default text.
void PrintTo(const DefaultCase& example, std::ostream* out) {
    *out << example.kind.toStdString() << " \"" << example.text.toStdString() << '"';
}

class DateTimeDefaultTest : public DateTimeComboNodeTest,
                            public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DateTimeDefaultTest, IsReadInTheFixedFormOfTheKind) {
    const QString element =
        u"<datetimecombo name='d' kind='%1' default='%2'/>"_s.arg(GetParam().kind, GetParam().text);
    // A default that cannot be read must stop the build with this message; reaching FAIL means it
    // was accepted.
    if (!GetParam().value) {
        try {
            Build(element);
            FAIL() << "the default was taken";
        } catch (const ExiParseError& error) {
            EXPECT_EQ(error.message(), u"Invalid default date/time");
        }
        return;
    }
    // The same value must appear in the node, in its control and in what is saved.
    Build(element);
    EXPECT_DOUBLE_EQ(Node().DefaultValue(), *GetParam().value);
    EXPECT_DOUBLE_EQ(Edit().value(), *GetParam().value);
    EXPECT_DOUBLE_EQ(Saved(), *GetParam().value);
}

// Dates are read only as eight digits YYYYMMDD and times only as six digits HHMMSS. Text in the
// other kind's form, in another layout, or a keyword in the wrong case reads as 0, like an empty
// field, and so does 18991230. Digits that name no real date or time (month 13, 30 February, year
// 0, hour 24, minute 60) or that contain letters are rejected.
INSTANTIATE_TEST_SUITE_P(Defaults, DateTimeDefaultTest,
                         ::testing::Values(DefaultCase{u"date"_s, u"20080415"_s, april15th2008},
                                           DefaultCase{u"date"_s, u"18991230"_s, 0},
                                           DefaultCase{u"date"_s, u"2008-04-15"_s, 0},
                                           DefaultCase{u"date"_s, u"Today"_s, 0},
                                           DefaultCase{u"date"_s, u"143000"_s, 0},
                                           DefaultCase{u"date"_s, u"20081304"_s, std::nullopt},
                                           DefaultCase{u"date"_s, u"2008ab15"_s, std::nullopt},
                                           DefaultCase{u"date"_s, u"20080230"_s, std::nullopt},
                                           DefaultCase{u"date"_s, u"00000101"_s, std::nullopt},
                                           DefaultCase{u"time"_s, u"143000"_s, twoThirty},
                                           DefaultCase{u"time"_s, u"000000"_s, 0},
                                           DefaultCase{u"time"_s, u"14:30"_s, 0},
                                           DefaultCase{u"time"_s, u"20080415"_s, 0},
                                           DefaultCase{u"time"_s, u"240000"_s, std::nullopt},
                                           DefaultCase{u"time"_s, u"126000"_s, std::nullopt},
                                           DefaultCase{u"time"_s, u"1430xx"_s, std::nullopt}),
                         testsupport::caseName);

TEST_F(DateTimeComboNodeTest, TheDefaultDateAndTimeAreShownAsSuch) {
    Build(u"<datetimecombo name='d' default='20080415'/>"
          u"<datetimecombo name='t' kind='time' default='143000'/>"
          u"<datetimecombo name='z' kind='time' default='000000'/>"_s);
    EXPECT_EQ(Edit().date(), QDate(2008, 4, 15));
    EXPECT_FALSE(Edit().showsNullText());
    const platform::DateTimeEdit& time = *interface_->Node<TxiDateTimeComboNode>(u"t"_s).Edit();
    EXPECT_EQ(time.time(), QTime(14, 30));
    EXPECT_FALSE(time.showsNullText());
    // A time of 000000 reads as 0, which the control shows as its null text, while 14:30 and the
    // date above show their values.
    EXPECT_EQ(interface_->Node<TxiDateTimeComboNode>(u"z"_s).Edit()->text(), u"not selected");
}

TEST_F(DateTimeComboNodeTest, TodayAndNowAreTheMomentTheDescriptionIsReadTimeIncluded) {
    // Both keywords are read in lower case and give the moment of reading, not midnight; each pass
    // rebuilds the interface.
    for (const QString& keyword : {u"today"_s, u"now"_s}) {
        const QDateTime before = QDateTime::currentDateTime();
        Build(u"<datetimecombo name='d' default='%1'/>"_s.arg(keyword));
        const QDateTime after = QDateTime::currentDateTime();
        const double value = Node().DefaultValue();
        // The value must lie between the clock readings taken before and after Build; the margin
        // of 1e-8 days, about 0.86 ms, absorbs rounding in the conversion.
        EXPECT_GE(value, platform::daysOf(before.date(), before.time()) - 1e-8);
        EXPECT_LE(value, platform::daysOf(after.date(), after.time()) + 1e-8);
        EXPECT_DOUBLE_EQ(Saved(), value);
    }
}

TEST_F(DateTimeComboNodeTest, AStoredValueWinsAndEditsAreSavedAndMarkTheInterface) {
    const IxiStoragePtr stored = TxiMemoryStorage::CreateStorage();
    // The stored value, 15 April 2008 at 14:30, must override the default of 1 January 2000.
    stored->WriteDateTime(u"d"_s, april15th2008 + twoThirty);
    Build(u"<datetimecombo name='d' default='20000101'/>"_s, stored);
    EXPECT_DOUBLE_EQ(Edit().value(), april15th2008 + twoThirty);
    // Cleared first, so the check below shows that the edit itself set the flag.
    interface_->Root().SetModified(false);
    Edit().setDate(QDate(2008, 4, 16));
    EXPECT_TRUE(interface_->Root().Modified());
    // Changing only the date keeps 14:30, so the saved value is exactly one day more, about
    // 39554.6042.
    EXPECT_DOUBLE_EQ(Saved(), april15th2008 + 1 + twoThirty);
}

// Only the caption can be read through the root, as "d:caption"; reading "d:kind" returns the
// default passed in, so the kind is not exposed.
TEST_F(DateTimeComboNodeTest, ItHasNoPropertiesButItsCaption) {
    Build(u"<datetimecombo name='d' caption='When'/>"_s);
    IxiStorage& storage = interface_->Root();
    EXPECT_EQ(storage.ReadString(u"d:caption"_s, QString()), u"When");
    EXPECT_EQ(storage.ReadString(u"d:kind"_s, u"<absent>"_s), u"<absent>");
}

TEST_F(DateTimeComboNodeTest, AMissingNameFailsTheReading) {
    // Without a name the node cannot be read, so Build throws.
    EXPECT_THROW(Build(u"<datetimecombo default='20080415'/>"_s), ExiParseError);
}

} // namespace
