// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Cp1251Codec.h"
#include "platform/widgets/PathEdit.h"
#include "platform/widgets/ScreenMetrics.h"
#include "support/TestFiles.h"
#include "xi/ModalDialogDriver.h"
#include "xi/XIComponents.h"
#include "xi/XIControls.h"
#include "xi/XIJvControls.h"
#include "xi/XIParser.h"
#include "xi/XISimpleSetupDialog.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The description is a resource of the editor library, which a static library must register.
static void RegisterSettingsResource() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this call stays at global scope and
    // the fixture reaches it through the helper; until it runs, ":/RT_RCDATA/ID_SETTINGS" cannot
    // be read.
    Q_INIT_RESOURCE(settings);
}

namespace {

// Finds the node by name in the form's interface tree; a node of another type makes the reference
// dynamic_cast throw std::bad_cast, which fails the test.
template <class T> T& NodeNamed(TfrmOptions& form, const QString& name) {
    return dynamic_cast<T&>(*form.xiPanel->Root()->FindNode(name));
}

class OptionsDialogResourceTest : public ::testing::Test {
protected:
    // Runs before each test, so the resource and the control registrations are in place before any
    // description is parsed or any dialog is opened.
    void SetUp() override {
        RegisterSettingsResource();
        RegisterStandardControls();
        RegisterExtendedControls();
    }

    // Holds the screen at 96 dots per inch on both axes for each test's lifetime, so sizes derived
    // from it do not depend on the machine.
    platform::ScreenDpiOverride screen_{96, 96};
};

TEST_F(OptionsDialogResourceTest, TheDescriptionIsStoredInWindows1251AsItsDeclarationSays) {
    const QByteArray bytes = testsupport::fileBytes(u":/RT_RCDATA/ID_SETTINGS"_s);
    // The header declares cp1251, the caption appears in its cp1251 bytes, and its UTF-8 bytes do
    // not: the file really is single-byte encoded.
    EXPECT_TRUE(bytes.startsWith(R"(<?xml version="1.0" encoding="cp1251"?>)"));
    EXPECT_TRUE(bytes.contains(platform::cp1251::encode(u"Компиляция и запуск")));
    EXPECT_FALSE(bytes.contains(u"Компиляция"_s.toUtf8()));
}

TEST_F(OptionsDialogResourceTest, ReadsIntoACheckBoxAndAGroupBoxWithTheToolSettings) {
    const auto root = ParseInterface(TxiSourceType::stResource, u"ID_SETTINGS"_s);
    // ASSERT stops here, so the lookup of Children()[1] below never goes past the end.
    ASSERT_EQ(root->Children().size(), 2u);

    const auto& box = dynamic_cast<const TxiCheckBoxNode&>(*root->Children()[0]);
    EXPECT_EQ(box.Name(), u"LoadLastFile");
    EXPECT_EQ(box.Caption(), u"Загружать последний файл при запуске программы");
    EXPECT_EQ(box.Default(), u"true");

    const auto& group = dynamic_cast<const TxiGroupBoxNode&>(*root->Children()[1]);
    EXPECT_EQ(group.Caption(), u"Компиляция и запуск");
    // The children come in this order: path edit, input, path edit. That is why the table uses
    // indices 0 and 2, and the input is checked at 1.
    ASSERT_EQ(group.Children().size(), 3u);

    const struct {
        std::size_t index;
        QString name;
        QString caption;
        int minWidth;
    } paths[] = {{0, u"CompilerPath"_s, u"Путь к txt2gam.exe"_s, 300},
                 {2, u"RunnerPath"_s, u"Путь к qspgui.exe"_s, 65}};
    for (const auto& path : paths) {
        const auto& edit = dynamic_cast<const TxiFilenameEditNode&>(*group.Children()[path.index]);
        EXPECT_EQ(edit.Name(), path.name);
        EXPECT_EQ(edit.Caption(), path.caption);
        EXPECT_EQ(edit.MinWidth(), path.minWidth);
        EXPECT_EQ(edit.LabelPos(), TxiLabelPos::lpTop);
        // Programs on Linux have no extension: every file is listed.
        EXPECT_EQ(edit.Filter(), u"Все файлы|*");
        EXPECT_TRUE(edit.MustExist());
        EXPECT_TRUE(edit.Default().isEmpty());
    }

    const auto& options = dynamic_cast<const TxiInputNode&>(*group.Children()[1]);
    EXPECT_EQ(options.Name(), u"CompilerOptions");
    EXPECT_EQ(options.Caption(), u"Параметры компилятора");
    EXPECT_EQ(options.Default(), u"-e -");
}

TEST_F(OptionsDialogResourceTest, TheSettingsCommandsDialogStoresEveryValueAndShowsThemAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The INI file lives in the temporary directory and goes when dir does. Both dialogs below
    // share this one storage.
    const IxiStoragePtr storage = TxiSetupStorage::CreateStorage(
        TxiStorageKind::skIniFile, dir.filePath(u"settings.ini"_s), u"Lorvane"_s);
    {
        const auto driver = xitest::WhenModalShown<TfrmOptions>([](TfrmOptions& form) {
            QCheckBox& box = *NodeNamed<TxiCheckBoxNode>(form, u"LoadLastFile"_s).Control();
            // Checked because of the description's "true" default; the click stores false.
            EXPECT_TRUE(box.isChecked());
            box.click();
            NodeNamed<TxiFilenameEditNode>(form, u"CompilerPath"_s)
                .Edit()
                ->setText(u"/opt/qsp/txt2gam.exe"_s);
            form.btnOK->click();
        });
        // True because the handler pressed OK.
        EXPECT_TRUE(XIOptionsDialog(u"Настройки"_s, TxiSourceType::stResource, u"ID_SETTINGS"_s,
                                    storage.get()));
    }
    // Each read passes a default that differs from the expected value. This proves all four keys
    // were written, including RunnerPath as an empty string and CompilerOptions as its description
    // default.
    EXPECT_FALSE(storage->ReadBool(u"LoadLastFile"_s, true));
    EXPECT_EQ(storage->ReadString(u"CompilerPath"_s, u"<none>"_s), u"/opt/qsp/txt2gam.exe");
    EXPECT_EQ(storage->ReadString(u"RunnerPath"_s, u"<none>"_s), QString());
    EXPECT_EQ(storage->ReadString(u"CompilerOptions"_s, u"<none>"_s), u"-e -");

    bool checked = true;
    QString compilerPath;
    const auto driver = xitest::WhenModalShown<TfrmOptions>([&](TfrmOptions& form) {
        checked = NodeNamed<TxiCheckBoxNode>(form, u"LoadLastFile"_s).Control()->isChecked();
        compilerPath = NodeNamed<TxiFilenameEditNode>(form, u"CompilerPath"_s).Edit()->text();
        // Rejecting makes XIOptionsDialog return false and stores nothing.
        form.reject();
    });
    EXPECT_FALSE(XIOptionsDialog(u"Настройки"_s, TxiSourceType::stResource, u"ID_SETTINGS"_s,
                                 storage.get()));
    // The dialog shows the stored values, not the description's defaults.
    EXPECT_FALSE(checked);
    EXPECT_EQ(compilerPath, u"/opt/qsp/txt2gam.exe");
}

} // namespace
