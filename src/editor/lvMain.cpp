// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvMain.h"

#include "editor/lvAboutDlg.h"
#include "editor/lvCheckCommand.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvCompileCommand.h"
#include "editor/lvCompileRunner.h"
#include "editor/lvDiagnostics.h"
#include "editor/lvDiskWatch.h"
#include "editor/lvDocument.h"
#include "editor/lvErrorReport.h"
#include "editor/lvFindBar.h"
#include "editor/lvGamePath.h"
#include "editor/lvHighlighter.h"
#include "editor/lvLocationFilter.h"
#include "editor/lvLocationJumps.h"
#include "editor/lvLocationList.h"
#include "editor/lvLog.h"
#include "editor/lvOutsideChangeBar.h"
#include "editor/lvProblemMarks.h"
#include "editor/lvProblemsList.h"
#include "editor/lvQspLexer.h"
#include "editor/lvRecentFilesMenu.h"
#include "editor/lvRecovery.h"
#include "editor/lvRecoveryDialog.h"
#include "editor/lvResources.h"
#include "editor/lvScaling.h"
#include "editor/lvSourceFormat.h"
#include "platform/settings/SettingsFile.h"
#include "platform/widgets/ScreenMetrics.h"
#include "qsp/lvAnalyser.h"
#include "qsp/lvGameFile.h"
#include "qsp/lvLocations.h"
#include "xi/XISimpleSetupDialog.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QSessionManager>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleOption>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;
using editor::scaled;

namespace {

const QString lastFileNameKey = u"LastFileName"_s;
const QString wrongToolPathQuestion =
    u"Неверно указан путь к txt2gam.exe или qspgui.exe. Открыть окно настроек?"_s;
const QString compileFailedMessage = u"Ошибка при компиляции!"_s;
const QString alreadyCompilingMessage = u"Игра уже компилируется"_s;
const QString gameOverSourceMessage =
    u"Файл игры «%1» — это сам исходный файл: компиляция записала бы игру поверх исходника. "
    u"Сохраните исходник под другим именем (например, с расширением .qsp)."_s;
// The compiler reads "-" at a line start as a location's end only when told so; the template
// ends its location that way.
const QString errorsQuestion =
    u"В исходнике есть ошибки (%1), и игра может выйти не такой, как написана. "
    u"Всё равно скомпилировать?"_s;
const QString lostLocationsMessage = u"В игре локаций: %1, а в исходнике их заголовков: %2."_s;
// Each sentence on a line of its own: the details keep the compiler's lines unwrapped.
const QString missingLocationMessage = u"Локация «%1» (строка %2) не попала в игру."_s;
const QString swallowedAtMessage = u"Её поглотило то, что открыто в строке %1."_s;
const QString noProblemsMessage = u"Проблем нет"_s;
// The encodings a document may be saved in, in menu order, with their commands' names.
const struct {
    editor::SourceEncoding encoding;
    QString actionName;
} savedEncodings[] = {
    {editor::SourceEncoding::Windows1251, u"acEncodingWindows1251"_s},
    {editor::SourceEncoding::Utf8, u"acEncodingUtf8"_s},
    {editor::SourceEncoding::Utf8WithBom, u"acEncodingUtf8Bom"_s},
    {editor::SourceEncoding::Utf16LeWithBom, u"acEncodingUtf16Le"_s},
};
const QString settingsUnreadableMessage =
    u"Не удалось прочитать настройки: %1\nРедактор запущен с настройками по умолчанию."_s;
const QString fileNameNotRememberedMessage =
    u"Файл сохранён, но запомнить его имя в настройках не удалось: %1"_s;
const QString settingsReadOnlyMessage =
    u"Настройки не сохраняются: файл «%1» доступен только для чтения."_s;
const QString settingsDamagedMessage =
    u"Файл настроек \"%1\" повреждён: его не удалось прочитать дальше строки %2. "
    u"Настройки из него не действуют, используются значения по умолчанию."_s;
const QString settingsMovedAsideMessage =
    u"Файл настроек \"%1\" повреждён (его не удалось прочитать дальше строки %2) и "
    u"сохранён под именем \"%3\". Настройки записываются в новый файл."_s;
const QString lossyFileMessage =
    u"Файл «%1» в кодировке %2 содержит байты, которые редактор не может сохранить как есть "
    u"(одиночный суррогат или лишний последний байт), первые — в строке %3. Они показаны "
    u"знаком «\uFFFD», и при сохранении файл изменится."_s;
const QString inPlaceSaveMessage =
    u"Папка не позволяет сохранить файл безопасно: файл записан на месте."_s;
const QString interruptedSaveQuestion =
    u"Сохранение файла «%1» было прервано, и файл мог остаться записанным не до конца. "
    u"Вернуть ему содержимое, которое было в нём до сохранения?\n\n"
    u"Если нет, файл останется как есть, а копия его прежнего содержимого будет удалена; "
    u"отмена отложит вопрос до следующего запуска."_s;
const QString reloadedMessage = u"Файл изменён другой программой и загружен заново"_s;
const QString reloadQuestion =
    u"Загрузить файл «%1» заново? Несохранённые правки в редакторе будут потеряны."_s;
const QString writeOverChangeQuestion =
    u"Файл «%1» изменён другой программой после того, как редактор его прочитал. Записать "
    u"поверх него текст из редактора? Изменения другой программы будут потеряны."_s;
const QString writeOverUnreadableQuestion =
    u"Файл «%1» больше не читается: другая программа закрыла к нему доступ. Всё равно "
    u"записать поверх него текст из редактора?"_s;
const QString missingRecentFileMessage =
    u"Файл «%1» не найден. Он убран из списка последних файлов."_s;
const QString windowWidthKey = u"WindowWidth"_s;
const QString windowHeightKey = u"WindowHeight"_s;
const QString windowMaximizedKey = u"WindowMaximized"_s;
const QString locationListWidthKey = u"LocationListWidth"_s;
constexpr int locationUpdateDelayMs = 1000;
constexpr int statusMessageMs = 5000;
constexpr int exposeRetryMs = 20;
constexpr int exposeTries = 50;

// A picture of the desktop's icon theme, or our own where the theme has none; none for a
// command without one.
QIcon picture(const QString& themeName, const QString& fallback) {
    if (themeName.isEmpty())
        return {};
    return QIcon::fromTheme(themeName, QIcon(u":/icons/"_s + fallback));
}

// A tool-bar separator of a fixed design width, drawn as the style draws its own separators.
class ToolBarSeparator : public QWidget {
public:
    explicit ToolBarSeparator(QWidget* parent) : QWidget(parent) { setFixedWidth(scaled(20)); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QStylePainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        painter.drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, option);
    }
};

QWidget* panel(const QString& name, std::initializer_list<QWidget*> contents) {
    auto* widget = new QWidget;
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* content : contents)
        layout->addWidget(content);
    return widget;
}

// The first local file a drag carries: file managers drag files as URLs.
std::optional<QString> draggedFile(const QMimeData* data) {
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return std::nullopt;
}

// The Russian keyboard (ЙЦУКЕН) over the Latin one (QWERTY), key by key.
constexpr char16_t russianKeys[] = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
constexpr char latinKeys[] = "QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,.`";
static_assert(std::size(russianKeys) == std::size(latinKeys));

// The access key of a Russian caption is Alt with a Russian letter, which a Latin layout does
// not type: Alt with the Latin key in the letter's place stands in for it there. Nothing for a
// caption whose access letter is not Russian.
QKeySequence latinAccessKey(const QString& caption) {
    const QKeySequence accessKey = QKeySequence::mnemonic(caption);
    if (accessKey.isEmpty())
        return {};
    const qsizetype place = QStringView(russianKeys).indexOf(QChar(accessKey[0].key()));
    if (place < 0)
        return {};
    return Qt::ALT | static_cast<Qt::Key>(latinKeys[place]);
}

bool isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TMainForm::TMainForm(std::shared_ptr<editor::IUserDialogs> dialogs, IxiStoragePtr storage,
                     QWidget* parent)
    : QMainWindow(parent), FDialogs(std::move(dialogs)),
      FRunner(std::make_unique<editor::CompileRunner>(*this)) {
    editor::registerResources();
    if (!FDialogs)
        FDialogs = std::make_shared<editor::QtUserDialogs>(this);
    setWindowIcon(editor::programIcon());
    createActions();
    createMenus();
    createToolBar();
    createPanels();
    createStatusBar();
    createTimer();
    connectCommands();
    createRecovery();
    InitEditor();
    FStorage = storage ? std::move(storage) : editor::createUserSettings();
    // The notice comes from inside a settings read or write; it is shown once that is over.
    FSettingsDamageHandler = std::make_unique<platform::ScopedSettingsDamageHandler>(
        [this](const platform::SettingsFileDamage& damage) {
            QTimer::singleShot(0, this, [this, damage] { ShowSettingsDamage(damage); });
        });
    // Read once a damaged store can be told about.
    mnRecentFiles->load(FStorage);
    readMarkers();
    placeOnScreen();
}

TMainForm::~TMainForm() = default;

// ---- Window design ------------------------------------------------------------------------

// Every command of the window, in the order the window lists them: how each looks and what it
// does. The menus and the tool bar place them by their fields.
void TMainForm::createActions() {
    using W = TMainForm;
    // One command in three lines: field, design name and category; caption, shortcut and
    // picture; hint and handler.
    // clang-format off
    const ActionDesign designs[] = {
        {&W::acFileNew, u"acFileNew"_s, u"File"_s,
         u"Новый файл"_s, Qt::CTRL | Qt::Key_N, {u"document-new"_s, u"new.png"_s},
         u"Новый файл"_s, [](W& w) { w.acFileNewExecute(); }},
        {&W::acFileOpen, u"acFileOpen"_s, u"File"_s,
         u"&Открыть файл..."_s, Qt::CTRL | Qt::Key_O, {u"document-open"_s, u"open.png"_s},
         u"Открыть|Открыть существующий файл"_s, [](W& w) { w.acFileOpenExecute(); }},
        {&W::acFileSave, u"acFileSave"_s, u"File"_s,
         u"Сохранить"_s, Qt::CTRL | Qt::Key_S, {u"document-save"_s, u"save.png"_s},
         u"Сохранить|Записать файл на диск"_s, [](W& w) { w.acFileSaveExecute(); }},
        {&W::acFileSaveAs, u"acFileSaveAs"_s, u"File"_s,
         u"Сохранить как..."_s, {}, {},
         u"Сохранить как|Записать файл под новым именем"_s, [](W& w) { w.acFileSaveAsExecute(); }},
        {&W::acFileExit, u"acFileExit"_s, u"File"_s,
         u"&Выход"_s, {}, {},
         u"Выход|Выйти из приложения"_s, [](W& w) { w.close(); }},
        {&W::acFileRun, u"acFileRun"_s, u"File"_s,
         u"Скомпилировать и запустить"_s, Qt::Key_F9, {u"media-playback-start"_s, u"run.png"_s},
         {}, [](W& w) { w.acFileRunExecute(); }},
        {&W::acEditCopy, u"acEditCopy"_s, u"Edit"_s,
         u"Копировать"_s, Qt::CTRL | Qt::Key_C, {},
         {}, [](W& w) { w.edCode->copy(); }},
        {&W::acEditCut, u"acEditCut"_s, u"Edit"_s,
         u"Вырезать"_s, Qt::CTRL | Qt::Key_X, {},
         {}, [](W& w) { w.edCode->cut(); }},
        {&W::acEditPaste, u"acEditPaste"_s, u"Edit"_s,
         u"Вставить"_s, Qt::CTRL | Qt::Key_V, {},
         {}, [](W& w) { w.edCode->paste(); }},
        {&W::acEditUndo, u"acEditUndo"_s, u"Edit"_s,
         u"Отменить правку"_s, Qt::CTRL | Qt::Key_Z, {},
         {}, [](W& w) { w.edCode->undo(); }},
        {&W::acEditRedo, u"acEditRedo"_s, u"Edit"_s,
         u"Вернуть правку"_s, Qt::SHIFT | Qt::CTRL | Qt::Key_Z, {},
         {}, [](W& w) { w.edCode->redo(); }},
        {&W::acSettings, u"acSettings"_s, u"Edit"_s,
         u"Настройки..."_s, {}, {u"preferences-system"_s, u"settings.png"_s},
         {}, [](W& w) { w.acSettingsExecute(); }},
        {&W::acAbout, u"acAbout"_s, u"Help"_s,
         u"О программе..."_s, {}, {},
         {}, [](W& w) { w.acAboutExecute(); }},
        {&W::acLocationFilter, u"acLocationFilter"_s, u"Navigate"_s,
         u"Фильтр локаций"_s, Qt::CTRL | Qt::Key_L, {},
         {}, [](W& w) { w.focusLocationFilter(); }},
        {&W::acGoToReference, u"acGoToReference"_s, u"Navigate"_s,
         u"Перейти к локации под курсором"_s, Qt::Key_F12, {},
         {}, [](W& w) { w.acGoToReferenceExecute(); }},
        {&W::acGoBack, u"acGoBack"_s, u"Navigate"_s,
         u"Вернуться назад"_s, Qt::ALT | Qt::Key_Left, {},
         {}, [](W& w) { w.FJumps->goBack(); }},
        {&W::acNextProblem, u"acNextProblem"_s, u"Navigate"_s,
         u"Следующая проблема"_s, Qt::Key_F8, {},
         {}, [](W& w) { w.goToNextProblem(true); }},
        {&W::acPreviousProblem, u"acPreviousProblem"_s, u"Navigate"_s,
         u"Предыдущая проблема"_s, Qt::SHIFT | Qt::Key_F8, {},
         {}, [](W& w) { w.goToNextProblem(false); }},
        {&W::acSearchFind, u"acSearchFind"_s, u"Search"_s,
         u"Найти..."_s, Qt::CTRL | Qt::Key_F, {},
         {}, [](W& w) { w.pnlFind->openFind(); }},
        {&W::acSearchReplace, u"acSearchReplace"_s, u"Search"_s,
         u"Заменить..."_s, Qt::CTRL | Qt::Key_H, {},
         {}, [](W& w) { w.pnlFind->openReplace(); }},
        {&W::acSearchNext, u"acSearchNext"_s, u"Search"_s,
         u"Найти далее"_s, Qt::Key_F3, {},
         {}, [](W& w) { w.pnlFind->findNext(); }},
        {&W::acSearchPrevious, u"acSearchPrevious"_s, u"Search"_s,
         u"Найти ранее"_s, Qt::SHIFT | Qt::Key_F3, {},
         {}, [](W& w) { w.pnlFind->findPrevious(); }},
        {&W::acSearchGoToLine, u"acSearchGoToLine"_s, u"Search"_s,
         u"Перейти к строке..."_s, Qt::CTRL | Qt::Key_G, {},
         {}, [](W& w) { w.acSearchGoToLineExecute(); }},
    };
    // clang-format on
    for (const ActionDesign& design : designs)
        this->*design.field = createAction(design);
}

QAction* TMainForm::createAction(const ActionDesign& design) {
    auto* action =
        new QAction(picture(design.picture.themeName, design.picture.file), design.caption, this);
    action->setObjectName(design.name);
    action->setProperty("category", design.category);
    action->setProperty("hint", design.hint);
    action->setShortcut(design.shortcut);
    // A hint is "short|long"; the short part is the tool-bar tooltip, the long one is unused.
    action->setToolTip(design.hint.section(u'|', 0, 0));
    addAction(action);
    connectCommand(action, [this, run = design.run] { run(*this); });
    return action;
}

void TMainForm::createMenus() {
    QMenu* file = addMenuBarMenu(u"&Файл"_s);
    file->addActions({acFileOpen, acFileSave, acFileSaveAs});
    createEncodingMenu(*file->addMenu(u"Кодировка"_s));
    file->addSeparator();
    file->addAction(acFileExit);
    file->addSeparator();
    mnRecentFiles = new editor::RecentFilesMenu(file);
    file->addMenu(mnRecentFiles);
    QMenu* edit = addMenuBarMenu(u"&Редактировать"_s);
    edit->addActions({acEditCopy, acEditCut, acEditPaste});
    edit->addSeparator();
    edit->addActions({acEditUndo, acEditRedo});
    edit->addSeparator();
    edit->addAction(acSettings);
    edit->addSeparator();
    edit->addActions(
        {acSearchFind, acSearchReplace, acSearchNext, acSearchPrevious, acSearchGoToLine});
    addMenuBarMenu(u"&Запуск"_s)->addAction(acFileRun);
    QMenu* navigate = addMenuBarMenu(u"П&ереход"_s);
    navigate->addActions({acLocationFilter, acGoToReference, acGoBack});
    navigate->addSeparator();
    navigate->addActions({acNextProblem, acPreviousProblem});
    addMenuBarMenu(u"&Помощь"_s)->addAction(acAbout);
    addMenuKey(Qt::Key_F10, file);

    pmEdit = new QMenu(this);
    pmEdit->setObjectName(u"pmEdit"_s);
    pmEdit->addActions({acEditCopy, acEditCut, acEditPaste});
    pmEdit->addSeparator();
    pmEdit->addActions({acEditUndo, acEditRedo});
}

QMenu* TMainForm::addMenuBarMenu(const QString& title) {
    QMenu* menu = menuBar()->addMenu(title);
    if (const QKeySequence latinKey = latinAccessKey(title); !latinKey.isEmpty())
        addMenuKey(latinKey, menu);
    return menu;
}

void TMainForm::addMenuKey(const QKeySequence& key, QMenu* menu) {
    auto* shortcut = new QShortcut(key, this);
    const auto open = [this, menu] { menuBar()->setActiveAction(menu->menuAction()); };
    connect(shortcut, &QShortcut::activated, this, open);
    // Under a Russian layout Qt offers a key as its Latin neighbour too, so that the menu bar's
    // own access key and this one both match it: the key is ambiguous then, and still means the
    // menu.
    connect(shortcut, &QShortcut::activatedAmbiguously, this, open);
}

void TMainForm::createEncodingMenu(QMenu& menu) {
    menu.setObjectName(u"mnEncoding"_s);
    menu.menuAction()->setObjectName(u"mnEncoding"_s);
    auto* group = new QActionGroup(this);
    for (const auto& saved : savedEncodings) {
        const editor::SourceEncoding encoding = saved.encoding;
        QAction* action = menu.addAction(editor::encodingName(encoding));
        action->setObjectName(saved.actionName);
        action->setCheckable(true);
        action->setData(static_cast<int>(encoding));
        group->addAction(action);
        connectCommand(action, [this, encoding] { acEncodingExecute(encoding); });
    }
    FEncodings = group;
}

void TMainForm::createToolBar() {
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(u"ToolBar1"_s);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->toggleViewAction()->setVisible(false);
    toolBar->setFixedHeight(scaled(33));
    toolBar->setIconSize(scaled(QSize(24, 24)));
    const auto addButton = [&](QAction* action) {
        toolBar->addAction(action);
        QWidget* button = toolBar->widgetForAction(action);
        button->setFixedSize(scaled(QSize(31, 30)));
        // Commands without a hint show no tooltip, rather than Qt's default of the caption.
        if (action->property("hint").toString().isEmpty())
            button->installEventFilter(this);
    };
    addButton(acFileNew);
    addButton(acFileOpen);
    addButton(acFileSave);
    toolBar->addWidget(new ToolBarSeparator(toolBar));
    addButton(acSettings);
    toolBar->addWidget(new ToolBarSeparator(toolBar));
    addButton(acFileRun);
    addToolBar(Qt::TopToolBarArea, toolBar);
}

void TMainForm::createPanels() {
    FLocations = new editor::LocationListModel(this);
    lbLocations = new QListView;
    lbLocations->setObjectName(u"lbLocations"_s);
    lbLocations->setFont(editor::designFont(u"Arial"_s, 12));
    lbLocations->setItemDelegate(new editor::FixedHeightItemDelegate(scaled(15), lbLocations));
    lbLocations->setUniformItemSizes(true);
    lbLocations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbLocations->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbLocations->installEventFilter(this);
    lbLocations->viewport()->installEventFilter(this);
    FLocationFilter = new editor::LocationFilterModel(this);
    FLocationFilter->setSourceModel(FLocations);
    lbLocations->setModel(FLocationFilter);
    edLocationFilter = new editor::LocationFilterEdit(*lbLocations, *FLocationFilter);
    edLocationFilter->setObjectName(u"edLocationFilter"_s);

    edCode = new editor::CodeEditor;
    edCode->setObjectName(u"edCode"_s);
    edCode->setContextMenu(pmEdit);
    edCode->setLexer(new editor::QspLexer(std::make_unique<TQSPHighlighter>(), edCode));
    edCode->releaseKeys({acLocationFilter->shortcut(), acGoToReference->shortcut(),
                         acGoBack->shortcut(), acNextProblem->shortcut(),
                         acPreviousProblem->shortcut()});
    edCode->viewport()->installEventFilter(this);
    FDocument = new editor::Document(*edCode, this);
    FJumps = new editor::LocationJumps(*edCode);
    FDiagnostics = new editor::Diagnostics(*edCode, this);
    FProblemMarks = new editor::ProblemMarks(*edCode);
    setAcceptDrops(true);

    QWidget* pnlLeft = panel(u"pnlLeft"_s, {edLocationFilter, lbLocations});
    pnlLeft->setMinimumWidth(scaled(150));
    pnlFind = new editor::FindBar(*edCode);
    pnlProblems = new editor::ProblemsList;
    FDiskWatch = new editor::DiskWatch(this);
    pnlOutsideChange = new editor::OutsideChangeBar(*edCode);
    QWidget* pnlRight = panel(u"pnlRight"_s, {pnlOutsideChange, edCode, pnlFind, pnlProblems});
    pnlRight->setMinimumWidth(scaled(300));
    JvSplitter1 = new QSplitter(Qt::Horizontal, this);
    JvSplitter1->setObjectName(u"JvSplitter1"_s);
    JvSplitter1->setHandleWidth(scaled(3));
    JvSplitter1->setChildrenCollapsible(false);
    JvSplitter1->addWidget(pnlLeft);
    JvSplitter1->addWidget(pnlRight);
    // The left panel keeps its width when the window is resized; the editor takes the rest.
    JvSplitter1->setStretchFactor(0, 0);
    JvSplitter1->setStretchFactor(1, 1);
    setCentralWidget(JvSplitter1);
    edCode->setFocus();
}

void TMainForm::createStatusBar() {
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(u"StatusBar1"_s);
    statusBar->setFixedHeight(scaled(19));
    lbEncoding = new QLabel(statusBar);
    lbEncoding->setObjectName(u"lbEncoding"_s);
    statusBar->addPermanentWidget(lbEncoding);
    lbCaret = new QLabel(statusBar);
    lbCaret->setObjectName(u"lbCaret"_s);
    statusBar->addPermanentWidget(lbCaret);
    // Nothing is shown while the text has no problems; a click on the counts opens the list.
    lbProblems = new QLabel(statusBar);
    lbProblems->setObjectName(u"lbProblems"_s);
    lbProblems->setCursor(Qt::PointingHandCursor);
    lbProblems->installEventFilter(this);
    lbProblems->hide();
    statusBar->addPermanentWidget(lbProblems);
    setStatusBar(statusBar);
}

void TMainForm::createTimer() {
    LocUpdateTimer = new QTimer(this);
    LocUpdateTimer->setObjectName(u"LocUpdateTimer"_s);
    LocUpdateTimer->setSingleShot(true);
    LocUpdateTimer->setInterval(locationUpdateDelayMs);
    connect(LocUpdateTimer, &QTimer::timeout, this,
            [this] { runCommand([this] { LocUpdateTimerTimer(); }); });
    LocUpdateTimer->start();
}

template <typename Command> void TMainForm::connectCommand(QAction* action, Command command) {
    connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
}

template <typename Command> void TMainForm::runCommand(Command&& command) {
    editor::runReportingErrors(*FDialogs, std::forward<Command>(command));
}

void TMainForm::connectCommands() {
    connect(mnRecentFiles, &editor::RecentFilesMenu::fileChosen, this,
            [this](const QString& path) { runCommand([&] { acRecentFileExecute(path); }); });
    connect(FJumps, &editor::LocationJumps::ctrlClicked, this,
            [this] { runCommand([this] { acGoToReferenceExecute(); }); });
    connect(edLocationFilter, &editor::LocationFilterEdit::jumpRequested, this,
            [this] { runCommand([this] { GoToLocation(); }); });
    connect(edCode, &QsciScintillaBase::SCN_UPDATEUI, this, &TMainForm::showCaretPosition);
    connect(edCode, &QsciScintillaBase::SCN_UPDATEUI, this, &TMainForm::followCaret);
    connect(edCode, &editor::CodeEditor::changed, this, &TMainForm::edCodeChange);
    connect(FDiagnostics, &editor::Diagnostics::analysed, this, &TMainForm::showProblems);
    connect(pnlProblems, &editor::ProblemsList::problemChosen, this, &TMainForm::goToProblem);
    connect(FDocument, &editor::Document::stateChanged, this, &TMainForm::UpdateCaption);
    // A click or a released key may have changed the selection: the edit commands follow it.
    connect(edCode, &editor::CodeEditor::clicked, this, &TMainForm::UpdateEditActions);
    connect(edCode, &editor::CodeEditor::keyReleased, this, &TMainForm::UpdateEditActions);
    connect(FDiskWatch, &editor::DiskWatch::changed, this,
            [this](editor::DiskChange change) { runCommand([&] { fileChangedOutside(change); }); });
    connect(pnlOutsideChange, &editor::OutsideChangeBar::reloadChosen, this,
            [this] { runCommand([this] { acOutsideReloadExecute(); }); });
    connect(pnlOutsideChange, &editor::OutsideChangeBar::saveMineChosen, this,
            [this] { runCommand([this] { acOutsideSaveMineExecute(); }); });
    // Back from another program, which may have written the file while the watcher was blind
    // (a network folder, too many watches).
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    FDiskWatch->check();
            });
}

// The window comes back as the user left it, centred on the screen and within it. The design's
// client area, what lies between the menu bar and the window's lower edge, is the first size.
void TMainForm::placeOnScreen() {
    const WindowPlacement placement =
        readWindowPlacement({.size = {scaled(940), scaled(639) + menuBar()->sizeHint().height()},
                             .listWidth = scaled(150)});
    QRect client({}, placement.size.expandedTo(minimumSizeHint()));
    const QRect area = platform::availableScreenArea(*this);
    client.moveCenter(area.center());
    setGeometry(platform::clientGeometryWithin(area, platform::windowFrameMargins(*this), client));
    JvSplitter1->setSizes({placement.listWidth, width() - placement.listWidth});
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TMainForm::WindowPlacement TMainForm::readWindowPlacement(const WindowPlacement& design) {
    try {
        return {.size = {FStorage->ReadInteger(windowWidthKey, design.size.width()),
                         FStorage->ReadInteger(windowHeightKey, design.size.height())},
                .maximized = FStorage->ReadBool(windowMaximizedKey, design.maximized),
                .listWidth = FStorage->ReadInteger(locationListWidthKey, design.listWidth)};
    } catch (const platform::EFileError& error) {
        qCWarning(editor::EditorLog) << "window placement not read:" << error.message();
        return design;
    }
}

// The size kept is the one the window has when it is not maximised. The values are written
// together, so that a window is never restored with half of another placement.
void TMainForm::keepWindowPlacement() {
    try {
        FStorage->UpdateTogether([this] {
            FStorage->WriteInteger(windowWidthKey, normalGeometry().width());
            FStorage->WriteInteger(windowHeightKey, normalGeometry().height());
            FStorage->WriteBool(windowMaximizedKey, isMaximized());
            FStorage->WriteInteger(locationListWidthKey, JvSplitter1->sizes().constFirst());
        });
    } catch (const platform::EFileError& error) {
        qCWarning(editor::EditorLog) << "window placement not written:" << error.message();
    }
}

// ---- Document state -----------------------------------------------------------------------

void TMainForm::InitEditor() {
    UpdateCaption();
    UpdateEditActions();
    showSourceFormat();
    showCaretPosition();
}

const QString& TMainForm::fileName() const {
    return FDocument->fileName();
}

bool TMainForm::isModified() const {
    return FDocument->isModified();
}

void TMainForm::SetModified(bool value) {
    FDocument->setModified(value);
}

void TMainForm::SetFileName(const QString& value) {
    FDocument->setFileName(value);
}

void TMainForm::UpdateCaption() {
    setWindowTitle(FDocument->title());
}

bool TMainForm::QuerySaveChanges() {
    if (!isModified())
        return true;
    switch (FDialogs->showMessage(QMessageBox::Warning,
                                  u"Редактируемый файл не сохранен. Сохранить его?"_s,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return SaveDocument();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TMainForm::UpdateEditActions() {
    acEditCopy->setEnabled(edCode->hasSelectedText());
    acEditCut->setEnabled(acEditCopy->isEnabled());
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    acEditPaste->setEnabled(clipboard && clipboard->hasText());
    acEditUndo->setEnabled(edCode->isUndoAvailable());
    acEditRedo->setEnabled(edCode->isRedoAvailable());
}

// ---- Document files -----------------------------------------------------------------------

int TMainForm::readIntoEditor(const QString& path) {
    // A big file takes a moment: say what is being read before the window stops answering.
    statusBar()->showMessage(u"Загрузка файла %1..."_s.arg(QDir::toNativeSeparators(path)));
    statusBar()->repaint();
    const auto clearStatus = qScopeGuard([this] { statusBar()->clearMessage(); });
    const int lossLine = FDocument->load(path);
    showSourceFormat();
    return lossLine;
}

void TMainForm::showSourceFormat() {
    const editor::SourceEncoding encoding = FDocument->sourceFormat().encoding;
    lbEncoding->setText(editor::encodingName(encoding));
    for (QAction* action : FEncodings->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(encoding));
}

void TMainForm::acEncodingExecute(editor::SourceEncoding encoding) {
    FDocument->setEncoding(encoding);
    showSourceFormat();
}

void TMainForm::documentLoaded(int lossLine) {
    setAwaitingFile(false);
    FDiskWatch->watch(fileName());
    pnlOutsideChange->hide();
    RefreshLocations();
    FDiagnostics->textChanged();
    mnRecentFiles->add(fileName());
    if (lossLine != 0)
        FDialogs->showMessage(QMessageBox::Warning,
                              lossyFileMessage
                                  .arg(QDir::toNativeSeparators(fileName()),
                                       editor::encodingName(FDocument->sourceFormat().encoding))
                                  .arg(lossLine),
                              QMessageBox::Ok);
}

void TMainForm::LoadDocument() {
    int lossLine = 0;
    try {
        lossLine = readIntoEditor(fileName());
    } catch (const editor::ERefusedFile&) {
        // Kept as the document's name, the file would be written over by the next Save.
        startNewDocument();
        throw;
    }
    documentLoaded(lossLine);
}

bool TMainForm::SaveDocument() {
    if (!mayWriteOverOutsideChange())
        return false;
    return documentSaved(FDocument->save(*FDialogs));
}

bool TMainForm::documentSaved(std::optional<editor::FileWrite> written) {
    if (!written)
        return false;
    // Taken after the write, so that the watcher's notices of it compare equal.
    FDiskWatch->watch(fileName());
    pnlOutsideChange->hide();
    // A crash during such a save is undone at the next start, but the user should know the risk.
    if (*written == editor::FileWrite::InPlace)
        statusBar()->showMessage(inPlaceSaveMessage);
    // The document is on disk now, whatever happens to the remembered name below.
    RememberFileName();
    mnRecentFiles->add(fileName());
    return true;
}

void TMainForm::RememberFileName() {
    try {
        FStorage->WriteString(lastFileNameKey, fileName());
    } catch (const platform::ESettingsFileReadOnly& error) {
        // The user's own choice, so it is told once rather than at every save.
        if (!std::exchange(FSettingsReadOnlyTold, true))
            FDialogs->showMessage(
                QMessageBox::Warning,
                settingsReadOnlyMessage.arg(QDir::toNativeSeparators(error.filePath())),
                QMessageBox::Ok);
    } catch (const platform::EFileError& error) {
        // Not the general error report: its box would read as if the save had failed.
        FDialogs->showMessage(QMessageBox::Warning,
                              fileNameNotRememberedMessage.arg(error.message()), QMessageBox::Ok);
    }
}

void TMainForm::acFileNewExecute() {
    if (QuerySaveChanges())
        startNewDocument();
}

void TMainForm::startNewDocument() {
    setAwaitingFile(false);
    FDiskWatch->forget();
    pnlOutsideChange->hide();
    edCode->replaceText(editor::newDocumentText());
    // Column 2 of line 2: one column past the end of the empty line, ready for the first word.
    edCode->placeCaret(1, 1);
    edCode->setFocus();
    SetFileName({});
    SetModified(false);
    RefreshLocations();
    FDiagnostics->textChanged();
    UpdateEditActions();
}

void TMainForm::acFileOpenExecute() {
    if (const std::optional<QString> path = FDialogs->chooseFileToOpen(fileName()))
        acFileOpenAccept(*path);
}

void TMainForm::acFileOpenAccept(const QString& path) {
    if (!QuerySaveChanges())
        return;
    const int lossLine = readIntoEditor(path);
    documentLoaded(lossLine);
    UpdateEditActions();
}

void TMainForm::acRecentFileExecute(const QString& path) {
    if (QFileInfo::exists(path)) {
        acFileOpenAccept(path);
        return;
    }
    mnRecentFiles->remove(path);
    FDialogs->showMessage(QMessageBox::Warning,
                          missingRecentFileMessage.arg(QDir::toNativeSeparators(path)),
                          QMessageBox::Ok);
}

void TMainForm::acFileSaveExecute() {
    SaveDocument();
}

void TMainForm::acFileSaveAsExecute() {
    if (const std::optional<QString> path = FDialogs->chooseFileToSave(fileName()))
        acFileSaveAsAccept(*path);
}

void TMainForm::acFileSaveAsAccept(const QString& path) {
    documentSaved(FDocument->saveAs(path));
}

void TMainForm::acSettingsExecute() {
    XIOptionsDialog(u"Настройки"_s, TxiSourceType::stResource, u"ID_SETTINGS"_s, FStorage.get(),
                    this);
    readMarkers();
}

void TMainForm::acAboutExecute() {
    TAboutBox box(this);
    box.exec();
}

// ---- Changes by other programs ---------------------------------------------------------

void TMainForm::fileChangedOutside(editor::DiskChange change) {
    if (change == editor::DiskChange::Changed && !isModified()) {
        try {
            reloadKeepingPlace();
        } catch (const platform::Exception&) {
            // No box out of the blue: the bar says the file cannot be read, and Save still asks.
            pnlOutsideChange->tell(editor::DiskChange::Unreadable, fileName());
            return;
        }
        statusBar()->showMessage(reloadedMessage, statusMessageMs);
        return;
    }
    // The text is now the one copy; closing the window must not lose it without a question.
    if (change == editor::DiskChange::Deleted)
        SetModified(true);
    pnlOutsideChange->tell(change, fileName());
}

void TMainForm::reloadKeepingPlace() {
    const editor::CaretPosition caret = edCode->caretPosition();
    const int topLine = edCode->firstVisibleLine();
    documentLoaded(readIntoEditor(fileName()));
    const int line = std::clamp(caret.line, 0, edCode->lines() - 1);
    const long lineEnd = edCode->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    const int lineColumns = int(edCode->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, lineEnd));
    edCode->placeCaret(line, std::min(caret.column, lineColumns));
    edCode->setFirstVisibleLine(topLine);
    UpdateEditActions();
}

void TMainForm::acOutsideReloadExecute() {
    if (isModified() &&
        !FDialogs->confirmDespite(QMessageBox::Warning,
                                  reloadQuestion.arg(QDir::toNativeSeparators(fileName()))))
        return;
    reloadKeepingPlace();
}

void TMainForm::acOutsideSaveMineExecute() {
    documentSaved(FDocument->save(*FDialogs));
}

bool TMainForm::mayWriteOverOutsideChange() {
    if (fileName().isEmpty() || fileName() != FDiskWatch->path())
        return true;
    const editor::DiskChange change = FDiskWatch->difference();
    // A file that is gone is written anew: there is nothing of another program's to lose.
    if (change == editor::DiskChange::None || change == editor::DiskChange::Deleted)
        return true;
    pnlOutsideChange->tell(change, fileName());
    const QString& question = change == editor::DiskChange::Changed ? writeOverChangeQuestion
                                                                    : writeOverUnreadableQuestion;
    return FDialogs->confirmDespite(QMessageBox::Warning,
                                    question.arg(QDir::toNativeSeparators(fileName())));
}

// ---- Compile and run --------------------------------------------------------------------

void TMainForm::acFileRunExecute() {
    // A second compiler would write the same game file, and the player would start twice.
    if (FRunner->isRunning()) {
        statusBar()->showMessage(alreadyCompilingMessage);
        return;
    }
    const QString compiler = editor::resolvedToolPath(FStorage->ReadString(u"CompilerPath"_s, {}));
    const QString player = editor::resolvedToolPath(FStorage->ReadString(u"RunnerPath"_s, {}));
    if (!toolPathsFound(compiler, player))
        return;
    const QStringList options = editor::splitArguments(
        FStorage->ReadString(u"CompilerOptions"_s, editor::defaultCompilerOptions()));
    FDiagnostics->setMarkers(editor::markersOf(options));
    if (isModified())
        SaveDocument();
    // The document is saved whatever the answer: only the compile waits for it.
    if (!fileName().isEmpty() && mayCompileDespiteErrors())
        compileAndRun(compiler, player, options);
}

bool TMainForm::toolPathsFound(const QString& compiler, const QString& player) {
    const QStringList problems = editor::toolPathProblems(compiler, player);
    if (problems.isEmpty())
        return true;
    const QString question = wrongToolPathQuestion + u"\n\n"_s + problems.join(u'\n');
    if (FDialogs->showMessage(QMessageBox::Critical, question,
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        acSettingsExecute();
    return false;
}

void TMainForm::compileAndRun(const QString& compiler, const QString& player,
                              const QStringList& options) {
    const QString game = editor::gameFilePath(fileName());
    if (editor::isSameFile(fileName(), game)) {
        FDialogs->showMessage(QMessageBox::Critical, gameOverSourceMessage.arg(game),
                              QMessageBox::Ok);
        return;
    }
    const QStringList arguments =
        editor::compilerArguments(options, FDocument->sourceFormat().encoding, fileName(), game);
    // Taken before the compile: the text may be edited while the compiler runs.
    const qsp::Analysis analysis = FDiagnostics->currentAnalysis();
    editor::ToolOutput compilerOutput;
    if (FRunner->compile(compiler, arguments, compilerOutput)) {
        const std::optional<QString> lost = lostLocationsOfGame(game, analysis);
        if (!lost) {
            RunAndWait(player, {game}, true);
            return;
        }
        // The compiler reports success even when a string left open has eaten locations; the
        // game would start and the locations would be missing from it.
        if (isVisible())
            FDialogs->showError(compileFailedMessage,
                                *lost + u"\n\n"_s + editor::compileFailureDetails(compilerOutput));
        return;
    }
    // A window closed during the compile has no one left to tell.
    if (isVisible())
        FDialogs->showError(compileFailedMessage, editor::compileFailureDetails(compilerOutput));
}

bool TMainForm::mayCompileDespiteErrors() {
    const qsp::Analysis& analysis = FDiagnostics->currentAnalysis();
    const auto errors = std::count_if(
        analysis.problems.begin(), analysis.problems.end(),
        [](const qsp::Problem& problem) { return problem.severity == qsp::Severity::Error; });
    if (errors == 0)
        return true;
    pnlProblems->open();
    return FDialogs->confirmDespite(QMessageBox::Warning, errorsQuestion.arg(errors));
}

// The headers the author sees in the location list are those the compiler reads and those it
// loses; the game should hold them all.
std::optional<QString> TMainForm::lostLocationsOfGame(const QString& game,
                                                      const qsp::Analysis& analysis) {
    QFile file(game);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<qsp::GameFile> compiled = qsp::readGameFile(file.readAll());
    const auto headers = qsizetype(analysis.locations.size() + analysis.lost.size());
    if (!compiled || compiled->locationCount == headers)
        return std::nullopt;
    QString text = lostLocationsMessage.arg(compiled->locationCount).arg(headers);
    // The names a game in UTF-16 holds tell which header is missing; otherwise the first one
    // the analyser knows to be lost is.
    std::optional<qsp::LostHeader> missing;
    if (!compiled->names.empty()) {
        std::vector<qsp::LostHeader> all(analysis.lost);
        for (const qsp::AnalysedLocation& location : analysis.locations)
            all.push_back({location.name, location.line});
        std::sort(all.begin(), all.end(),
                  [](const auto& a, const auto& b) { return a.line < b.line; });
        for (const qsp::LostHeader& header : all) {
            if (std::find(compiled->names.begin(), compiled->names.end(), header.name) ==
                compiled->names.end()) {
                missing = header;
                break;
            }
        }
    } else if (!analysis.lost.empty()) {
        missing = analysis.lost.front();
    }
    if (!missing)
        return text;
    text += u"\n"_s + missingLocationMessage.arg(missing->name).arg(missing->line + 1);
    // What swallowed it is the last error before it: a string, a block or a location left open.
    const auto culprit = std::find_if(
        analysis.problems.rbegin(), analysis.problems.rend(), [&](const qsp::Problem& problem) {
            return problem.severity == qsp::Severity::Error && problem.line < missing->line;
        });
    if (culprit != analysis.problems.rend())
        text += u"\n"_s + swallowedAtMessage.arg(culprit->line + 1);
    return text;
}

// Options that cannot be split give the default options' marker here; a compile reports them.
void TMainForm::readMarkers() {
    FDiagnostics->setMarkers(editor::markersInSettings(*FStorage));
}

bool TMainForm::RunAndWait(const QString& program, const QStringList& arguments,
                           bool HideWhileRunning, editor::ToolOutput* output) {
    return FRunner->runAndWait(program, arguments, HideWhileRunning, output);
}

// ---- Location index -----------------------------------------------------------------------

void TMainForm::RefreshLocations() {
    lbLocations->setUpdatesEnabled(false);
    const auto resumeRepainting = qScopeGuard([this] { lbLocations->setUpdatesEnabled(true); });
    FLocations->setLocations(qsp::findLocations(edCode->utf8Text()));
    lbLocations->scrollToTop();
    selectLocationOfLine(caretLine());
}

int TMainForm::caretLine() const {
    int line = 0;
    int index = 0;
    edCode->getCursorPosition(&line, &index);
    return line;
}

void TMainForm::followCaret() {
    const int line = caretLine();
    if (std::exchange(FCaretLine, line) != line)
        selectLocationOfLine(line);
}

// Only a selection: the focus and the editor's view stay where they are, and nothing jumps. A
// location the filter hides is not selected.
void TMainForm::selectLocationOfLine(int line) {
    const QModelIndex shown =
        FLocationFilter->mapFromSource(FLocations->index(FLocations->rowAtLine(line)));
    if (!shown.isValid()) {
        lbLocations->selectionModel()->clear();
        return;
    }
    lbLocations->setCurrentIndex(shown);
    lbLocations->scrollTo(shown);
}

void TMainForm::GoToLocation() {
    const QModelIndexList selected = lbLocations->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    editor::showLocationLine(
        *edCode, selected.constFirst().data(editor::LocationListModel::LineRole).toInt());
}

void TMainForm::focusLocationFilter() {
    edLocationFilter->setFocus();
    edLocationFilter->selectAll();
}

void TMainForm::acGoToReferenceExecute() {
    if (const std::optional<QString> failure = FJumps->jumpFromCaret())
        statusBar()->showMessage(*failure, statusMessageMs);
}

void TMainForm::acSearchGoToLineExecute() {
    const std::optional<int> line =
        FDialogs->askLineNumber(edCode->caretPosition().line + 1, edCode->lines());
    if (line)
        editor::showLocationLine(*edCode, *line - 1);
}

void TMainForm::showCaretPosition() {
    const editor::CaretPosition caret = edCode->caretPosition();
    lbCaret->setText(u"Стр %1, Кол %2"_s.arg(caret.line + 1).arg(caret.column + 1));
}

void TMainForm::LocUpdateTimerTimer() {
    RefreshLocations();
    LocUpdateTimer->stop();
}

void TMainForm::edCodeChange() {
    SetModified(true);
    UpdateEditActions();
    LocUpdateTimer->start();
    FDiagnostics->textChanged();
}

void TMainForm::showProblems() {
    const qsp::Analysis& analysis = FDiagnostics->analysis();
    FProblemMarks->show(analysis.problems);
    pnlProblems->setProblems(analysis.problems);
    qsizetype errors = 0;
    std::vector<int> errorHeaders;
    for (const qsp::Problem& problem : analysis.problems) {
        if (problem.severity != qsp::Severity::Error)
            continue;
        ++errors;
        // The location whose range holds the error: the last header at or above it.
        const auto below = std::upper_bound(
            analysis.locations.begin(), analysis.locations.end(), problem.line,
            [](int line, const qsp::AnalysedLocation& location) { return line < location.line; });
        if (below != analysis.locations.begin())
            errorHeaders.push_back(std::prev(below)->line);
    }
    std::sort(errorHeaders.begin(), errorHeaders.end());
    errorHeaders.erase(std::unique(errorHeaders.begin(), errorHeaders.end()), errorHeaders.end());
    FLocations->setErrorHeaderLines(std::move(errorHeaders));
    const qsizetype warnings = qsizetype(analysis.problems.size()) - errors;
    lbProblems->setText(u"Ошибок: %1, предупреждений: %2"_s.arg(errors).arg(warnings));
    lbProblems->setVisible(!analysis.problems.empty());
}

void TMainForm::goToNextProblem(bool forward) {
    const std::vector<qsp::Problem>& problems = FDiagnostics->analysis().problems;
    if (problems.empty()) {
        statusBar()->showMessage(noProblemsMessage, statusMessageMs);
        return;
    }
    // In the order of their places in the text: on one line errors come before warnings.
    std::vector<std::pair<long, std::size_t>> places;
    for (std::size_t i = 0; i < problems.size(); ++i)
        places.emplace_back(
            editor::positionOfLineColumn(*edCode, problems[i].line, problems[i].column), i);
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const long caret = edCode->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    std::size_t chosen = 0;
    if (forward) {
        const auto next = std::find_if(places.begin(), places.end(),
                                       [caret](const auto& place) { return place.first > caret; });
        chosen = next == places.end() ? places.front().second : next->second;
    } else {
        const auto previous =
            std::find_if(places.rbegin(), places.rend(),
                         [caret](const auto& place) { return place.first < caret; });
        chosen = previous == places.rend() ? places.back().second : previous->second;
    }
    goToProblem(problems[chosen]);
    // The list shows where in the whole the problem stands.
    pnlProblems->open(int(chosen));
    statusBar()->showMessage(editor::ProblemsList::rowText(problems[chosen]), statusMessageMs);
}

void TMainForm::goToProblem(const qsp::Problem& problem) {
    const long position = editor::positionOfLineColumn(*edCode, problem.line, problem.column);
    edCode->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
    edCode->setFocus();
}

// ---- Window events ------------------------------------------------------------------------

void TMainForm::FormShow() {
    offerInterruptedSaves();
    if (offerRecoveries())
        return;
    if (!FStartFile.isEmpty()) {
        openStartFile();
        return;
    }
    const std::optional<QString> lastFileName = FileToReopen();
    if (!lastFileName) {
        acFileNewExecute();
        return;
    }
    SetFileName(*lastFileName);
    setAwaitingFile(true);
    loadOnceShown(0);
}

// Before any file is read: the file to open may be one of those cut off.
void TMainForm::offerInterruptedSaves() {
    const editor::SaveBackups backups;
    for (const editor::InterruptedSave& save : backups.interrupted()) {
        const QString question =
            interruptedSaveQuestion.arg(QDir::toNativeSeparators(save.filePath));
        switch (FDialogs->showMessage(QMessageBox::Warning, question,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            runCommand([&] { backups.restore(save); });
            break;
        case QMessageBox::No:
            backups.drop(save.filePath);
            break;
        default:
            break;
        }
    }
}

// Reading a big file keeps the window from answering, so the window appears first: the file is
// read once the window system shows the window (after a second of asking, anyway) and it has
// been painted; not at all when the user has opened or started another document meanwhile.
void TMainForm::loadOnceShown(int tries) {
    QTimer::singleShot(tries == 0 ? 0 : exposeRetryMs, this, [this, tries] {
        if (!FAwaitingFile)
            return;
        const QWindow* window = windowHandle();
        if (window && !window->isExposed() && tries < exposeTries) {
            loadOnceShown(tries + 1);
            return;
        }
        repaint();
        // A file that cannot be read leaves its name to the document, which may then be edited.
        setAwaitingFile(false);
        runCommand([this] { LoadDocument(); });
    });
}

// Until the remembered file is read the document carries its name but none of its text: what
// was typed or saved meanwhile would be written over the file.
void TMainForm::setAwaitingFile(bool awaiting) {
    FAwaitingFile = awaiting;
    edCode->setReadOnly(awaiting);
    for (QAction* action : {acFileSave, acFileSaveAs})
        action->setEnabled(!awaiting);
    FEncodings->setEnabled(!awaiting);
}

// The template comes first, so that a file that cannot be read is reported as a failed Open is
// and leaves a new document behind. As the remembered file, it is read once the window has been
// shown, unless the user has started on the new document meanwhile.
void TMainForm::openStartFile() {
    acFileNewExecute();
    QTimer::singleShot(0, this, [this] {
        if (fileName().isEmpty() && !isModified())
            runCommand([this] { acFileOpenAccept(FStartFile); });
    });
}

std::optional<QString> TMainForm::FileToReopen() {
    try {
        if (!FStorage->ReadBool(u"LoadLastFile"_s, true))
            return std::nullopt;
        const QString lastFileName = FStorage->ReadString(lastFileNameKey, {});
        return lastFileName.isEmpty() ? std::nullopt : std::optional(lastFileName);
    } catch (const platform::EFileError& error) {
        // Settings that cannot be read are no reason not to start.
        FDialogs->showMessage(QMessageBox::Warning, settingsUnreadableMessage.arg(error.message()),
                              QMessageBox::Ok);
        return std::nullopt;
    }
}

void TMainForm::ShowSettingsDamage(const platform::SettingsFileDamage& damage) {
    const QString text = damage.movedAsideTo.isEmpty()
                             ? settingsDamagedMessage.arg(damage.filePath).arg(damage.line)
                             : settingsMovedAsideMessage.arg(damage.filePath)
                                   .arg(damage.line)
                                   .arg(damage.movedAsideTo);
    FDialogs->showMessage(QMessageBox::Warning, text, QMessageBox::Ok);
}

bool TMainForm::FormCloseQuery() {
    return QuerySaveChanges();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (std::exchange(FShown, true))
        return;
    runCommand([this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // While the session manager saves the session, the edits wait in the recovery file: there is
    // no one to answer the question.
    const bool sessionEnding = qGuiApp->isSavingSession();
    bool mayClose = sessionEnding;
    if (!mayClose)
        runCommand([&] { mayClose = FormCloseQuery(); });
    event->setAccepted(mayClose);
    if (!mayClose)
        return;
    // Closed without saving, the edits were given up.
    if (!sessionEnding) {
        RecoveryTimer->stop();
        FRecovery->drop();
        FRecovery->wait();
    }
    keepWindowPlacement();
    FRunner->stop();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbProblems && event->type() == QEvent::MouseButtonRelease) {
        pnlProblems->open();
        return true;
    }
    if (event->type() == QEvent::ToolTip && qobject_cast<QToolButton*>(watched))
        return true;
    if (watched == lbLocations && isEnterKey(event)) {
        runCommand([this] { GoToLocation(); });
        return true;
    }
    if (watched == lbLocations->viewport() && event->type() == QEvent::MouseButtonDblClick)
        runCommand([this] { GoToLocation(); });
    // A file dropped on the editor is opened, not pasted as its name.
    const bool isDrag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                        event->type() == QEvent::Drop;
    if (isDrag && watched == edCode->viewport() && takeFileDrop(*static_cast<QDropEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    takeFileDrop(*event);
}

void TMainForm::dropEvent(QDropEvent* event) {
    takeFileDrop(*event);
}

// The file is opened once the drop is over: the save question must not keep the file manager
// waiting for the drop's end.
bool TMainForm::takeFileDrop(QDropEvent& event) {
    const std::optional<QString> path = draggedFile(event.mimeData());
    if (!path)
        return false;
    event.acceptProposedAction();
    if (event.type() == QEvent::Drop) {
        QTimer::singleShot(0, this,
                           [this, path = *path] { runCommand([&] { acFileOpenAccept(path); }); });
    }
    return true;
}

// ---- Recovery -----------------------------------------------------------------------------

namespace {

// Long enough that a typist's pauses between words write nothing, short enough that a crash
// loses a few seconds of typing.
constexpr int recoveryPauseMs = 3000;
const QString deleteRecoveryQuestion =
    u"Удалить несохранённые правки (%1)? Восстановить их будет нельзя."_s;

} // namespace

void TMainForm::createRecovery() {
    FRecovery = std::make_unique<editor::RecoveryKeeper>(std::make_unique<editor::RecoveryStore>());
    RecoveryTimer = new QTimer(this);
    RecoveryTimer->setObjectName(u"RecoveryTimer"_s);
    RecoveryTimer->setSingleShot(true);
    RecoveryTimer->setInterval(recoveryPauseMs);
    connect(RecoveryTimer, &QTimer::timeout, this, &TMainForm::keepRecovery);
    // Each edit puts the write off until typing pauses.
    connect(edCode, &editor::CodeEditor::changed, RecoveryTimer, qOverload<>(&QTimer::start));
    connect(FDocument, &editor::Document::stateChanged, this, [this] {
        if (isModified()) {
            RecoveryTimer->start();
            return;
        }
        RecoveryTimer->stop();
        FRecovery->drop();
    });
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { SessionEnding(); });
}

// The window's thread only copies the editor's bytes; the file is written on the keeper's.
void TMainForm::keepRecovery() {
    if (!isModified() || FAwaitingFile)
        return;
    FRecovery->keep({fileName(), FDocument->sourceFormat(), QDateTime::currentDateTimeUtc(),
                     edCode->utf8Text().toByteArray()});
}

void TMainForm::SessionEnding() {
    RecoveryTimer->stop();
    keepRecovery();
    FRecovery->wait();
}

// Before the start file or the remembered one is read: the edits left may be of that file.
bool TMainForm::offerRecoveries() {
    std::vector<editor::LeftRecovery> offers = FRecovery->store().claimLeft();
    while (!offers.empty()) {
        const editor::RecoveryAnswer answer = FDialogs->askRecovery(offers);
        if (answer.action == editor::RecoveryAnswer::Later || answer.index < 0 ||
            answer.index >= int(offers.size()))
            return false;
        const auto chosen = offers.begin() + answer.index;
        if (answer.action == editor::RecoveryAnswer::Restore) {
            bool restored = false;
            runCommand([&] {
                restoreRecovery(*chosen);
                restored = true;
            });
            if (restored)
                return true;
            // What cannot be read back stays for another try, but is offered no more now.
        } else if (!FDialogs->confirmDespite(
                       QMessageBox::Warning,
                       deleteRecoveryQuestion.arg(editor::RecoveryDialog::offerText(*chosen)))) {
            continue;
        } else {
            editor::RecoveryStore::discard(*chosen);
        }
        offers.erase(chosen);
    }
    return false;
}

void TMainForm::restoreRecovery(const editor::LeftRecovery& left) {
    const QByteArray text = editor::RecoveryStore::readText(left);
    setAwaitingFile(false);
    FDocument->recover(left.fileName, text, left.format);
    // The file as it is now is what the restored edits were made over: a later change to it by
    // another program is told, and Save asks before writing over it.
    FDiskWatch->watch(fileName());
    pnlOutsideChange->hide();
    showSourceFormat();
    RefreshLocations();
    FDiagnostics->textChanged();
    UpdateEditActions();
    // The edits are this window's own file before the left one goes, so a crash now loses none.
    RecoveryTimer->stop();
    keepRecovery();
    FRecovery->wait();
    editor::RecoveryStore::discard(left);
}
