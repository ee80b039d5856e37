// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalDialogDriver.h"
#include "XiTestNodes.h"
#include "platform/base/Cp1251Codec.h"
#include "platform/widgets/PathEdit.h"
#include "platform/widgets/ScreenMetrics.h"
#include "support/FileReplacements.h"
#include "support/SettingsFolder.h"
#include "support/TestFiles.h"
#include "support/TestNames.h"
#include "widgets/KeyPresses.h"
#include "xi/XIComponents.h"
#include "xi/XIJvControls.h"
#include "xi/XISimpleSetupDialog.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// The keys of the three valued nodes in settingsXml; the nameless groupbox writes no key of its
// own.
const std::set<QString> allThreeValues{u"LoadLastFile"_s, u"CompilerPath"_s, u"RunnerPath"_s};

// The editor's own description, as text.
const QString settingsXml =
    u"<?xml version='1.0' encoding='cp1251'?>"
    u"<root dpix='96' dpiy='96'>"
    u"<checkbox name='LoadLastFile' caption='Загружать последний файл при запуске программы' "
    u"default='true'/>"
    u"<groupbox caption='Компиляция и запуск'>"
    u"<filenameedit minwidth='300' name='CompilerPath' caption='Путь к txt2gam.exe' "
    u"filter='*.exe|*.exe' mustexist='true'/>"
    u"<filenameedit name='RunnerPath' caption='Путь к qspgui.exe' filter='*.exe|*.exe' "
    u"mustexist='true'/>"
    u"</groupbox></root>"_s;

// A memory storage that notes the keys written into it, and fails to write one key.
class WatchedStorage : public TxiMemoryStorage {
public:
    // OnAfterWrite records each key once its write has gone through, so a key whose WriteString
    // throws is never recorded in written.
    explicit WatchedStorage(QString failingKey = {}) : failingKey_(std::move(failingKey)) {
        OnAfterWrite = [this](TxiMemoryStorage&, const QString& key) { written.insert(key); };
    }

    // The throw comes before the base write, so the failing key is neither stored nor noted.
    void WriteString(const QString& key, const QString& value) override {
        if (key == failingKey_)
            throw platform::EFileError(u"cannot write "_s + key);
        TxiMemoryStorage::WriteString(key, value);
    }

    // Scans Items() for the key and returns a pointer to its stored value, or null when the key
    // was never written.
    const xi::StorageValue* Stored(const QString& key) const {
        for (const TxiMemStorageItem& item : Items()) {
            if (item.Key == key)
                return &item.Value;
        }
        return nullptr;
    }

    // Every key that reached OnAfterWrite, each held once.
    std::set<QString> written;

private:
    QString failingKey_;
};

// Every TfrmOptions alive in the application; tests expect it empty afterwards to show that the
// dialog destroyed its form on every path, exceptions included.
std::vector<TfrmOptions*> LivingForms() {
    std::vector<TfrmOptions*> forms;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* form = qobject_cast<TfrmOptions*>(widget))
            forms.push_back(form);
    }
    return forms;
}

// Finds the node by name in the form's parsed tree and views it as T.
template <class T> T& NodeNamed(TfrmOptions& form, const QString& name) {
    return NodeAs<T>(form.xiPanel->Root()->FindNode(name));
}

QLineEdit& PathField(TfrmOptions& form, const QString& name) {
    return *NodeNamed<TxiFilenameEditNode>(form, name).Edit();
}

QCheckBox& LoadLastFileBox(TfrmOptions& form) {
    return *NodeNamed<TxiCheckBoxNode>(form, u"LoadLastFile"_s).Control();
}

// Runs the dialog modally on settingsXml; as the tests below check, it returns true after OK and
// false after Cancel.
bool ShowSettings(IxiStorage* storage, QWidget* owner = nullptr) {
    return XIOptionsDialog(u"Настройки"_s, TxiSourceType::stRawXML, settingsXml, storage, owner);
}

class OptionsDialogTest : public ::testing::Test {
protected:
    ScopedScreen screen_{96, 96};
};

TEST_F(OptionsDialogTest, RefusesToRunWithoutAStorage) {
    try {
        ShowSettings(nullptr);
        // Reaching FAIL means the call returned without throwing.
        FAIL() << "the dialog ran without a storage";
    } catch (const ExiGeneralError& error) {
        EXPECT_EQ(error.message(), u"XIOptionsDialog: storage not defined!");
    }
    // No form is left behind when the storage check fails.
    EXPECT_TRUE(LivingForms().empty());
}

TEST_F(OptionsDialogTest, AnEmptyStoreShowsTheBoxCheckedAndEmptyPathsAndCancelWritesNothing) {
    WatchedStorage storage;
    bool checked = false;
    QString compiler = u"?"_s;
    QString runner = u"?"_s;
    // The driver reads the controls as the dialog opened them, then edits a field before
    // cancelling, so any save of that edit would show up in written.
    const auto driver = WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
        checked = LoadLastFileBox(form).isChecked();
        compiler = PathField(form, u"CompilerPath"_s).text();
        runner = PathField(form, u"RunnerPath"_s).text();
        PathField(form, u"RunnerPath"_s).setText(u"/edited/but/cancelled"_s);
        form.btnCancel->click();
    });
    EXPECT_FALSE(ShowSettings(&storage));
    // With an empty store the box takes its default='true' and both paths start empty.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(compiler.isEmpty());
    EXPECT_TRUE(runner.isEmpty());
    // Cancel writes none of the three keys, not even the edited one.
    EXPECT_TRUE(storage.written.empty());
    EXPECT_TRUE(LivingForms().empty());
}

TEST_F(OptionsDialogTest, OkWithoutEditingWritesAllThreeValues) {
    WatchedStorage storage;
    // OK with nothing edited still writes all three keys: the default true and two empty paths.
    const auto driver = WhenModalShown<TfrmOptions>([](TfrmOptions& form) { form.btnOK->click(); });
    EXPECT_TRUE(ShowSettings(&storage));
    EXPECT_EQ(storage.written, allThreeValues);
    EXPECT_EQ(*storage.Stored(u"LoadLastFile"_s), xi::StorageValue(true));
    EXPECT_EQ(*storage.Stored(u"CompilerPath"_s), xi::StorageValue(QString()));
    EXPECT_EQ(*storage.Stored(u"RunnerPath"_s), xi::StorageValue(QString()));
}

TEST_F(OptionsDialogTest, ReadsAndWritesEachValueOnce) {
    // CountingStorage counts calls per key; each of the three is read once as the form opens and
    // written once on OK.
    CountingStorage storage;
    const auto driver = WhenModalShown<TfrmOptions>([](TfrmOptions& form) { form.btnOK->click(); });
    EXPECT_TRUE(ShowSettings(&storage));
    const std::map<QString, int> once{
        {u"LoadLastFile"_s, 1}, {u"CompilerPath"_s, 1}, {u"RunnerPath"_s, 1}};
    EXPECT_EQ(storage.reads, once);
    EXPECT_EQ(storage.writes, once);
}

// A program killed while OK saves leaves either all old or all new values in the store file.
TEST_F(OptionsDialogTest, OkReplacesTheStoreFileOnceForAllThreeValues) {
    // A temporary settings folder, under which the registry-kind storage keeps its registry.reg
    // file.
    const testsupport::SettingsFolder folder;
    const IxiStoragePtr storage =
        TxiSetupStorage::CreateStorage(TxiStorageKind::skRegistry, u"Software"_s, u"Lorvane"_s);
    ASSERT_TRUE(QDir().mkpath(folder.lorvaneFolder()));
    // Counts the replacements of registry.reg; a single one for three changed values means they
    // were saved together.
    const testsupport::FileReplacements replacements(folder.lorvaneFolder() + u"/registry.reg"_s);
    const auto driver = WhenModalShown<TfrmOptions>([](TfrmOptions& form) {
        LoadLastFileBox(form).setChecked(false);
        PathField(form, u"RunnerPath"_s).setText(u"/usr/bin/qspgui"_s);
        form.btnOK->click();
    });
    EXPECT_TRUE(ShowSettings(storage.get()));
    EXPECT_EQ(replacements.count(), 1);
    EXPECT_FALSE(storage->ReadBool(u"LoadLastFile"_s, true));
    EXPECT_EQ(storage->ReadString(u"RunnerPath"_s, {}), u"/usr/bin/qspgui"_s);
}

TEST_F(OptionsDialogTest, OkStoresWhatTheUserChanged) {
    WatchedStorage storage;
    // The stored path must show in the field before OK, which proves the form loads its values
    // from the storage.
    storage.WriteString(u"CompilerPath"_s, u"/old/txt2gam"_s);
    const auto driver = WhenModalShown<TfrmOptions>([](TfrmOptions& form) {
        EXPECT_EQ(PathField(form, u"CompilerPath"_s).text(), u"/old/txt2gam");
        // Clicking toggles the box from its default checked state to unchecked, so false is
        // stored.
        LoadLastFileBox(form).click();
        PathField(form, u"CompilerPath"_s).setText(u"/usr/local/bin/txt2gam"_s);
        PathField(form, u"RunnerPath"_s).setText(u"/usr/local/bin/qspgui"_s);
        form.btnOK->click();
    });
    EXPECT_TRUE(ShowSettings(&storage));
    EXPECT_EQ(*storage.Stored(u"LoadLastFile"_s), xi::StorageValue(false));
    EXPECT_EQ(storage.ReadString(u"CompilerPath"_s, QString()), u"/usr/local/bin/txt2gam");
    EXPECT_EQ(storage.ReadString(u"RunnerPath"_s, QString()), u"/usr/local/bin/qspgui");
}

TEST_F(OptionsDialogTest, EnterConfirmsAndEscapeCancelsFromAnyField) {
    // Each key goes to the RunnerPath edit rather than a button: Return and Enter act as OK and
    // write all three keys, while Escape acts as Cancel and writes none.
    const struct {
        Qt::Key key;
        bool confirmed;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
    for (const auto& example : cases) {
        // A fresh storage and driver for each key, so writes from one case never count in the
        // next.
        WatchedStorage storage;
        const auto driver = WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
            QKeyEvent press(QEvent::KeyPress, example.key, Qt::NoModifier);
            QApplication::sendEvent(&PathField(form, u"RunnerPath"_s), &press);
        });
        EXPECT_EQ(ShowSettings(&storage), example.confirmed) << example.key;
        EXPECT_EQ(storage.written, example.confirmed ? allThreeValues : std::set<QString>())
            << example.key;
    }
}

TEST_F(OptionsDialogTest, TheFormHasTheCaptionAndCannotBeResizedOnceShown) {
    WatchedStorage storage;
    QString title;
    bool fixed = false;
    const auto driver = WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
        title = form.windowTitle();
        // Minimum, maximum and current size all equal means the form cannot be resized.
        fixed = form.minimumSize() == form.size() && form.maximumSize() == form.size();
        form.reject();
    });
    ShowSettings(&storage);
    EXPECT_EQ(title, u"Настройки");
    EXPECT_TRUE(fixed);
}

TEST_F(OptionsDialogTest, TheFormIsCentredOverItsOwner) {
    QWidget owner;
    owner.setGeometry(100, 80, 900, 700);
    owner.show();
    WatchedStorage storage;
    QPoint formCentre;
    const auto driver = WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
        formCentre = form.frameGeometry().center();
        form.reject();
    });
    ShowSettings(&storage, &owner);
    const QPoint ownerCentre = owner.frameGeometry().center();
    // Up to 2 pixels of rounding between the two centres is allowed.
    EXPECT_LE((formCentre - ownerCentre).manhattanLength(), 2)
        << formCentre.x() << "," << formCentre.y();
}

// Expected form size, panel geometry and button row geometry at one screen density.
struct DesignCase {
    double dpi;
    QSize client;
    QRect panel;
    QRect buttonRow;
};

class OptionsFormDesignTest : public ::testing::TestWithParam<DesignCase> {};

TEST_P(OptionsFormDesignTest, StartsAtTheDesignSizeScaledToTheScreen) {
    ScopedScreen screen(GetParam().dpi, GetParam().dpi);
    const TfrmOptions form;
    EXPECT_EQ(form.size(), GetParam().client);
    EXPECT_EQ(form.xiPanel->geometry(), GetParam().panel);
    EXPECT_EQ(form.Panel1->geometry(), GetParam().buttonRow);
    EXPECT_EQ(form.xiPanel->Caption(), u"XI Panel");
    EXPECT_TRUE(form.btnOK->isDefault());
    EXPECT_EQ(form.btnOK->text(), u"OK");
    EXPECT_EQ(form.btnCancel->text(), u"Cancel");
}

// At 144 dpi every 96 dpi size grows by 1.5, with halves rounded up here: width 182 becomes 273,
// panel height 116 becomes 174, row height 37 becomes 56, and the form height 153 becomes 230.
INSTANTIATE_TEST_SUITE_P(
    Screens, OptionsFormDesignTest,
    ::testing::Values(DesignCase{96, {182, 153}, {0, 0, 182, 116}, {0, 116, 182, 37}},
                      DesignCase{144, {273, 230}, {0, 0, 273, 174}, {0, 174, 273, 56}}),
    testsupport::caseNameBy([](const DesignCase& c) { return std::tuple(c.dpi, "dpi"); }));

TEST_F(OptionsDialogTest, TheFormGrowsToFitTheWideFieldAndTheButtonsFollowTheRightEdge) {
    WatchedStorage storage;
    QSize size;
    int fieldWidth = 0;
    QRect ok;
    QRect cancel;
    QRect panel;
    QRect buttonRow;
    const auto driver = WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
        size = form.size();
        fieldWidth = PathField(form, u"CompilerPath"_s).width();
        ok = form.btnOK->geometry().translated(form.Panel1->pos());
        cancel = form.btnCancel->geometry().translated(form.Panel1->pos());
        panel = form.xiPanel->geometry();
        buttonRow = form.Panel1->geometry();
        form.reject();
    });
    ShowSettings(&storage);
    // The minwidth='300' of CompilerPath is honoured.
    EXPECT_GE(fieldWidth, 300);
    // The field, the group box's margins and the panel's.
    EXPECT_GE(size.width(), 300 + 4 * HorzSpacing());
    // Taller than the 153 pixel design height, since the panel now holds the description's fields.
    EXPECT_GT(size.height(), 153);
    // Cancel ends 11 px from the right edge and OK 99 px from it, each 75 by 25 and 8 px below the
    // top of the 37 px row; e.g. a 400 px wide form puts Cancel at x 314 and OK at x 226.
    EXPECT_EQ(cancel, QRect(size.width() - 11 - 75, size.height() - 37 + 8, 75, 25));
    EXPECT_EQ(ok, QRect(size.width() - 99 - 75, size.height() - 37 + 8, 75, 25));
    // The panel fills all of the form above the button row.
    EXPECT_EQ(panel, QRect(0, 0, size.width(), size.height() - 37));
    EXPECT_EQ(buttonRow, QRect(0, size.height() - 37, size.width(), 37));
}

// What a dialog showed of itself and of the fields that had the focus one after the other.
struct ScrolledDialogView {
    // Whether the form's frame lay within the given screen.
    bool withinScreen = false;
    // Whether the button row lay inside the form below the panel and held both buttons.
    bool buttonsBelowTheInterface = false;
    // Number of line edits found on the panel's surface.
    int fields = 0;
    std::vector<int> fieldsOutOfView; // by their order in the dialog
};

// Records the form's layout, then tabs from the first field through all of them, checking at each
// step that focus is on the expected field and that the field is wholly inside the scroll area's
// viewport.
ScrolledDialogView TabThroughTheFields(TfrmOptions& form, const QRect& screen) {
    ScrolledDialogView view;
    view.withinScreen = screen.contains(form.frameGeometry());
    const QRect panel = form.xiPanel->geometry();
    const QRect buttons = form.Panel1->geometry();
    view.buttonsBelowTheInterface =
        form.rect().contains(buttons) && buttons.top() >= panel.bottom() &&
        buttons.contains(form.btnOK->geometry().translated(buttons.topLeft())) &&
        buttons.contains(form.btnCancel->geometry().translated(buttons.topLeft()));
    const QList<QLineEdit*> fields = form.xiPanel->Surface()->findChildren<QLineEdit*>();
    view.fields = int(fields.size());
    const QWidget& viewport = *form.xiPanel->findChild<QScrollArea*>()->viewport();
    // The window is activated and pending events processed so that setting the focus and pressing
    // Tab act on this form.
    form.activateWindow();
    QApplication::processEvents();
    fields.front()->setFocus();
    for (int index = 0; index < view.fields; ++index) {
        QWidget& focused = *QApplication::focusWidget();
        // The focused widget's rectangle in viewport coordinates; the field counts as out of view
        // unless all of it lies inside the viewport.
        const QRect shown(focused.mapTo(&viewport, QPoint(0, 0)), focused.size());
        // A wrong focus order also counts as out of view at that index.
        if (&focused != fields[index] || !viewport.rect().contains(shown))
            view.fieldsOutOfView.push_back(index);
        platformtest::PressKey(focused, Qt::Key_Tab);
    }
    return view;
}

TEST_F(OptionsDialogTest, ADescriptionTallerThanTheScreenScrollsAboveTheButtons) {
    const QRect screen(0, 0, 1280, 800);
    const platform::AvailableScreenOverride smallScreen(screen);
    QString edits;
    // Seventeen edits make a description taller than the 800 pixel screen, so the panel must
    // scroll while the buttons stay below it.
    for (int index = 1; index <= 17; ++index)
        edits += u"<edit name='e%1' caption='Field %1'/>"_s.arg(index);
    WatchedStorage storage;
    ScrolledDialogView view;
    const auto driver = WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
        view = TabThroughTheFields(form, screen);
        form.btnOK->click();
    });
    EXPECT_TRUE(XIOptionsDialog(u"Tall"_s, TxiSourceType::stRawXML,
                                u"<root>"_s + edits + u"</root>"_s, &storage));
    EXPECT_TRUE(view.withinScreen);
    EXPECT_TRUE(view.buttonsBelowTheInterface);
    EXPECT_EQ(view.fields, 17);
    // Every field was scrolled fully into view as it got the focus.
    EXPECT_EQ(view.fieldsOutOfView, std::vector<int>{});
    EXPECT_EQ(storage.written.size(), 17u);
}

TEST_F(OptionsDialogTest, ADialogNearlyAsTallAsTheScreenKeepsItsFrameOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const platform::AvailableScreenOverride smallScreen(screen);
    WatchedStorage storage;
    // A client area 2 pixels shorter than the screen: too tall once the frame is counted.
    const QString nearlyFull = u"<root><memo name='m' height='%1'/></root>"_s.arg(800 - 53 - 2);
    QRect frame;
    const auto driver = WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
        frame = form.frameGeometry();
        form.reject();
    });
    XIOptionsDialog(u"Nearly full"_s, TxiSourceType::stRawXML, nearlyFull, &storage);
    // The whole frame, not only the client area, must lie within the screen.
    EXPECT_TRUE(screen.contains(frame)) << frame.top() << ".." << frame.bottom();
}

TEST_F(OptionsDialogTest, ADescriptionBeyondAnyWindowSizeCannotBeShown) {
    WatchedStorage storage;
    // A minimum width of 20000000 pixels cannot be met, so the dialog throws
    // ExiCantResizeContainer, writes nothing and leaves no form.
    const QString tooWide = u"<root><filenameedit name='f' minwidth='20000000'/></root>"_s;
    try {
        XIOptionsDialog(u"Wide"_s, TxiSourceType::stRawXML, tooWide, &storage);
        FAIL() << "the dialog was shown";
    } catch (const ExiCantResizeContainer& error) {
        EXPECT_EQ(error.message(), u"Can't resize container!");
    }
    EXPECT_TRUE(LivingForms().empty());
    EXPECT_TRUE(storage.written.empty());
}

TEST_F(OptionsDialogTest, AnUnreadableDescriptionFailsBeforeTheFormIsShown) {
    WatchedStorage storage;
    // A checkbox without a name fails parsing with ExiParseError, and no form is left.
    EXPECT_THROW(XIOptionsDialog(u"Bad"_s, TxiSourceType::stRawXML,
                                 u"<root><checkbox caption='no name'/></root>"_s, &storage),
                 ExiParseError);
    EXPECT_TRUE(LivingForms().empty());
}

TEST_F(OptionsDialogTest, ASaveErrorLeavesAfterTheFormClosedWithTheEarlierValuesWritten) {
    // Writes follow document order, so LoadLastFile and CompilerPath are stored before RunnerPath
    // throws; the exception leaves the dialog only after its form is destroyed, and the earlier
    // values stay written.
    WatchedStorage storage(u"RunnerPath"_s);
    const auto driver = WhenModalShown<TfrmOptions>([](TfrmOptions& form) { form.btnOK->click(); });
    EXPECT_THROW(ShowSettings(&storage), platform::EFileError);
    EXPECT_TRUE(LivingForms().empty());
    EXPECT_NE(storage.Stored(u"LoadLastFile"_s), nullptr);
    EXPECT_EQ(*storage.Stored(u"CompilerPath"_s), xi::StorageValue(QString()));
    EXPECT_EQ(storage.written, (std::set<QString>{u"LoadLastFile"_s, u"CompilerPath"_s}));
}

TEST_F(OptionsDialogTest, ADescriptionFileInWindows1251IsReadAsItsDeclarationSays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"settings.xml"_s);
    // The description is written in Windows-1251 as its declaration states and then read through
    // stFile, so the Cyrillic captions must come back unchanged.
    testsupport::writeFile(path, platform::cp1251::encode(settingsXml));
    WatchedStorage storage;
    QString groupCaption;
    QString compilerCaption;
    const auto driver = WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
        const auto& compiler = NodeNamed<TxiFilenameEditNode>(form, u"CompilerPath"_s);
        // The group box is the parent of the CompilerPath node, and its title carries the group's
        // caption.
        groupCaption = dynamic_cast<TxiGroupBoxNode&>(*compiler.Parent()).Control()->title();
        compilerCaption = compiler.Label()->text();
        form.reject();
    });
    XIOptionsDialog(u"Настройки"_s, TxiSourceType::stFile, path, &storage);
    EXPECT_EQ(groupCaption, u"Компиляция и запуск");
    EXPECT_EQ(compilerCaption, u"Путь к txt2gam.exe");
}

} // namespace
