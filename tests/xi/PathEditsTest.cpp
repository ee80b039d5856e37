// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalDialogDriver.h"
#include "XiTestNodes.h"
#include "platform/base/XmlDocument.h"
#include "platform/widgets/PathEdit.h"
#include "platform/widgets/StandardFolders.h"
#include "support/TestNames.h"
#include "xi/XIConstruct.h"
#include "xi/XIJvControls.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::StandardFolder;

namespace {

// ---- Filters ----------------------------------------------------------------------------------

struct FilterCase {
    // Filter text as a description writes it: pairs of a label and semicolon-separated patterns,
    // joined by bars.
    QString filterText;
    // Expected Qt filters, each the label followed by its patterns in brackets.
    QStringList nameFilters;
};

class NameFilterTest : public ::testing::TestWithParam<FilterCase> {};

// The result must equal the expected list exactly, including its order.
TEST_P(NameFilterTest, TurnsBarSeparatedPairsIntoQtNameFilters) {
    EXPECT_EQ(platform::nameFiltersFromFilterText(GetParam().filterText), GetParam().nameFilters);
}

// "Games|*.qsp;*.gam|All|*.*" splits into two pairs, giving "Games (*.qsp *.gam)" and "All (*)".
// Spaces around patterns are trimmed. A pair with an empty pattern, as in "Anything|", gets "*". A
// lone trailing bar, text with no bar, and empty text add no filter.
INSTANTIATE_TEST_SUITE_P(
    FilterTexts, NameFilterTest,
    ::testing::Values(
        // "*.*" means every file where the texts come from; on Linux that is "*".
        FilterCase{u"All files (*.*)|*.*"_s, {u"All files (*.*) (*)"_s}},
        FilterCase{u"*.exe|*.exe"_s, {u"*.exe (*.exe)"_s}},
        FilterCase{u"Games|*.qsp;*.gam|All|*.*"_s, {u"Games (*.qsp *.gam)"_s, u"All (*)"_s}},
        FilterCase{u"Logs| *.txt ; *.log |"_s, {u"Logs (*.txt *.log)"_s}},
        FilterCase{u"Anything|"_s, {u"Anything (*)"_s}}, FilterCase{u"Unpaired"_s, {}},
        FilterCase{QString(), {}}),
    testsupport::caseNameBy(&FilterCase::filterText));

// ---- Standard folders and path macros -----------------------------------------------------

struct FolderCase {
    // The folder whose path is checked.
    StandardFolder folder;
    // Printed as the case name.
    const char* name;
    bool inHome; // a personal folder, else a shared one or none
    bool exists; // whether Linux has a counterpart
};

// Lets gtest show a failing case by the folder's name.
void PrintTo(const FolderCase& folder, std::ostream* out) {
    *out << folder.name;
}

class StandardFolderTest : public ::testing::TestWithParam<FolderCase> {};

// A folder with no counterpart must give an empty path. Any other folder must be absolute, free of
// a trailing slash unless it is "/", and lie below home exactly when it is personal.
TEST_P(StandardFolderTest, PersonalFoldersLieInHomeSharedOnesOutsideAndTheRestAreEmpty) {
    const FolderCase& folder = GetParam();
    const QString path = platform::standardFolderPath(folder.folder);
    if (!folder.exists) {
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
        return;
    }
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QDir::isAbsolutePath(path));
    EXPECT_TRUE(path == u"/" || !path.endsWith(u'/')) << path.toStdString();
    // The added slash keeps the home folder itself, and a sibling such as "/home/user2", from
    // counting as inside home.
    EXPECT_EQ(path.startsWith(QDir::homePath() + u'/'), folder.inHome) << path.toStdString();
}

// Six personal folders, two shared ones, and seven with no Linux counterpart: fifteen folders in
// all.
INSTANTIATE_TEST_SUITE_P(
    Folders, StandardFolderTest,
    ::testing::Values(FolderCase{StandardFolder::Personal, "Personal", true, true},
                      FolderCase{StandardFolder::MyPictures, "MyPictures", true, true},
                      FolderCase{StandardFolder::MyVideo, "MyVideo", true, true},
                      FolderCase{StandardFolder::MyMusic, "MyMusic", true, true},
                      FolderCase{StandardFolder::Desktop, "Desktop", true, true},
                      FolderCase{StandardFolder::AppData, "AppData", true, true},
                      FolderCase{StandardFolder::CommonAppData, "CommonAppData", false, true},
                      FolderCase{StandardFolder::ProgramFiles, "ProgramFiles", false, true},
                      FolderCase{StandardFolder::CommonDocuments, "CommonDocuments", false, false},
                      FolderCase{StandardFolder::CommonPictures, "CommonPictures", false, false},
                      FolderCase{StandardFolder::CommonVideo, "CommonVideo", false, false},
                      FolderCase{StandardFolder::CommonMusic, "CommonMusic", false, false},
                      FolderCase{StandardFolder::CommonDesktop, "CommonDesktop", false, false},
                      FolderCase{StandardFolder::System, "System", false, false},
                      FolderCase{StandardFolder::Windows, "Windows", false, false}),
    testsupport::caseName);

TEST(StandardFolderTest, TheUserDocumentsFolderIsTheXdgOne) {
    // Both sides pass through cleanPath so that a trailing slash or "." in the XDG answer cannot
    // make them differ.
    EXPECT_EQ(platform::standardFolderPath(StandardFolder::Personal),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}

// Overrides stack: the inner one hides the outer one while it lives, and each restores on
// destruction the value it found.
TEST(StandardFolderTest, OverridesNestAndRestoreWhatTheyFound) {
    const QString real = platform::standardFolderPath(StandardFolder::Desktop);
    {
        platform::StandardFolderOverride outer({{StandardFolder::Desktop, u"/outer"_s}});
        {
            platform::StandardFolderOverride inner({{StandardFolder::Desktop, u"/inner"_s}});
            EXPECT_EQ(platform::standardFolderPath(StandardFolder::Desktop), u"/inner");
        }
        EXPECT_EQ(platform::standardFolderPath(StandardFolder::Desktop), u"/outer");
    }
    EXPECT_EQ(platform::standardFolderPath(StandardFolder::Desktop), real);
}

struct MacroNameCase {
    // Macro name as written in a description, percent signs included.
    QString macro;
    // The folder the macro must stand for.
    StandardFolder folder;
};

class PathMacroNameTest : public ::testing::TestWithParam<MacroNameCase> {};

TEST_P(PathMacroNameTest, StandsForItsFolder) {
    // The override gives the folder a known path, so the expansion can be compared exactly even
    // for folders Linux lacks.
    platform::StandardFolderOverride folders({{GetParam().folder, u"/the/folder"_s}});
    EXPECT_EQ(ExpandPathMacros(GetParam().macro + u"/x"_s), u"/the/folder/x");
}

// Fifteen macros, one per folder of the folder table. Shared folders take a leading C, as
// %CDOCUMENTS% does for CommonDocuments.
INSTANTIATE_TEST_SUITE_P(
    Macros, PathMacroNameTest,
    ::testing::Values(MacroNameCase{u"%MYDOCUMENTS%"_s, StandardFolder::Personal},
                      MacroNameCase{u"%CDOCUMENTS%"_s, StandardFolder::CommonDocuments},
                      MacroNameCase{u"%MYPICTURES%"_s, StandardFolder::MyPictures},
                      MacroNameCase{u"%CPICTURES%"_s, StandardFolder::CommonPictures},
                      MacroNameCase{u"%MYVIDEO%"_s, StandardFolder::MyVideo},
                      MacroNameCase{u"%CVIDEO%"_s, StandardFolder::CommonVideo},
                      MacroNameCase{u"%MYMUSIC%"_s, StandardFolder::MyMusic},
                      MacroNameCase{u"%CMUSIC%"_s, StandardFolder::CommonMusic},
                      MacroNameCase{u"%DESKTOP%"_s, StandardFolder::Desktop},
                      MacroNameCase{u"%CDESKTOP%"_s, StandardFolder::CommonDesktop},
                      MacroNameCase{u"%SYSTEM%"_s, StandardFolder::System},
                      MacroNameCase{u"%WINDOWS%"_s, StandardFolder::Windows},
                      MacroNameCase{u"%PROGRAMS%"_s, StandardFolder::ProgramFiles},
                      MacroNameCase{u"%APPDATA%"_s, StandardFolder::AppData},
                      MacroNameCase{u"%CAPPDATA%"_s, StandardFolder::CommonAppData}),
    testsupport::caseNameBy(&MacroNameCase::macro));

struct ExpansionCase {
    // Text before expansion.
    QString text;
    // Expected text after every macro is replaced.
    QString expanded;
};

// CommonDesktop is overridden with an empty path, which stands for a folder the system lacks.
// Every other folder used here has a fixed path.
class PathMacroExpansionTest : public ::testing::TestWithParam<ExpansionCase> {
protected:
    // Desktop's path holds the name of a macro that comes before it in the table, AppData's
    // one that comes after it: only the later one is expanded again.
    platform::StandardFolderOverride folders_{{{StandardFolder::Personal, u"/home/u/Docs"_s},
                                               {StandardFolder::Desktop, u"/d/%MYDOCUMENTS%"_s},
                                               {StandardFolder::AppData, u"/a/%CAPPDATA%"_s},
                                               {StandardFolder::CommonAppData, u"/shared"_s},
                                               {StandardFolder::CommonDesktop, QString()},
                                               {StandardFolder::ProgramFiles, u"/opt"_s}}};
};

TEST_P(PathMacroExpansionTest, ReplacesMacrosInTableOrderIgnoringCase) {
    EXPECT_EQ(ExpandPathMacros(GetParam().text), GetParam().expanded);
}

// "%APPDATA%" first becomes "/a/%CAPPDATA%". %CAPPDATA% is then replaced by "/shared", giving
// "/a//shared", while %MYDOCUMENTS% left by %DESKTOP% survives. Every occurrence is replaced, as
// in "/opt/qsp//opt". Backslashes before any macro stay. In "%%MYDOCUMENTS%%" only the inner macro
// matches, leaving the outer percent signs.
INSTANTIATE_TEST_SUITE_P(
    Texts, PathMacroExpansionTest,
    ::testing::Values(ExpansionCase{u"%MYDOCUMENTS%/Projects"_s, u"/home/u/Docs/Projects"_s},
                      ExpansionCase{u"%mydocuments%/Projects"_s, u"/home/u/Docs/Projects"_s},
                      ExpansionCase{u"%MyDocuments%"_s, u"/home/u/Docs"_s},
                      // Windows descriptions separate the folders after a macro with "\\".
                      ExpansionCase{u"%MYDOCUMENTS%\\Projects\\Old"_s,
                                    u"/home/u/Docs/Projects/Old"_s},
                      ExpansionCase{u"a\\b;%PROGRAMS%\\qsp"_s, u"a\\b;/opt/qsp"_s},
                      ExpansionCase{u"%PROGRAMS%/qsp/%PROGRAMS%"_s, u"/opt/qsp//opt"_s},
                      // A folder this system lacks is removed; "%DESKTOP%" inside it is not
                      // matched, as the letter before "DESKTOP" is "C".
                      ExpansionCase{u"%CDESKTOP%/x"_s, u"/x"_s},
                      ExpansionCase{u"%DESKTOP%"_s, u"/d/%MYDOCUMENTS%"_s},
                      ExpansionCase{u"%APPDATA%"_s, u"/a//shared"_s},
                      ExpansionCase{u"%NOTAMACRO%/%MYDOCUMENTS"_s, u"%NOTAMACRO%/%MYDOCUMENTS"_s},
                      ExpansionCase{u"%%MYDOCUMENTS%%"_s, u"%/home/u/Docs%"_s},
                      ExpansionCase{QString(), QString()}),
    testsupport::caseNameBy(&ExpansionCase::text));

// ---- The file name edit -------------------------------------------------------------------

// What the dialog's Open (or Choose) button does.
void Accept(QFileDialog& dialog) {
    // QFileDialog declares accept() protected. Calling it through QDialog, where it is public and
    // virtual, still runs the file dialog's own checks, such as refusing a missing file.
    static_cast<QDialog&>(dialog).accept();
}

// Each test gets a temporary folder holding a subfolder "sub" and an empty file "game.exe", which
// the cases below refer to by path.
class FileNameEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir(u"sub"_s));
        // Opening the file for writing creates it empty; it closes when the QFile leaves scope.
        QFile file(path(u"game.exe"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Full path of a name inside the temporary folder.
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    // The edit under test, made new for each test.
    platform::FileNameEdit edit_;
};

// Only a name that is an existing folder gains a trailing slash. A file, a missing name, and an
// empty text come back as typed, and a slash already present is not doubled.
TEST_F(FileNameEditTest, FileNameEndsAnExistingFolderWithASlash) {
    const struct {
        QString text;
        QString fileName;
    } cases[] = {
        {path(u"sub"_s), path(u"sub/"_s)},
        {path(u"sub/"_s), path(u"sub/"_s)},
        {path(u"game.exe"_s), path(u"game.exe"_s)},
        {path(u"missing"_s), path(u"missing"_s)},
        {QString(), QString()},
    };
    for (const auto& example : cases) {
        edit_.setText(example.text);
        EXPECT_EQ(edit_.fileName(), example.fileName) << example.text.toStdString();
    }
}

TEST_F(FileNameEditTest, RefusesOnlyNamesNoLinuxPathCanHold) {
    // Backslashes, <, >, ", ?, * and | are all legal in Linux file names, so each name is taken
    // verbatim.
    for (const QString& name : {u"a\\b<c>d\"e?f*g|h"_s, u"/usr/bin/"_s, u"C:\\Games\\qsp.exe"_s}) {
        edit_.setFileName(name);
        EXPECT_EQ(edit_.text(), name);
    }
    // NUL is the one character no Linux path can hold.
    const QString withNul = u"bad"_s + QChar(u'\0') + u"name"_s;
    try {
        edit_.setFileName(withNul);
        FAIL() << "a name with a NUL character was taken";
    } catch (const platform::EFileError& error) {
        EXPECT_EQ(error.message(), u"Invalid file name - "_s + withNul);
    }
    // The refused name left the text at the last accepted one from the loop.
    EXPECT_EQ(edit_.text(), u"C:\\Games\\qsp.exe");
}

TEST_F(FileNameEditTest, TheDialogCarriesTheSettings) {
    edit_.setDialogTitle(u"Pick the compiler"_s);
    edit_.setFilter(u"Programs|*.exe;*.bin|All files (*.*)|*.*"_s);
    for (const bool mustExist : {false, true}) {
        edit_.setFileMustExist(mustExist);
        // A new dialog is made in each pass after setFileMustExist, so each one shows that pass's
        // setting.
        const auto dialog = edit_.createDialog();
        EXPECT_EQ(dialog->windowTitle(), u"Pick the compiler");
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // ExistingFile lets only existing files be chosen; AnyFile also takes a new name.
        EXPECT_EQ(dialog->fileMode(), mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // The filters are converted as in NameFilterTest, so "*.*" becomes "*".
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList{u"Programs (*.exe *.bin)"_s, u"All files (*.*) (*)"_s}));
        // The user sees the names as the description wrote them.
        const auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s);
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->itemText(0), u"Programs");
        EXPECT_EQ(types->itemText(1), u"All files (*.*)");
    }
}

// A dialog without sizing is fixed, with equal minimum and maximum size and no size grip. A sizing
// one has a grip.
TEST_F(FileNameEditTest, OnlyASizingDialogCanBeResized) {
    for (const bool sizing : {false, true}) {
        edit_.setEnableSizing(sizing);
        const auto dialog = edit_.createDialog();
        EXPECT_EQ(dialog->minimumSize() == dialog->maximumSize(), !sizing);
        EXPECT_EQ(dialog->isSizeGripEnabled(), sizing);
    }
}

// The start folder is chosen in order: the folder of the text's file when it exists, with that
// file preselected; else the initial folder; else home. The missing "/no/such/folder" falls back
// to "sub".
TEST_F(FileNameEditTest, StartsInTheFolderOfTheTextElseInTheInitialFolderElseAtHome) {
    edit_.setInitialDir(path(u"sub"_s));
    const struct {
        QString text;
        QString folder;
        QString selected; // the file the dialog offers, empty for none
    } cases[] = {
        {QString(), path(u"sub"_s), QString()},
        {path(u"game.exe"_s), dir_.path(), path(u"game.exe"_s)},
        {u"/no/such/folder/x.exe"_s, path(u"sub"_s), QString()},
    };
    for (const auto& example : cases) {
        edit_.setText(example.text);
        const auto dialog = edit_.createDialog();
        EXPECT_EQ(dialog->directory().absolutePath(), example.folder) << example.text.toStdString();
        if (!example.selected.isEmpty()) {
            EXPECT_EQ(dialog->selectedFiles(), QStringList{example.selected});
        }
    }
    // With neither a text nor an initial folder the dialog opens at home.
    edit_.setInitialDir(QString());
    edit_.clear();
    EXPECT_EQ(edit_.createDialog()->directory().absolutePath(), QDir::homePath());
}

// A missing folder is climbed up to its nearest existing ancestor. "sub/gone/deeper" gives "sub",
// "gone" gives the temporary folder, and "/no/such/folder" gives "/". The initial folder is tried
// before the text's.
TEST_F(FileNameEditTest, AMissingStartFolderGivesItsNearestExistingAncestorElseHome) {
    const struct {
        QString initialDir;
        QString text;
        QString folder;
    } cases[] = {
        {path(u"sub/gone/deeper"_s), QString(), path(u"sub"_s)},
        {path(u"gone"_s), u"/no/such/folder/x.exe"_s, dir_.path()},
        {QString(), path(u"gone/x.exe"_s), dir_.path()},
        {u"/no/such/folder"_s, QString(), u"/"_s},
        // A relative folder's ancestors end in the process's current folder.
        {u"no-such-relative-folder/x"_s, QString(), QDir::homePath()},
    };
    for (const auto& example : cases) {
        edit_.setInitialDir(example.initialDir);
        edit_.setText(example.text);
        EXPECT_EQ(edit_.createDialog()->directory().absolutePath(), example.folder)
            << example.initialDir.toStdString() << " / " << example.text.toStdString();
    }
}

TEST_F(FileNameEditTest, BrowsingPutsTheChosenFileIntoTheText) {
    int changes = 0;
    // Counts textChanged signals, to show that a chosen file is written to the text only once.
    QObject::connect(&edit_, &QLineEdit::textChanged, [&changes] { ++changes; });
    // The driver lives until the test ends. Its callback selects game.exe in the dialog that
    // browse() shows and accepts it.
    const auto driver = xitest::WhenModalShown<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(path(u"game.exe"_s));
        Accept(dialog);
    });
    edit_.browse();
    EXPECT_EQ(edit_.text(), path(u"game.exe"_s));
    // A single change shows the chosen name was set once, not cleared and then set.
    EXPECT_EQ(changes, 1);
}

// A rejected dialog must leave the text as it was.
TEST_F(FileNameEditTest, ACancelledDialogLeavesTheTextAlone) {
    edit_.setText(u"keep"_s);
    const auto driver =
        xitest::WhenModalShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    edit_.browse();
    EXPECT_EQ(edit_.text(), u"keep");
}

// Both passes pick new.exe, which does not exist. Without mustExist the dialog closes and the name
// becomes the text. With it, the dialog refuses the name and stays open, and the text stays empty.
TEST_F(FileNameEditTest, OnlyWithoutMustExistDoesTheDialogTakeANewName) {
    for (const bool mustExist : {false, true}) {
        edit_.clear();
        edit_.setFileMustExist(mustExist);
        bool stayedOpen = false;
        const auto driver = xitest::WhenModalShown<QFileDialog>([&](QFileDialog& dialog) {
            dialog.selectFile(path(u"new.exe"_s));
            // A dialog that insists on an existing file says so in a message box.
            const auto boxDriver =
                mustExist
                    ? xitest::WhenModalShown<QMessageBox>([](QMessageBox& box) { box.accept(); })
                    : nullptr;
            // When a file must exist, this raises the message box that the nested driver accepts.
            Accept(dialog);
            stayedOpen = dialog.isVisible();
            // A dialog still visible refused the name. Rejecting it ends browse(), which would
            // otherwise keep waiting on the open dialog.
            if (stayedOpen)
                dialog.reject();
        });
        edit_.browse();
        EXPECT_EQ(stayedOpen, mustExist);
        EXPECT_EQ(edit_.text(), mustExist ? QString() : path(u"new.exe"_s));
    }
}

// Both ways in, the browse action and Alt+Down in the edit, must open the dialog. Each scoped
// driver answers one opening, so two openings are counted.
TEST_F(FileNameEditTest, TheButtonAndAltDownOpenTheDialog) {
    int opened = 0;
    const auto closeIt = [&opened](QFileDialog& dialog) {
        ++opened;
        dialog.reject();
    };
    {
        const auto driver = xitest::WhenModalShown<QFileDialog>(closeIt);
        edit_.browseAction()->trigger();
    }
    {
        const auto driver = xitest::WhenModalShown<QFileDialog>(closeIt);
        QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
        QApplication::sendEvent(&edit_, &altDown);
    }
    EXPECT_EQ(opened, 2);
}

// ---- The directory edit -------------------------------------------------------------------

class DirectoryEditTest : public FileNameEditTest {
protected:
    // Folder edit tested next to the file edit and temporary folder it inherits.
    platform::DirectoryEdit folderEdit_;
};

// The dialog asks for folders only. Its new-folder button is present in both passes but enabled
// only when creating is allowed.
TEST_F(DirectoryEditTest, OffersANewFolderOnlyWhenCreatingIsAllowed) {
    folderEdit_.setDialogText(u"Where are the games?"_s);
    for (const bool allowCreate : {true, false}) {
        folderEdit_.setAllowCreate(allowCreate);
        const auto dialog = folderEdit_.createDialog();
        EXPECT_EQ(dialog->windowTitle(), u"Where are the games?");
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        const auto* newFolder = dialog->findChild<QToolButton*>(u"newFolderButton"_s);
        ASSERT_NE(newFolder, nullptr);
        EXPECT_EQ(newFolder->isEnabled(), allowCreate);
    }
}

// Without a text the dialog starts at the initial folder. A text naming an existing folder takes
// precedence.
TEST_F(DirectoryEditTest, StartsAtTheFolderInTheTextElseAtTheInitialFolder) {
    folderEdit_.setInitialDir(path(u"sub"_s));
    EXPECT_EQ(folderEdit_.createDialog()->directory().absolutePath(), path(u"sub"_s));
    folderEdit_.setText(dir_.path());
    EXPECT_EQ(folderEdit_.createDialog()->directory().absolutePath(), dir_.path());
}

// "sub/gone" is missing, so the dialog starts at "sub".
TEST_F(DirectoryEditTest, AMissingFolderInTheTextStartsAtItsNearestExistingAncestor) {
    folderEdit_.setText(path(u"sub/gone"_s));
    EXPECT_EQ(folderEdit_.createDialog()->directory().absolutePath(), path(u"sub"_s));
}

// Choosing "sub" sets the text and also makes "sub" the initial folder, where the next browse
// would start.
TEST_F(DirectoryEditTest, TheChosenFolderBecomesTheTextAndTheInitialFolder) {
    const auto driver = xitest::WhenModalShown<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(path(u"sub"_s));
        Accept(dialog);
    });
    folderEdit_.browse();
    EXPECT_EQ(folderEdit_.text(), path(u"sub"_s));
    EXPECT_EQ(folderEdit_.initialDir(), path(u"sub"_s));
}

// ---- The two element kinds ------------------------------------------------------------------

// A description read and laid out in a window of its own, as the panel would.
class PathNodeTest : public ::testing::Test {
protected:
    // Both control sets are registered so that the parser knows filenameedit and directoryedit.
    // The host's width of 500 sets where the fields end.
    void SetUp() override {
        RegisterStandardControls();
        RegisterExtendedControls();
        host_.resize(500, 400);
    }

    // Wraps the elements in a root, parses them, then lays them out in the host, so each node has
    // its control and label to inspect.
    void Build(const QString& elements) {
        root_ = ParseInterface(TxiSourceType::stRawXML, u"<root>"_s + elements + u"</root>"_s);
        LayoutChildren(host_, TRect{}, *root_, false, false);
    }

    // Looks a node up by name and casts it to the expected class. The EXPECT names the lookup that
    // failed.
    template <class T> T& Node(const QString& name) {
        auto* node = dynamic_cast<T*>(root_->FindNode(name));
        EXPECT_NE(node, nullptr) << name.toStdString();
        return *node;
    }

    QWidget host_;
    std::unique_ptr<TxiRootControlNode> root_;
    // Fixed paths make %MYDOCUMENTS% expand to /home/u/Docs and %PROGRAMS% to /opt in every test
    // of this fixture.
    platform::StandardFolderOverride folders_{
        {{StandardFolder::Personal, u"/home/u/Docs"_s}, {StandardFolder::ProgramFiles, u"/opt"_s}}};
};

// An element with only a name gets a filter for all files, the title "Browsing", and neither
// must-exist nor sizing. The dialog shows the same.
TEST_F(PathNodeTest, AFileNameEditWithoutSettingsBrowsesAllFilesUnderBrowsing) {
    Build(u"<filenameedit name='f'/>"_s);
    auto& node = Node<TxiFilenameEditNode>(u"f"_s);
    EXPECT_EQ(node.Filter(), u"All files (*.*)|*.*");
    EXPECT_EQ(node.Title(), u"Browsing");
    EXPECT_FALSE(node.MustExist());
    EXPECT_FALSE(node.Sizing());
    const auto dialog = node.Edit()->createDialog();
    EXPECT_EQ(dialog->windowTitle(), u"Browsing");
    EXPECT_EQ(dialog->findChild<QComboBox*>(u"fileTypeCombo"_s)->currentText(), u"All files (*.*)");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
}

// "TRUE" and "1" both count as true, and "no" as false. The lower-case %mydocuments% is expanded
// before the folder reaches the control, giving "/home/u/Docs/Projects".
TEST_F(PathNodeTest, PlacingHandsTheAttributesToTheControl) {
    Build(u"<filenameedit name='f' filter='Games|*.gam' title='Game' mustexist='TRUE' "
          u"sizing='1' initialdir='%mydocuments%/Projects'/>"
          u"<directoryedit name='d' title='Folder?' allowcreate='no' initialdir='%PROGRAMS%'/>"_s);
    const platform::FileNameEdit& file = *Node<TxiFilenameEditNode>(u"f"_s).Edit();
    EXPECT_EQ(file.filter(), u"Games|*.gam");
    EXPECT_EQ(file.dialogTitle(), u"Game");
    EXPECT_TRUE(file.fileMustExist());
    EXPECT_TRUE(file.enableSizing());
    EXPECT_EQ(file.initialDir(), u"/home/u/Docs/Projects");
    const platform::DirectoryEdit& folder = *Node<TxiDirectoryEditNode>(u"d"_s).Edit();
    EXPECT_EQ(folder.dialogText(), u"Folder?");
    EXPECT_FALSE(folder.allowCreate());
    EXPECT_EQ(folder.initialDir(), u"/opt");
}

// The backslashes after the macro must become slashes. Only then does the real folder
// Projects/2008 inside the temporary documents folder exist for both dialogs to start in. This
// override hides the fixture's Personal path for this test.
TEST_F(PathNodeTest, AnInitialFolderWrittenTheWindowsWayStartsTheDialogsThere) {
    const QTemporaryDir documents;
    ASSERT_TRUE(QDir(documents.path()).mkpath(u"Projects/2008"_s));
    const platform::StandardFolderOverride folders({{StandardFolder::Personal, documents.path()}});
    Build(u"<filenameedit name='f' initialdir='%MYDOCUMENTS%\\Projects\\2008'/>"
          u"<directoryedit name='d' initialdir='%mydocuments%\\Projects\\2008'/>"_s);
    const QString projects = documents.filePath(u"Projects/2008"_s);
    EXPECT_EQ(Node<TxiFilenameEditNode>(u"f"_s).Edit()->createDialog()->directory().absolutePath(),
              projects);
    EXPECT_EQ(Node<TxiDirectoryEditNode>(u"d"_s).Edit()->createDialog()->directory().absolutePath(),
              projects);
}

// allowcreate defaults to true, and a directory edit without a title has an empty one.
TEST_F(PathNodeTest, ADirectoryEditOffersCreatingByDefaultAndHasNoTitle) {
    Build(u"<directoryedit name='d'/>"_s);
    auto& node = Node<TxiDirectoryEditNode>(u"d"_s);
    EXPECT_TRUE(node.AllowCreate());
    EXPECT_TRUE(node.Title().isEmpty());
    EXPECT_TRUE(node.Edit()->allowCreate());
}

// The default is expanded when the description is read. Loading from an empty storage shows it,
// and saving stores the expanded text, not the macro.
TEST_F(PathNodeTest, TheDefaultIsExpandedOnceAndSavedAsShown) {
    Build(u"<filenameedit name='f' default='%PROGRAMS%/qsp/txt2gam'/>"
          u"<directoryedit name='d' default='%MYDOCUMENTS%'/>"_s);
    EXPECT_EQ(Node<TxiFilenameEditNode>(u"f"_s).Default(), u"/opt/qsp/txt2gam");
    const IxiStoragePtr empty = TxiMemoryStorage::CreateStorage();
    LoadTree(*root_, *empty);
    EXPECT_EQ(Node<TxiFilenameEditNode>(u"f"_s).Edit()->text(), u"/opt/qsp/txt2gam");
    EXPECT_EQ(Node<TxiDirectoryEditNode>(u"d"_s).Edit()->text(), u"/home/u/Docs");
    const IxiStoragePtr saved = TxiMemoryStorage::CreateStorage();
    SaveTree(*root_, *saved);
    EXPECT_EQ(saved->ReadString(u"f"_s, QString()), u"/opt/qsp/txt2gam");
    EXPECT_EQ(saved->ReadString(u"d"_s, QString()), u"/home/u/Docs");
}

// Stored values are loaded without expansion. On saving, the file edit's value passes through the
// slash rule of FileNameEndsAnExistingFolderWithASlash, so the existing /tmp is saved as "/tmp/".
// The folder edit saves "/tmp" as typed.
TEST_F(PathNodeTest, StoredValuesAreShownAsStoredAndFoldersSavedWithASlash) {
    Build(u"<filenameedit name='f'/><directoryedit name='d'/>"_s);
    const IxiStoragePtr stored = TxiMemoryStorage::CreateStorage();
    stored->WriteString(u"f"_s, u"%MYDOCUMENTS%/x"_s);
    stored->WriteString(u"d"_s, u"%MYDOCUMENTS%"_s);
    LoadTree(*root_, *stored);
    EXPECT_EQ(Node<TxiFilenameEditNode>(u"f"_s).Edit()->text(), u"%MYDOCUMENTS%/x");
    EXPECT_EQ(Node<TxiDirectoryEditNode>(u"d"_s).Edit()->text(), u"%MYDOCUMENTS%");

    Node<TxiFilenameEditNode>(u"f"_s).Edit()->setText(u"/tmp"_s);
    Node<TxiDirectoryEditNode>(u"d"_s).Edit()->setText(u"/tmp"_s);
    SaveTree(*root_, *stored);
    EXPECT_EQ(stored->ReadString(u"f"_s, QString()), u"/tmp/");
    EXPECT_EQ(stored->ReadString(u"d"_s, QString()), u"/tmp");
}

// A stored value with NUL fails the whole load with the file edit's own error.
TEST_F(PathNodeTest, LoadingANameNoPathCanHoldFails) {
    Build(u"<filenameedit name='f'/>"_s);
    const IxiStoragePtr stored = TxiMemoryStorage::CreateStorage();
    const QString bad = u"a"_s + QChar(u'\0');
    stored->WriteString(u"f"_s, bad);
    try {
        LoadTree(*root_, *stored);
        FAIL() << "the value was loaded";
    } catch (const platform::EFileError& error) {
        EXPECT_EQ(error.message(), u"Invalid file name - "_s + bad);
    }
}

// One field sits inside a group box and one directly under the root. Each pass first clears the
// root's flag, so a change must set it again from either depth.
TEST_F(PathNodeTest, EditingTheFieldMarksTheInterfaceModified) {
    Build(u"<groupbox><filenameedit name='f'/></groupbox><directoryedit name='d'/>"_s);
    for (const QString& name : {u"f"_s, u"d"_s}) {
        root_->SetModified(false);
        auto& node = Node<TxiFileDirNode>(name);
        dynamic_cast<QLineEdit&>(*node.Control()).setText(u"/somewhere"_s);
        EXPECT_TRUE(node.Modified()) << name.toStdString();
        EXPECT_TRUE(root_->Modified()) << name.toStdString();
    }
}

// The root itself serves as storage: a write by name sets the control's text, and a read returns
// what the control holds now.
TEST_F(PathNodeTest, TheValueIsReachedThroughTheRootStorage) {
    Build(u"<filenameedit name='f'/>"_s);
    IxiStorage& storage = *root_;
    storage.WriteString(u"f"_s, u"/usr/bin/txt2gam"_s);
    EXPECT_EQ(Node<TxiFilenameEditNode>(u"f"_s).Edit()->text(), u"/usr/bin/txt2gam");
    Node<TxiFilenameEditNode>(u"f"_s).Edit()->setText(u"/usr/bin/qspgui"_s);
    EXPECT_EQ(storage.ReadString(u"f"_s, QString()), u"/usr/bin/qspgui");
}

struct PropertyCase {
    QString key;   // written through the root's storage
    QString value; // as text
    // Expected result of reading the key back. "<absent>" would show the key was not found.
    QString readBack;
};

// Names a failing case by its key and the value written.
void PrintTo(const PropertyCase& property, std::ostream* out) {
    *out << property.key.toStdString() << " := " << property.value.toStdString();
}

class PathPropertyTest : public PathNodeTest, public ::testing::WithParamInterface<PropertyCase> {};

// Keys of the form "name:property" address a setting of the named node's control through the
// root's storage.
TEST_P(PathPropertyTest, ChangesTheControlAtOnceAndReadsItBack) {
    Build(u"<filenameedit name='f' mustexist='true' title='T' initialdir='/i'/>"
          u"<directoryedit name='d' allowcreate='false'/>"_s);
    IxiStorage& storage = *root_;
    storage.WriteString(GetParam().key, GetParam().value);
    EXPECT_EQ(storage.ReadString(GetParam().key, u"<absent>"_s), GetParam().readBack);
}

// Booleans take true and false in any case, "0" reads false, and any other number, such as -3,
// reads true. Each reads back as lower-case "true" or "false".
INSTANTIATE_TEST_SUITE_P(Properties, PathPropertyTest,
                         ::testing::Values(PropertyCase{u"f:mustexist"_s, u"false"_s, u"false"_s},
                                           PropertyCase{u"f:mustexist"_s, u"TRUE"_s, u"true"_s},
                                           PropertyCase{u"f:mustexist"_s, u"0"_s, u"false"_s},
                                           PropertyCase{u"f:sizing"_s, u"-3"_s, u"true"_s},
                                           PropertyCase{u"f:title"_s, u"Pick one"_s, u"Pick one"_s},
                                           // Property writes are not expanded.
                                           PropertyCase{u"f:initialdir"_s, u"%MYDOCUMENTS%"_s,
                                                        u"%MYDOCUMENTS%"_s},
                                           PropertyCase{u"d:allowcreate"_s, u"True"_s, u"true"_s},
                                           PropertyCase{u"d:title"_s, u"Choose"_s, u"Choose"_s},
                                           PropertyCase{u"d:initialdir"_s, u"/x"_s, u"/x"_s},
                                           // Without a label the caption is empty.
                                           PropertyCase{u"f:caption"_s, u"Path"_s, QString()}));

// The write reaches the control at once and is read back from it.
TEST_F(PathNodeTest, ABooleanPropertyWrittenAsFalseReadsBackFalse) {
    Build(u"<filenameedit name='f' mustexist='true'/>"_s);
    IxiStorage& storage = *root_;
    storage.WriteBool(u"f:mustexist"_s, false);
    EXPECT_FALSE(Node<TxiFilenameEditNode>(u"f"_s).Edit()->fileMustExist());
    EXPECT_FALSE(storage.ReadBool(u"f:mustexist"_s, true));
    // The node's own field keeps what the description said.
    EXPECT_TRUE(Node<TxiFilenameEditNode>(u"f"_s).MustExist());
}

// Text that is no Boolean fails the write with a conversion error.
TEST_F(PathNodeTest, ABooleanPropertyWrittenWithOtherTextFails) {
    Build(u"<filenameedit name='f'/>"_s);
    IxiStorage& storage = *root_;
    EXPECT_THROW(storage.WriteString(u"f:sizing"_s, u"sometimes"_s), platform::EConvertError);
}

struct BadDescriptionCase {
    // The element placed inside the root.
    QString element;
    // Selects which exception the reading must throw.
    bool parseError; // ExiParseError, else the XML reader's conversion error
};

class PathDescriptionErrorTest : public PathNodeTest,
                                 public ::testing::WithParamInterface<BadDescriptionCase> {};

// A missing name must raise the parser's own error. A Boolean attribute the reader cannot convert
// must raise the XML reader's error.
TEST_P(PathDescriptionErrorTest, FailsTheReading) {
    const auto read = [this] { Build(GetParam().element); };
    if (GetParam().parseError)
        EXPECT_THROW(read(), ExiParseError);
    else
        EXPECT_THROW(read(), platform::EXmlError);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, PathDescriptionErrorTest,
    ::testing::Values(
        BadDescriptionCase{u"<filenameedit caption='x'/>"_s, true},
        BadDescriptionCase{u"<directoryedit/>"_s, true},
        BadDescriptionCase{u"<filenameedit name='f' mustexist='sometimes'/>"_s, false},
        BadDescriptionCase{u"<filenameedit name='f' sizing='2x'/>"_s, false},
        BadDescriptionCase{u"<directoryedit name='d' allowcreate='maybe'/>"_s, false}),
    testsupport::caseNameBy([](const BadDescriptionCase& c) {
        // Case names are built from the element's words only, so gtest accepts them.
        return testsupport::wordsOnly(c.element);
    }));

// The message must be the same one the parser gives any persistent control without a name.
TEST_F(PathNodeTest, AMissingNameIsReportedWithTheNodeMessage) {
    try {
        Build(u"<filenameedit caption='x'/>"_s);
        FAIL() << "read without a name";
    } catch (const ExiParseError& error) {
        EXPECT_EQ(error.message(), u"No 'name' attribute in persistent control node.");
    }
}

// "&amp;" unescapes to "&", which marks a mnemonic. Each field is as high as a plain QLineEdit's
// size hint, and its label's buddy is the field.
TEST_F(PathNodeTest, ThePathEditsAreLabeledControlsOfTheEditsHeight) {
    Build(u"<filenameedit name='f' caption='&amp;Compiler' labelpos='left'/>"
          u"<directoryedit name='d' caption='Games folder' labelpos='left'/>"_s);
    auto& file = Node<TxiFilenameEditNode>(u"f"_s);
    auto& folder = Node<TxiDirectoryEditNode>(u"d"_s);
    EXPECT_EQ(file.Control()->height(), QLineEdit().sizeHint().height());
    EXPECT_EQ(file.Label()->buddy(), file.Control());
    // Left-labeled rows line up: both fields start after the wider label.
    EXPECT_EQ(file.Control()->x(), folder.Control()->x());
    // The field ends one HorzSpacing() short of the host's right edge, that is, at 500 −
    // HorzSpacing().
    EXPECT_EQ(file.Control()->x() + file.Control()->width(), host_.width() - HorzSpacing());
}

} // namespace
