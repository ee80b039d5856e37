// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "XiTestNodes.h"
#include "platform/base/XmlDocument.h"
#include "support/ScopedVariable.h"
#include "support/TestNames.h"
#include "xi/XIConstruct.h"
#include "xi/XIEvents.h"
#include "xi/XIListControls.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// The text a text kind's control shows, whichever control it is.
QString TextOf(const TxiLabeledControlNode& node) {
    // A memo's control is a QPlainTextEdit; any other control is read as a QLineEdit, so this
    // helper fits only the text kinds listed in the value cases.
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(node.Control()))
        return memo->toPlainText();
    return qobject_cast<const QLineEdit*>(node.Control())->text();
}

// What the user's typing does to a text kind's control.
void Type(TxiLabeledControlNode& node, const QString& text) {
    // The text goes in through the control's own setter rather than through the node, so the node
    // must notice the change from the control itself for the Modified checks that follow to pass.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(node.Control()))
        memo->setPlainText(text);
    else
        qobject_cast<QLineEdit*>(node.Control())->setText(text);
}

// Every test here starts on a 96 by 96 dpi screen, the same scale the descriptions are written at,
// so sizes from the XML come out as the same number of pixels.
class TextInputsTest : public ::testing::Test {
protected:
    ScopedScreen screen_{96, 96};
};

// ---- Values -----------------------------------------------------------------------------------

struct ValueCase {
    // Names the case in test output, through PrintTo and testsupport::caseName.
    const char* label;
    QString element; // the one element, named "v"
    QString stored;  // under "v" before loading; empty: nothing stored
    QString shown;   // the control's text after loading
    QString typed;   // what the user then enters
    QString saved;   // what saving writes under "v"
};

// Lets gtest print a failing case by its label instead of dumping the whole struct.
void PrintTo(const ValueCase& value, std::ostream* out) {
    *out << value.label;
}

class TextValueTest : public TextInputsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(TextValueTest, LoadsEditsAndSavesThroughAStorage) {
    const ValueCase& value = GetParam();
    // The interface holds just the one element from the case, so node "v" is its only node.
    TestInterface ui(value.element);
    ui.LayOut(400, 300);
    auto& node = ui.Node<TxiLabeledControlNode>(u"v"_s);
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    // An empty stored text writes nothing, so loading must fall back to the element's default; the
    // "edit default" case shows "start" this way.
    if (!value.stored.isEmpty())
        storage->WriteString(u"v"_s, value.stored);
    LoadTree(ui.Root(), *storage);
    EXPECT_EQ(TextOf(node), value.shown);

    // Clearing the flag after loading means the two Modified checks below can only be satisfied by
    // the typing.
    ui.Root().SetModified(false);
    Type(node, value.typed);
    EXPECT_TRUE(node.Modified());
    EXPECT_TRUE(ui.Root().Modified());
    SaveTree(ui.Root(), *storage);
    // The "<absent>" fallback makes a save that wrote nothing fail with a readable value instead
    // of an empty one.
    EXPECT_EQ(storage->ReadString(u"v"_s, u"<absent>"_s), value.saved);
}

// In "maskedit refusing letters", mask '99' takes only digits: the default 'a1' loads as "1", and
// typing "x7y" keeps only the "7" that is then saved. The memo case checks that an empty line
// between "b" and "c" survives the round trip.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TextValueTest,
    ::testing::Values(ValueCase{"edit default", u"<edit name='v' default='start'/>"_s, QString(),
                                u"start"_s, u"changed"_s, u"changed"_s},
                      ValueCase{"edit stored", u"<edit name='v' default='start'/>"_s, u"kept"_s,
                                u"kept"_s, u"kept and more"_s, u"kept and more"_s},
                      ValueCase{"password edit", u"<edit name='v' password='true'/>"_s, u"secret"_s,
                                u"secret"_s, u"other secret"_s, u"other secret"_s},
                      // The mask puts its literal "-" between the digits, and the text keeps it.
                      ValueCase{"maskedit", u"<maskedit name='v' mask='999-999'/>"_s, u"123456"_s,
                                u"123-456"_s, u"654321"_s, u"654-321"_s},
                      ValueCase{"maskedit refusing letters",
                                u"<maskedit name='v' mask='99' default='a1'/>"_s, QString(), u"1"_s,
                                u"x7y"_s, u"7"_s},
                      ValueCase{"maskedit without mask", u"<maskedit name='v'/>"_s, u"free text"_s,
                                u"free text"_s, u"anything"_s, u"anything"_s},
                      ValueCase{"memo", u"<memo name='v' default='one'/>"_s, u"a\nb\n\nc"_s,
                                u"a\nb\n\nc"_s, u"x\ny"_s, u"x\ny"_s}),
    testsupport::caseName);

// The echo mode changes only the displayed text: text() keeps "abc" while displayText() shows one
// star per character, "***".
TEST_F(TextInputsTest, APasswordEditShowsStarsForItsRealText) {
    TestInterface ui(u"<edit name='p' password='true' default='abc'/>"_s);
    ui.LayOut(400, 300);
    auto& node = ui.Node<TxiInputNode>(u"p"_s);
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    LoadTree(ui.Root(), *storage);
    EXPECT_EQ(node.Edit()->text(), u"abc");
    EXPECT_EQ(node.Edit()->displayText(), u"***");
}

// A node's properties are read and written through the root as a storage under keys of the form
// "name:property".
TEST_F(TextInputsTest, APasswordRevealedThroughItsPropertyIsHiddenAgainByTheNextLayout) {
    TestInterface ui(u"<edit name='p' password='true'/><edit name='plain'/>"_s);
    ui.LayOut(400, 300);
    IxiStorage& storage = ui.Root();
    auto& node = ui.Node<TxiInputNode>(u"p"_s);
    EXPECT_TRUE(storage.ReadBool(u"p:password"_s, false));
    EXPECT_FALSE(storage.ReadBool(u"plain:password"_s, false));

    // Writing the property changes the control at once and reads back as false, but the node's own
    // Password setting stays true.
    storage.WriteString(u"p:password"_s, u"false"_s);
    EXPECT_EQ(node.Edit()->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(storage.ReadBool(u"p:password"_s, false));
    EXPECT_TRUE(node.Password());
    // Laying out again reapplies the node's own setting, so the control is masked once more.
    ui.LayOut(400, 300);
    EXPECT_EQ(node.Edit()->echoMode(), QLineEdit::Password);

    // Hiding a plain edit lasts, as its own setting says nothing to the next layout.
    storage.WriteString(u"plain:password"_s, u"true"_s);
    // The plain edit's node setting was never true, so the next layout has nothing to restore and
    // the written value stays.
    ui.LayOut(400, 300);
    EXPECT_EQ(ui.Node<TxiInputNode>(u"plain"_s).Edit()->echoMode(), QLineEdit::Password);
}

TEST_F(TextInputsTest, TheMaskPropertyHoldsUntilTheNextLayoutAndKeepsTheText) {
    TestInterface ui(u"<maskedit name='m' mask='999'/>"_s);
    ui.LayOut(400, 300);
    auto& node = ui.Node<TxiMaskedInputNode>(u"m"_s);
    // The text is set before the mask changes, so the check below shows how the existing digits
    // are refitted to the new mask.
    node.Edit()->setText(u"123"_s);
    IxiStorage& storage = ui.Root();
    EXPECT_EQ(storage.ReadString(u"m:mask"_s, QString()), u"999");

    // With mask "9-99" the digits of "123" are redistributed around the literal, giving "1-23".
    storage.WriteString(u"m:mask"_s, u"9-99"_s);
    EXPECT_EQ(node.Edit()->inputMask(), u"9-99");
    EXPECT_EQ(node.Edit()->text(), u"1-23");
    // The node keeps the mask from its element; only the control's mask changed.
    EXPECT_EQ(node.Mask(), u"999");

    // The layout puts back "999", and the same three digits come back as "123".
    ui.LayOut(400, 300);
    EXPECT_EQ(node.Edit()->inputMask(), u"999");
    EXPECT_EQ(node.Edit()->text(), u"123");
}

// Dropping the mask leaves the literal that the old mask inserted: "1234" under "99-99" stays
// "12-34".
TEST_F(TextInputsTest, TakingTheMaskAwayKeepsTheText) {
    TestInterface ui(u"<maskedit name='m' mask='99-99'/>"_s);
    ui.LayOut(400, 300);
    auto& node = ui.Node<TxiMaskedInputNode>(u"m"_s);
    node.Edit()->setText(u"1234"_s);
    static_cast<IxiStorage&>(ui.Root()).WriteString(u"m:mask"_s, QString());
    EXPECT_TRUE(node.Edit()->inputMask().isEmpty());
    EXPECT_EQ(node.Edit()->text(), u"12-34");
}

// A multi-line text goes through the persistent store, which writes line breaks escaped.
TEST_F(TextInputsTest, AMultiLineMemoSurvivesThePersistentStore) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const testsupport::ScopedVariable configHome("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    // The text mixes real line breaks with a literal backslash followed by "n", a tab, an empty
    // line and a trailing break, so the store's escaping has to keep an escaped break apart from a
    // real backslash.
    const QString text = u"first line\nsecond \\n with a backslash\n\n\tindented\n"_s;
    // Each call opens a new storage on the same section, so the save and the load below share no
    // storage object.
    const auto open = [] {
        return TxiSetupStorage::CreateStorage(TxiStorageKind::skRegistry, u"Software"_s,
                                              u"Lorvane"_s);
    };
    {
        // This first interface lives only inside the braces, so the second one has nothing to load
        // from except what the store kept.
        TestInterface ui(u"<memo name='notes'/>"_s);
        ui.LayOut(400, 300);
        ui.Node<TxiMemoNode>(u"notes"_s).Memo()->setPlainText(text);
        SaveTree(ui.Root(), *open());
    }
    TestInterface ui(u"<memo name='notes'/>"_s);
    ui.LayOut(400, 300);
    LoadTree(ui.Root(), *open());
    EXPECT_EQ(ui.Node<TxiMemoNode>(u"notes"_s).Memo()->toPlainText(), text);
}

// ---- Memo layout ------------------------------------------------------------------------------

TEST_F(TextInputsTest, AMemoIsItsHeightHighBelowItsLabelWhateverLabelPosSays) {
    // Each case must end with the label on top whatever labelpos says; only the middle case sets
    // its own height, the others get 60.
    const struct {
        QString element;
        int height;
    } cases[] = {
        {u"<memo name='m' caption='Notes'/>"_s, 60},
        {u"<memo name='m' caption='Notes' height='100' labelpos='left'/>"_s, 100},
        {u"<memo name='m' caption='Notes' labelpos='AROUND'/>"_s, 60},
    };
    for (const auto& example : cases) {
        TestInterface ui(example.element);
        ui.LayOut(400, 300);
        auto& node = ui.Node<TxiMemoNode>(u"m"_s);
        EXPECT_EQ(node.LabelPos(), TxiLabelPos::lpTop);
        const QLabel& label = *node.Label();
        EXPECT_EQ(label.text(), u"Notes");
        EXPECT_EQ(label.pos(), QPoint(0, 0));
        // The memo starts 2 pixels below the label and takes the full 400-pixel width; with a
        // 16-pixel label and the default height it would span y 18 to 78.
        EXPECT_EQ(EdgesOf(*node.Control()),
                  (TRect{0, label.height() + 2, 400, label.height() + 2 + example.height}))
            << example.element.toStdString();
        // The vertical scroll bar is always shown and the horizontal one never, in every case.
        EXPECT_EQ(node.Memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(node.Memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

// At 144 dpi against a design scale of 96, a height of 50 becomes 50 × 144 / 96 = 75.
TEST_F(TextInputsTest, AMemoHeightIsScaledToTheScreen) {
    ScopedScreen screen(144, 144);
    TestInterface ui(u"<memo name='m' height='50'/>"_s);
    // MemoHeight is already scaled right after construction, with no layout.
    EXPECT_EQ(ui.Node<TxiMemoNode>(u"m"_s).MemoHeight(), 75);
}

TEST_F(TextInputsTest, OnlyAStretchingLastMemoReachesTheAreaBottom) {
    for (const bool stretchLast : {false, true}) {
        TestInterface ui(u"<edit name='e'/><memo name='m'/>"_s);
        ui.Window().resize(400, 300);
        // The children are laid out directly with the flag, so the memo is the last child and the
        // one that may stretch.
        LayoutChildren(ui.Window(), TRect{0, 0, 400, 300}, ui.Root(), stretchLast, false);
        const QWidget& memo = *ui.Node<TxiMemoNode>(u"m"_s).Control();
        // When stretching, the memo's bottom reaches the area's bottom at 300; otherwise it keeps
        // its default height of 60.
        EXPECT_EQ(memo.y() + memo.height(), stretchLast ? 300 : memo.y() + 60);
    }
}

// The cursor at y 250 leaves 50 pixels of the 300-pixel area, while the memo needs 100, so Place
// must throw instead of placing it.
TEST_F(TextInputsTest, AMemoTallerThanTheRoomReportsTheMissingHeight) {
    TestInterface ui(u"<memo name='m' height='100'/>"_s);
    QPoint cursor(0, 250);
    try {
        ui.Node<TxiMemoNode>(u"m"_s).Place(ui.Window(), TRect{0, 0, 400, 300}, false, cursor);
        FAIL() << "the memo was placed";
    } catch (const ExiDoesntFit& error) {
        EXPECT_EQ(error.DeltaX(), 0);
        // The missing height is 250 + 100 − 300 = 50; the width fits, so DeltaX is 0.
        EXPECT_EQ(error.DeltaY(), 50);
    }
}

// ---- Button -----------------------------------------------------------------------------------

struct ButtonCase {
    const char* label;
    QString attributes;
    double dpi;
    int width; // -1: the caption's width + 2 * HorzSpacing
};

void PrintTo(const ButtonCase& button, std::ostream* out) {
    *out << button.label;
}

class ButtonWidthTest : public TextInputsTest, public ::testing::WithParamInterface<ButtonCase> {};

// The area spans x 20 to 420, which is 400 wide, and the cursor starts below the area's top to
// show the button is placed at the cursor's y.
TEST_P(ButtonWidthTest, IsItsCaptionWideWithinItsLimitsAndCentredInTheArea) {
    const ButtonCase& button = GetParam();
    ScopedScreen screen(button.dpi, button.dpi);
    TestInterface ui(u"<button "_s + button.attributes + u"/>"_s);
    auto& node = ui.Child<TxiButtonNode>(0);
    const TRect area{20, 10, 420, 300};
    QPoint cursor(60, 30);
    node.Place(ui.Window(), area, true, cursor);
    const QPushButton& control = *node.Control();
    // A negative width in the case means the expected width is measured from the caption at run
    // time.
    const int width =
        button.width >= 0
            ? button.width
            : MeasureText(ui.Window(), node.Caption(), 0, false).width() + 2 * HorzSpacing();
    EXPECT_EQ(control.width(), width);
    // The button is centred in the area, not at the cursor's x: a 65-pixel button lands at 20 +
    // (400 − 65) / 2 = 187.
    EXPECT_EQ(control.x(), 20 + (400 - width) / 2);
    EXPECT_EQ(control.y(), 30);
    EXPECT_EQ(control.height(), control.sizeHint().height());
    EXPECT_EQ(control.parentWidget(), &ui.Window());
    // The cursor's x is left alone and it moves down by exactly the button's height.
    EXPECT_EQ(cursor, QPoint(60, 30 + control.height()));
}

// A short caption gets the 65-pixel minimum, scaled at 144 dpi to 65 × 1.5 = 97.5, shown as 98. A
// long caption is cut by maxwidth, and when minwidth is above maxwidth the maximum wins, giving
// 90.
INSTANTIATE_TEST_SUITE_P(
    Captions, ButtonWidthTest,
    ::testing::Values(ButtonCase{"short caption", u"caption='OK'"_s, 96, 65},
                      ButtonCase{"short caption, scaled minimum", u"caption='OK'"_s, 144, 98},
                      ButtonCase{"no caption", QString(), 96, 65},
                      ButtonCase{"long caption", u"caption='Check the compiler settings now'"_s, 96,
                                 -1},
                      ButtonCase{"long caption, capped",
                                 u"caption='Check the compiler settings now' "
                                 u"maxwidth='120'"_s,
                                 96, 120},
                      ButtonCase{"own minimum", u"caption='OK' minwidth='150'"_s, 96, 150},
                      ButtonCase{"minimum above maximum",
                                 u"caption='OK' minwidth='150' maxwidth='90'"_s, 96, 90}),
    testsupport::caseName);

// The fit is checked where the cursor is, before centring: a 65-pixel button at x 350 reaches 415,
// 15 past the 400-pixel area, though centred it would fit.
TEST_F(TextInputsTest, AButtonIsCheckedAtTheCursorBeforeItIsCentred) {
    TestInterface ui(u"<button caption='OK'/>"_s);
    QPoint cursor(350, 0);
    try {
        ui.Child<TxiButtonNode>(0).Place(ui.Window(), TRect{0, 0, 400, 300}, false, cursor);
        FAIL() << "the button was placed";
    } catch (const ExiDoesntFit& error) {
        EXPECT_EQ(error.DeltaX(), 350 + 65 - 400);
        EXPECT_EQ(error.DeltaY(), 0);
    }
}

class ButtonClickTest : public TextInputsTest {
protected:
    // The handler's lambda captures this fixture, so it must leave the global event table before
    // the fixture is destroyed.
    void TearDown() override { UnregisterEventHandler(u"buttonProbe"_s); }

    // One entry per event call, holding the sender and the first two parameters.
    std::vector<std::map<QString, QString>> calls_;

    void ListenToProbe() {
        // Each parameter is read from the storage the event passes in; a missing one reads as an
        // empty text.
        RegisterEventHandler(u"buttonProbe"_s, [this](IxiRootNode*, const IxiStoragePtr& params) {
            calls_.push_back({{u"sender"_s, params->ReadString(u"sender"_s, QString())},
                              {u"param1"_s, params->ReadString(u"param1"_s, QString())},
                              {u"param2"_s, params->ReadString(u"param2"_s, QString())}});
        });
    }
};

TEST_F(ButtonClickTest, AClickFiresTheEventWithLiveValuesAndModifiesNothing) {
    ListenToProbe();
    // "@path" stands for the current value of the node named path, while "now" is passed as plain
    // text.
    TestInterface ui(u"<edit name='path' default='/usr/bin'/>"
                     u"<button name='check' caption='Check' onclick='buttonProbe(@path,now)'/>"_s);
    ui.LayOut(400, 300);
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    LoadTree(ui.Root(), *storage);
    ui.Root().SetModified(false);
    ui.Node<TxiInputNode>(u"path"_s).Edit()->setText(u"/opt/qsp"_s);
    // Typing set the modified flag again; clearing it a second time lets the checks below see only
    // what the click does.
    ui.Root().SetModified(false);

    ui.Node<TxiButtonNode>(u"check"_s).Control()->click();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0][u"sender"_s], u"check");
    // The parameter carries the text typed after loading, not the loaded default, so values are
    // read at click time.
    EXPECT_EQ(calls_[0][u"param1"_s], u"/opt/qsp");
    EXPECT_EQ(calls_[0][u"param2"_s], u"now");
    EXPECT_FALSE(ui.Root().Modified());
    EXPECT_FALSE(ui.Node<TxiButtonNode>(u"check"_s).Modified());
}

TEST_F(ButtonClickTest, ANamelessButtonWithoutOnClickDoesNothing) {
    TestInterface ui(u"<button caption='Nothing'/>"_s);
    auto& node = ui.Child<TxiButtonNode>(0);
    EXPECT_TRUE(node.Name().isEmpty());
    // With no onclick attribute there is no event to fire, and with no name the button has no key
    // of its own.
    EXPECT_EQ(node.OnClickEvent(), nullptr);
    node.Control()->click();
    EXPECT_FALSE(ui.Root().Modified());
}

TEST_F(ButtonClickTest, AnUnregisteredEventFailsWhenClicked) {
    TestInterface ui(u"<button caption='Go' onclick='nobodyListens()'/>"_s);
    try {
        // ButtonClick is called directly, so the error is thrown to the caller; the next test
        // shows the same error reported instead when it comes through the control.
        ui.Child<TxiButtonNode>(0).ButtonClick();
        FAIL() << "the click went unreported";
    } catch (const ExiEventError& error) {
        EXPECT_EQ(error.message(), u"nobodyListens event is not registered in event table");
    }
}

// A control's signal must not be unwound by an exception: the error of an event that the
// user's click or typing fires is reported, and the dialog goes on.
TEST_F(ButtonClickTest, ErrorsOfEventsTheUserFiresAreReported) {
    QStringList reported;
    // The previous reporter is kept so it can be put back once both actions have run.
    const TxiErrorReporter previous =
        SetControlErrorReporter([&reported](const QString& message) { reported += message; });
    TestInterface ui(u"<button caption='Go' onclick='nobodyListens()'/>"
                     u"<edit name='e' onmodify='nobodyListensEither()'/>"_s);

    // Neither this click nor the typing below throws; both errors go to the reporter, in the order
    // the actions happened.
    ui.Child<TxiButtonNode>(0).Control()->click();
    ui.Node<TxiInputNode>(u"e"_s).Edit()->setText(u"typed"_s);
    SetControlErrorReporter(previous);

    EXPECT_EQ(reported,
              QStringList({u"nobodyListens event is not registered in event table"_s,
                           u"nobodyListensEither event is not registered in event table"_s}));
    // A failing onmodify event does not undo the edit's modified flag.
    EXPECT_TRUE(ui.Node<TxiInputNode>(u"e"_s).Modified());
}

// Whatever a registered handler throws stops at the control: a standard library error is
// reported with its own text like a framework error.
TEST_F(ButtonClickTest, StandardErrorsOfEventHandlersAreReportedToo) {
    QStringList reported;
    const TxiErrorReporter previous =
        SetControlErrorReporter([&reported](const QString& message) { reported += message; });
    RegisterEventHandler(u"failsInTheLibrary"_s, [](IxiRootNode*, const IxiStoragePtr&) {
        // The exception's non-ASCII text must come through the conversion from what() unchanged to
        // match the reported message.
        throw std::out_of_range("индекс вне списка");
    });
    // The guard unregisters the handler and restores the reporter even if the click throws and
    // ends the test early.
    const auto restore = qScopeGuard([&previous] {
        UnregisterEventHandler(u"failsInTheLibrary"_s);
        SetControlErrorReporter(previous);
    });
    TestInterface ui(u"<button caption='Go' onclick='failsInTheLibrary()'/>"_s);

    ui.Child<TxiButtonNode>(0).Control()->click();

    EXPECT_EQ(reported, QStringList{u"индекс вне списка"_s});
}

// The caption is read and written as a property without any layout.
TEST_F(TextInputsTest, TheButtonCaptionIsAProperty) {
    TestInterface ui(u"<button name='b' caption='Old'/>"_s);
    IxiStorage& storage = ui.Root();
    EXPECT_EQ(storage.ReadString(u"b:caption"_s, QString()), u"Old");
    storage.WriteString(u"b:caption"_s, u"New"_s);
    EXPECT_EQ(ui.Node<TxiButtonNode>(u"b"_s).Control()->text(), u"New");
}

TEST_F(TextInputsTest, AButtonFollowsTheCheckBoxItBelongsTo) {
    TestInterface ui(u"<checkbox name='use' caption='Use'><button caption='Go'/>"
                     u"<edit name='e'/></checkbox>"_s);
    ui.LayOut(400, 300);
    auto& box = ui.Node<TxiCheckBoxNode>(u"use"_s);
    // The button has no name, so it is reached as the check box's first child.
    const QPushButton& button = *dynamic_cast<TxiButtonNode&>(*box.Children()[0]).Control();
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    // Loading from an empty storage leaves the check box unchecked, which disables the children it
    // holds.
    LoadTree(ui.Root(), *storage);
    EXPECT_FALSE(button.isEnabled());
    box.Control()->click();
    EXPECT_TRUE(button.isEnabled());
    // Clicking the box enables every child it holds, the edit as well as the button.
    EXPECT_TRUE(ui.Node<TxiInputNode>(u"e"_s).Edit()->isEnabled());
}

// ---- Reading ----------------------------------------------------------------------------------

struct BadElementCase {
    QString element;
    bool parseError; // ExiParseError, else the XML reader's conversion error
};

class TextInputsReadingTest : public TextInputsTest,
                              public ::testing::WithParamInterface<BadElementCase> {};

TEST_P(TextInputsReadingTest, FailsTheReading) {
    // The error is expected while building the interface, so the lambda does nothing after
    // construction.
    const auto read = [this] { TestInterface ui(GetParam().element); };
    if (GetParam().parseError)
        EXPECT_THROW(read(), ExiParseError);
    else
        EXPECT_THROW(read(), platform::EXmlError);
}

// Nameless edit, maskedit and memo and the onclick "(x)" are rejected by the parser; values that
// are not a boolean, an integer or one of the allowed label positions fail in the XML reader's
// conversion.
INSTANTIATE_TEST_SUITE_P(
    Elements, TextInputsReadingTest,
    ::testing::Values(BadElementCase{u"<edit caption='x'/>"_s, true},
                      BadElementCase{u"<maskedit/>"_s, true}, BadElementCase{u"<memo/>"_s, true},
                      BadElementCase{u"<edit name='e' password='sometimes'/>"_s, false},
                      BadElementCase{u"<memo name='m' height='tall'/>"_s, false},
                      BadElementCase{u"<memo name='m' labelpos='right'/>"_s, false},
                      BadElementCase{u"<button minwidth='wide'/>"_s, false},
                      BadElementCase{u"<button maxwidth='1.5'/>"_s, false},
                      BadElementCase{u"<button onclick='(x)'/>"_s, true}),
    testsupport::caseNameBy([](const BadElementCase& c) {
        // Each case's test name is made from the words of its element text.
        return testsupport::wordsOnly(c.element);
    }));

// ---- Registration -----------------------------------------------------------------------------

TEST(StandardControlsTest, EveryStandardElementNameMakesItsKind) {
    RegisterStandardControls();
    TxiRootControlNode parent;
    // An unknown name yields a null pointer, which fails every kind check, so a missing
    // registration shows as a failure instead of a crash.
    const auto make = [&parent](const char* name) {
        const TxiBaseControlNodeClass nodeClass = FindElementClass(QString::fromLatin1(name));
        return nodeClass ? nodeClass(&parent) : nullptr;
    };
    // The names are written in mixed case, so the lookup must ignore case for every one to be
    // found.
    const struct {
        const char* name;
        std::function<bool(TxiBaseControlNode*)> isKind;
    } kinds[] = {
        {"edit", [](auto* n) { return dynamic_cast<TxiInputNode*>(n) != nullptr; }},
        {"MaskEdit", [](auto* n) { return dynamic_cast<TxiMaskedInputNode*>(n) != nullptr; }},
        {"comboedit", [](auto* n) { return dynamic_cast<TxiComboEditNode*>(n) != nullptr; }},
        {"COMBOLIST", [](auto* n) { return dynamic_cast<TxiComboListNode*>(n) != nullptr; }},
        {"memo", [](auto* n) { return dynamic_cast<TxiMemoNode*>(n) != nullptr; }},
        {"groupbox", [](auto* n) { return dynamic_cast<TxiGroupBoxNode*>(n) != nullptr; }},
        {"group", [](auto* n) { return dynamic_cast<TxiControlGroupNode*>(n) != nullptr; }},
        {"columns", [](auto* n) { return dynamic_cast<TxiColumnsNode*>(n) != nullptr; }},
        {"checkbox", [](auto* n) { return dynamic_cast<TxiCheckBoxNode*>(n) != nullptr; }},
        {"RadioGroup", [](auto* n) { return dynamic_cast<TxiRadioGroupNode*>(n) != nullptr; }},
        {"gap", [](auto* n) { return dynamic_cast<TxiGapNode*>(n) != nullptr; }},
        {"text", [](auto* n) { return dynamic_cast<TxiStaticTextNode*>(n) != nullptr; }},
        {"button", [](auto* n) { return dynamic_cast<TxiButtonNode*>(n) != nullptr; }},
    };
    for (const auto& kind : kinds)
        EXPECT_TRUE(kind.isKind(make(kind.name).get())) << kind.name;
}

} // namespace
