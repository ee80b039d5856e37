// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvSourceFormat.h"
#include "editor/lvUserDialogs.h"
#include "platform/settings/SettingsFile.h"
#include "xi/XIInterfaces.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QListView;
class QMenu;
class QSplitter;
class QTimer;

namespace editor {
class CodeEditor;
class CompileRunner;
class Diagnostics;
enum class DiskChange;
class DiskWatch;
class Document;
class FindBar;
class LocationFilterEdit;
class LocationFilterModel;
class LocationJumps;
class LocationListModel;
class OutsideChangeBar;
class ProblemMarks;
class ProblemsList;
class RecentFilesMenu;
class RecoveryKeeper;
struct LeftRecovery;
struct ToolOutput;
} // namespace editor

namespace qsp {
struct Analysis;
struct Problem;
} // namespace qsp

// The main window: the location list on the left, the QSP code editor on the right, menus, tool
// bar and status bar. It owns the one open document (editor::Document), the editor's settings
// store and the commands, and turns what the document's reads and writes give into messages. Its
// parts are found by their design names (findChild<QAction*>(u"acFileNew"_s), "edCode",
// "lbLocations", "LocUpdateTimer", ...).
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // Without dialogs the desktop's own are used; without a storage the per-user registry
    // store "Software\Lorvane" is created, as the program does. Tests pass both.
    explicit TMainForm(std::shared_ptr<editor::IUserDialogs> dialogs = {},
                       IxiStoragePtr storage = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    const QString& fileName() const;
    bool isModified() const;

    void SetModified(bool value);
    void SetFileName(const QString& value);
    void UpdateCaption();
    // True when the current document may be discarded: it is unmodified, the user declined to
    // save it, or it was saved.
    bool QuerySaveChanges();
    void UpdateEditActions();
    // A file to open when the window is first shown, instead of the remembered last file.
    void SetStartFile(const QString& path) { FStartFile = path; }

    // Reads the document's file into the editor; throws when it cannot be read.
    void LoadDocument();
    // True when the document was written; asks for a name when it has none.
    bool SaveDocument();

    void RefreshLocations();
    void GoToLocation();

    // The session ends (logout, shutdown): unsaved edits go to the recovery file at once, and
    // stay there for the next start unless the session goes on and they are saved or given up.
    void SessionEnding();

    // Runs program as compile-and-run runs its tools (editor::CompileRunner::runAndWait).
    bool RunAndWait(const QString& program, const QStringList& arguments, bool HideWhileRunning,
                    editor::ToolOutput* output = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A picture of the desktop's icon theme, and the file of ours that stands in for it.
    struct Picture {
        QString themeName{};
        QString file{};
    };

    // How a command looks and what it does: the field that keeps it, its design name, category,
    // menu caption, shortcut, picture and hint ("short|long"), and its handler.
    struct ActionDesign {
        QAction* TMainForm::*field = nullptr;
        QString name{};
        QString category{};
        QString caption{};
        QKeySequence shortcut{};
        Picture picture{};
        QString hint{};
        void (*run)(TMainForm&) = nullptr;
    };

    void createActions();
    QAction* createAction(const ActionDesign& design);
    void createMenus();
    // A menu of the menu bar, reached by its access key under a Russian or a Latin layout.
    QMenu* addMenuBarMenu(const QString& title);
    void addMenuKey(const QKeySequence& key, QMenu* menu);
    void createEncodingMenu(QMenu& menu);
    void createToolBar();
    void createPanels();
    void createStatusBar();
    void createTimer();
    void connectCommands();
    template <typename Command> void connectCommand(QAction* action, Command command);
    template <typename Command> void runCommand(Command&& command);
    // The window's size, whether it is maximised and the location list's width.
    struct WindowPlacement {
        QSize size{};
        bool maximized = false;
        int listWidth = 0;
    };

    void placeOnScreen();
    // What the settings keep, or design where they cannot be read.
    WindowPlacement readWindowPlacement(const WindowPlacement& design);
    void keepWindowPlacement();

    void InitEditor();
    void FormShow();
    void openStartFile();
    // Asks, for each file whose write in place was cut off, whether to put its old content back.
    void offerInterruptedSaves();
    // The remembered file when the settings ask to reopen it; nothing for a new document.
    std::optional<QString> FileToReopen();
    // After a save: a name that cannot be remembered is told apart from a failed save.
    void RememberFileName();
    void ShowSettingsDamage(const platform::SettingsFileDamage& damage);
    bool FormCloseQuery();
    void edCodeChange();
    void LocUpdateTimerTimer();
    // The problems of the last analysis in the editor, the problems list, the status bar and the
    // location list.
    void showProblems();
    // The next problem after the caret (or the previous one before it), around the end, its row
    // current in the problems list.
    void goToNextProblem(bool forward);
    void goToProblem(const qsp::Problem& problem);

    void acFileNewExecute();
    void acFileOpenExecute();
    void acFileOpenAccept(const QString& path);
    void acFileSaveExecute();
    void acFileSaveAsExecute();
    void acFileSaveAsAccept(const QString& path);
    void acEncodingExecute(editor::SourceEncoding encoding);
    void acFileRunExecute();
    // False, once the settings have been offered, when the compiler's or the player's path names
    // no file.
    bool toolPathsFound(const QString& compiler, const QString& player);
    // The saved document compiled next to itself, and the game started when that worked.
    void compileAndRun(const QString& compiler, const QString& player, const QStringList& options);
    // False when the analysis finds errors and the user would rather not compile.
    bool mayCompileDespiteErrors();
    // What is wrong when the game holds another number of locations than the source's headers;
    // nothing when it agrees or cannot be read.
    std::optional<QString> lostLocationsOfGame(const QString& game, const qsp::Analysis& analysis);
    // The compiler is told the end marker in its options; the live analysis reads with it.
    void readMarkers();
    void acSettingsExecute();
    void acAboutExecute();
    void acSearchGoToLineExecute();
    void showCaretPosition();
    // The location list selects the location the caret is in, once the caret is on another line.
    void followCaret();
    int caretLine() const;
    void selectLocationOfLine(int line);
    // After a save: what the user should know of it, and the name kept. False when none was made.
    bool documentSaved(std::optional<editor::FileWrite> written);
    // The line of the first character that stands for bytes the document cannot keep, or 0.
    int readIntoEditor(const QString& path);
    void startNewDocument();
    // The status bar and the encoding menu show the encoding the document is saved in.
    void showSourceFormat();
    void loadOnceShown(int tries);
    void setAwaitingFile(bool awaiting);
    // Tells of bytes the document could not keep, from lossLine on, and counts them as a change.
    void documentLoaded(int lossLine);

    // Unsaved edits kept a moment after typing stops, and offered again after a crash.
    void createRecovery();
    void keepRecovery();
    // True when a document was restored, which then takes the place of the file to open.
    bool offerRecoveries();
    void restoreRecovery(const editor::LeftRecovery& left);

    // Recent files, a jump from the code to a location and back, files dropped on the window.
    void acRecentFileExecute(const QString& path);
    void acGoToReferenceExecute();
    void focusLocationFilter();
    // True when a drag or a drop over the window or the editor carries a file to open.
    bool takeFileDrop(QDropEvent& event);

    // Another program changed the document's file: an unedited document follows it, an edited
    // one (or one whose file is gone) shows the bar above the editor.
    void fileChangedOutside(editor::DiskChange change);
    // The file read again, the caret's line and the view kept as far as the new text allows.
    void reloadKeepingPlace();
    void acOutsideReloadExecute();
    void acOutsideSaveMineExecute();
    // False when the file holds another program's version and the user would rather keep it.
    bool mayWriteOverOutsideChange();

    std::shared_ptr<editor::IUserDialogs> FDialogs;
    // There is one compile at a time, and closing the window ends it.
    std::unique_ptr<editor::CompileRunner> FRunner;
    QString FStartFile;
    IxiStoragePtr FStorage;
    std::unique_ptr<platform::ScopedSettingsDamageHandler> FSettingsDamageHandler;
    bool FSettingsReadOnlyTold = false;
    bool FShown = false;
    bool FAwaitingFile = false;
    int FCaretLine = -1;

    QAction* acFileNew = nullptr;
    QAction* acFileOpen = nullptr;
    QAction* acFileSave = nullptr;
    QAction* acFileSaveAs = nullptr;
    QAction* acFileExit = nullptr;
    QAction* acFileRun = nullptr;
    QAction* acEditCopy = nullptr;
    QAction* acEditCut = nullptr;
    QAction* acEditPaste = nullptr;
    QAction* acEditUndo = nullptr;
    QAction* acEditRedo = nullptr;
    QAction* acSettings = nullptr;
    QAction* acAbout = nullptr;
    QAction* acLocationFilter = nullptr;
    QAction* acGoToReference = nullptr;
    QAction* acGoBack = nullptr;
    QAction* acNextProblem = nullptr;
    QAction* acPreviousProblem = nullptr;
    editor::RecentFilesMenu* mnRecentFiles = nullptr;
    QAction* acSearchFind = nullptr;
    QAction* acSearchReplace = nullptr;
    QAction* acSearchNext = nullptr;
    QAction* acSearchPrevious = nullptr;
    QAction* acSearchGoToLine = nullptr;
    QActionGroup* FEncodings = nullptr;
    QMenu* pmEdit = nullptr;
    QLabel* lbEncoding = nullptr;
    QLabel* lbCaret = nullptr;
    QLabel* lbProblems = nullptr;
    editor::CodeEditor* edCode = nullptr;
    editor::Document* FDocument = nullptr;
    editor::FindBar* pnlFind = nullptr;
    editor::DiskWatch* FDiskWatch = nullptr;
    editor::OutsideChangeBar* pnlOutsideChange = nullptr;
    editor::ProblemsList* pnlProblems = nullptr;
    editor::Diagnostics* FDiagnostics = nullptr;
    editor::ProblemMarks* FProblemMarks = nullptr;
    QSplitter* JvSplitter1 = nullptr;
    QListView* lbLocations = nullptr;
    editor::LocationListModel* FLocations = nullptr;
    editor::LocationFilterModel* FLocationFilter = nullptr;
    editor::LocationFilterEdit* edLocationFilter = nullptr;
    editor::LocationJumps* FJumps = nullptr;
    QTimer* LocUpdateTimer = nullptr;
    std::unique_ptr<editor::RecoveryKeeper> FRecovery;
    QTimer* RecoveryTimer = nullptr;
};
