// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "XiTestNodes.h"
#include "platform/base/Exception.h"
#include "platform/base/XmlDocument.h"
#include "support/TestNames.h"
#include "xi/XIJvControls.h"
#include "xi/XIJvEditControls.h"
#include "xi/XIStorage.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using platform::SpinButtonKind;
using platform::SpinValueType;

namespace {

// A description with spin edits, laid out and loaded from a memory storage.
class SpinEditNodeTest : public ::testing::Test {
protected:
    // Each call replaces any earlier interface through emplace, so one test can build several
    // descriptions in turn. With no storage given it loads from a fresh, empty memory storage, so
    // every control starts from its description's default.
    void Build(const QString& elements, const IxiStoragePtr& stored = {}) {
        RegisterExtendedControls();
        interface_.emplace(elements);
        interface_->LayOut(400, 300);
        LoadTree(interface_->Root(), stored ? *stored : *TxiMemoryStorage::CreateStorage());
    }

    // The default name "s" matches the spin edit in most descriptions below.
    TxiSpinEditNode& Node(const QString& name = u"s"_s) {
        return interface_->Node<TxiSpinEditNode>(name);
    }
    // This dereferences the node's control, so it is valid only after Build has laid the interface
    // out.
    platform::SpinEdit& Edit() { return *Node().Edit(); }
    IxiStorage& RootStorage() { return interface_->Root(); }

    // This is optional so that each test builds its interface only once it knows the description.
    std::optional<xitest::TestInterface> interface_;
};

// With no attributes, the test expects the node and the control to agree: integer type, diagonal
// buttons (shown as up/down arrows), a step of 1, no bounds and text "0".
TEST_F(SpinEditNodeTest, WithOnlyANameItIsAnUnlimitedIntegerFieldShowing0) {
    Build(u"<spinedit name='s'/>"_s);
    EXPECT_EQ(Node().ValueType(), SpinValueType::Integer);
    EXPECT_EQ(Node().ButtonKind(), SpinButtonKind::Diagonal);
    EXPECT_EQ(Edit().valueType(), SpinValueType::Integer);
    EXPECT_EQ(Edit().buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    EXPECT_EQ(Edit().increment(), 1);
    EXPECT_FALSE(Edit().isLimited());
    EXPECT_EQ(Edit().text(), u"0");
}

// These are the values the control must carry once it is placed. A min and max of 0 and 0 stand
// for a case with no bounds given.
struct AttributeCase {
    QString attributes;
    SpinValueType type;
    SpinButtonKind button;
    double min;
    double max;
    double increment;
};

// GoogleTest prints a failing case by its attribute text.
void PrintTo(const AttributeCase& example, std::ostream* out) {
    *out << example.attributes.toStdString();
}

class SpinEditAttributeTest : public SpinEditNodeTest,
                              public ::testing::WithParamInterface<AttributeCase> {};

// Each row adds its attributes to a bare spin edit and compares all five settings on the control
// itself.
TEST_P(SpinEditAttributeTest, ReachTheControlWhenPlaced) {
    Build(u"<spinedit name='s' "_s + GetParam().attributes + u"/>"_s);
    EXPECT_EQ(Edit().valueType(), GetParam().type);
    EXPECT_EQ(Edit().buttonKind(), GetParam().button);
    EXPECT_EQ(Edit().minValue(), GetParam().min);
    EXPECT_EQ(Edit().maxValue(), GetParam().max);
    EXPECT_EQ(Edit().increment(), GetParam().increment);
}

// These short aliases keep the rows of the table below narrow.
constexpr auto integer = SpinValueType::Integer;
constexpr auto diagonal = SpinButtonKind::Diagonal;

// The last row shows that bounds and step stay fractional on an integer field, and that "1e3"
// reads as 1000.
INSTANTIATE_TEST_SUITE_P(
    Attributes, SpinEditAttributeTest,
    ::testing::Values(AttributeCase{u"type='float'"_s, SpinValueType::Float, diagonal, 0, 0, 1},
                      AttributeCase{u"type='hex'"_s, SpinValueType::Hex, diagonal, 0, 0, 1},
                      // The type in any letter case, the button exactly.
                      AttributeCase{u"type='Float'"_s, SpinValueType::Float, diagonal, 0, 0, 1},
                      AttributeCase{u"button='classic'"_s, integer, SpinButtonKind::Classic, 0, 0,
                                    1},
                      AttributeCase{u"button='Classic'"_s, integer, diagonal, 0, 0, 1},
                      AttributeCase{u"minvalue='-2.5' maxvalue='1e3' increment='0.5'"_s, integer,
                                    diagonal, -2.5, 1000, 0.5}),
    testsupport::caseName);

// A stored value of nullopt means nothing is written, so the default applies. The value is both
// what the control shows and what it must save. The text is the C-locale rendering.
struct LoadCase {
    QString attributes;
    std::optional<double> stored;
    double value;
    QString text;
};

void PrintTo(const LoadCase& example, std::ostream* out) {
    *out << example.attributes.toStdString();
    if (example.stored)
        *out << " stored " << *example.stored;
}

class SpinEditLoadTest : public SpinEditNodeTest, public ::testing::WithParamInterface<LoadCase> {};

// The test checks one value three ways: the control's value, its text, and what SaveTree writes
// under the node's name.
TEST_P(SpinEditLoadTest, ShowsTheStoredValueOrTheDefaultAndSavesWhatItShows) {
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    // The value is written under the node name, the same key that SaveTree uses.
    if (GetParam().stored)
        storage->WriteFloat(u"s"_s, *GetParam().stored);
    Build(u"<spinedit name='s' "_s + GetParam().attributes + u"/>"_s, storage);
    // The C locale fixes the decimal point, so "2.25" does not depend on the machine's locale.
    Edit().setLocale(QLocale::c());
    EXPECT_EQ(Edit().value(), GetParam().value);
    EXPECT_EQ(Edit().text(), GetParam().text);
    const IxiStoragePtr saved = TxiMemoryStorage::CreateStorage();
    SaveTree(interface_->Root(), *saved);
    // The -999 fallback makes a missing key fail the comparison instead of passing by chance.
    EXPECT_EQ(saved->ReadFloat(u"s"_s, -999), GetParam().value);
}

// Worked cases: a stored 25 with bounds 1..10 shows 10, while 4 stays 4. A hex 255 shows "FF". A
// default of "abc" gives 0, while "--(7" gives 7. A stored 3 wins over the default -12.
INSTANTIATE_TEST_SUITE_P(
    Values, SpinEditLoadTest,
    ::testing::Values(LoadCase{u"minvalue='1' maxvalue='10'"_s, 25, 10, u"10"_s},
                      LoadCase{u"minvalue='1' maxvalue='10'"_s, 4, 4, u"4"_s},
                      LoadCase{u"type='hex'"_s, 255, 255, u"FF"_s},
                      LoadCase{u"type='float'"_s, 2.25, 2.25, u"2.25"_s},
                      LoadCase{u"default='-12'"_s, std::nullopt, -12, u"-12"_s},
                      LoadCase{u"default='abc'"_s, std::nullopt, 0, u"0"_s},
                      LoadCase{u"default='--(7'"_s, std::nullopt, 7, u"7"_s},
                      LoadCase{u"default='-12'"_s, 3, 3, u"3"_s}),
    testsupport::caseName);

// A description whose saved value loads as itself and is saved again unchanged, or that is
// refused for its "type" (no saved value).
struct ReloadCase {
    QString name;
    QString elements;
    // This is the value both saves must write under "s"; it is absent when Build must throw.
    std::optional<double> saved;
};

void PrintTo(const ReloadCase& example, std::ostream* out) {
    *out << example.name.toStdString();
}

class SpinEditReloadTest : public SpinEditNodeTest,
                           public ::testing::WithParamInterface<ReloadCase> {
protected:
    // Loads the description from the storage given and returns what it saves.
    IxiStoragePtr LoadAndSave(const IxiStoragePtr& stored) {
        // Build replaces the interface, so the second call reads the first save into a new tree.
        Build(GetParam().elements, stored);
        IxiStoragePtr saved = TxiMemoryStorage::CreateStorage();
        SaveTree(interface_->Root(), *saved);
        return saved;
    }
};

TEST_P(SpinEditReloadTest, SavesAValueThatSurvivesALoadAndASecondSave) {
    // Descriptions with no expected value must be refused while they are read.
    if (!GetParam().saved) {
        try {
            Build(GetParam().elements);
            // This line runs only when Build did not throw.
            FAIL() << "the description was taken";
        } catch (const platform::EXmlError& error) {
            // Only the start of the message is checked, so the rest of the error text may change.
            EXPECT_TRUE(error.message().startsWith(u"Attribute \"type\" of element <spinedit>"))
                << error.message().toStdString();
        }
        return;
    }
    // The first load takes the default, which is brought into range and made whole for integer
    // fields. The second load must give back the same number, so the saved value is a fixed point.
    const IxiStoragePtr first = LoadAndSave(TxiMemoryStorage::CreateStorage());
    EXPECT_EQ(first->ReadFloat(u"s"_s, -999), *GetParam().saved);
    EXPECT_EQ(LoadAndSave(first)->ReadFloat(u"s"_s, -999), *GetParam().saved);
}

// Worked cases: a max of 1.308 with default 5 gives 1. A min of -2.5 with default -9 gives -2.
// Rounding 1.6 up to 2 would pass the max of 1.7, so it saves 1. A float keeps 1.308. The type
// "real", and "float" followed by 53 replacement characters, are refused even after other
// controls.
INSTANTIATE_TEST_SUITE_P(
    Values, SpinEditReloadTest,
    ::testing::Values(
        ReloadCase{u"fractional max"_s, u"<spinedit name='s' maxvalue='1.308' default='5'/>"_s, 1},
        ReloadCase{u"fractional min"_s,
                   u"<spinedit name='s' minvalue='-2.5' maxvalue='10' default='-9'/>"_s, -2},
        ReloadCase{u"rounded beyond a fractional max"_s,
                   u"<spinedit name='s' maxvalue='1.7' default='1.6'/>"_s, 1},
        ReloadCase{u"hex within fractional bounds"_s,
                   u"<spinedit name='s' type='hex' minvalue='0.5' maxvalue='9.9' default='0'/>"_s,
                   1},
        // No whole number between the bounds: the nearest one to the value.
        ReloadCase{u"no whole number between the bounds"_s,
                   u"<spinedit name='s' minvalue='1.2' maxvalue='1.8' default='5'/>"_s, 2},
        ReloadCase{u"fractional bounds of a float"_s,
                   u"<spinedit name='s' type='float' maxvalue='1.308' default='5'/>"_s, 1.308},
        ReloadCase{u"unknown type"_s, u"<spinedit name='s' type='real'/>"_s, std::nullopt},
        // The fuzzer's find, its bytes outside UTF-8 as the harness reads them.
        ReloadCase{u"fuzzer's find"_s,
                   u"<datetimecombo name='d' default='19991231'/>"
                   u"<ipedit name='ip' default='301.1.1.1'/><hotkeyedit name='hk' default='-1'/>"
                   u"<colorcombo name='c' default='$00FF00'/><fontcombo name='f' default=''/>"
                   u"<spinedit name='sf' type='float"_s +
                       QString(53, QChar::ReplacementCharacter) +
                       u"' minvalue='-1e308' maxvalue='1.308' default='1e309'/>"_s,
                   std::nullopt}),
    testsupport::caseName);

// The group box puts the spin edit below the root, so the modified flag must travel up.
TEST_F(SpinEditNodeTest, EditingMarksTheInterfaceModifiedAndIsSaved) {
    Build(u"<groupbox><spinedit name='s'/></groupbox>"_s);
    // The load may already have set the flag, so it is cleared first; only setValue can set it
    // again.
    interface_->Root().SetModified(false);
    Edit().setValue(7);
    EXPECT_TRUE(Node().Modified());
    EXPECT_TRUE(interface_->Root().Modified());
    // Reading the root by node name gives the control's live value with no explicit save.
    EXPECT_EQ(RootStorage().ReadFloat(u"s"_s, 0), 7);
}

// The key is "name:setting". A written value of nullopt means the case only reads. The read field
// is the expected text.
struct PropertyCase {
    QString key;
    std::optional<QString> written;
    QString read;
};

// "-" marks a case with nothing written.
void PrintTo(const PropertyCase& example, std::ostream* out) {
    *out << example.key.toStdString() << " := " << example.written.value_or(u"-"_s).toStdString();
}

class SpinEditPropertyTest : public SpinEditNodeTest,
                             public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(SpinEditPropertyTest, ReadsAndChangesTheControlsSettings) {
    Build(u"<spinedit name='s' minvalue='1' maxvalue='10' increment='2'/>"_s);
    if (GetParam().written)
        RootStorage().WriteString(GetParam().key, *GetParam().written);
    // "<absent>" shows when a key yields no value. The caption case expects an empty string
    // instead.
    EXPECT_EQ(RootStorage().ReadString(GetParam().key, u"<absent>"_s), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Properties, SpinEditPropertyTest,
                         ::testing::Values(PropertyCase{u"s:type"_s, std::nullopt, u"integer"_s},
                                           PropertyCase{u"s:type"_s, u"hex"_s, u"hex"_s},
                                           PropertyCase{u"s:type"_s, u"float"_s, u"float"_s},
                                           PropertyCase{u"s:type"_s, u"Hex"_s, u"integer"_s},
                                           PropertyCase{u"s:minvalue"_s, std::nullopt, u"1"_s},
                                           PropertyCase{u"s:minvalue"_s, u"2.5"_s, u"2.5"_s},
                                           PropertyCase{u"s:maxvalue"_s, u"-1e3"_s, u"-1000"_s},
                                           PropertyCase{u"s:increment"_s, std::nullopt, u"2"_s},
                                           PropertyCase{u"s:increment"_s, u" 0.25 "_s, u"0.25"_s},
                                           PropertyCase{u"s:button"_s, std::nullopt, u"diagonal"_s},
                                           PropertyCase{u"s:button"_s, u"classic"_s, u"classic"_s},
                                           PropertyCase{u"s:button"_s, u"round"_s, u"diagonal"_s},
                                           PropertyCase{u"s:caption"_s, std::nullopt, QString()}));

// Writing 0 to both bounds makes the control unlimited, as a spin edit with no bounds is. The
// node's own MinValue and MaxValue keep the description's 1 and 10.
TEST_F(SpinEditNodeTest, PropertyWritesChangeTheControlOnly) {
    Build(u"<spinedit name='s' minvalue='1' maxvalue='10'/>"_s);
    RootStorage().WriteFloat(u"s:maxvalue"_s, 0);
    RootStorage().WriteFloat(u"s:minvalue"_s, 0);
    EXPECT_FALSE(Edit().isLimited());
    EXPECT_EQ(Node().MinValue(), 1);
    EXPECT_EQ(Node().MaxValue(), 10);
}

// Standard buttons give no value, so the caller's fallback comes back.
TEST_F(SpinEditNodeTest, TheStandardButtonsReadAsTheReadsDefault) {
    Build(u"<spinedit name='s'/>"_s);
    Edit().setButtonKind(SpinButtonKind::Standard);
    EXPECT_EQ(RootStorage().ReadString(u"s:button"_s, u"<absent>"_s), u"<absent>");
}

// A comma is not taken as a decimal point, and the text is refused with a conversion error.
TEST_F(SpinEditNodeTest, ANumberPropertyThatIsNoNumberFails) {
    Build(u"<spinedit name='s'/>"_s);
    try {
        RootStorage().WriteString(u"s:increment"_s, u"1,5"_s);
        FAIL() << "the text was taken";
    } catch (const platform::EConvertError& error) {
        EXPECT_EQ(error.message(), u"'1,5' is not a valid floating point value");
    }
}

// A spin edit without a name fails the parse. A bound or step that is no number fails as an XML
// error; each loop pass rebuilds from scratch.
TEST_F(SpinEditNodeTest, BadDescriptionsFailTheReading) {
    EXPECT_THROW(Build(u"<spinedit caption='x'/>"_s), ExiParseError);
    for (const QString& attribute : {u"minvalue"_s, u"maxvalue"_s, u"increment"_s})
        EXPECT_THROW(Build(u"<spinedit name='s' "_s + attribute + u"='ten'/>"_s),
                     platform::EXmlError);
}

} // namespace
