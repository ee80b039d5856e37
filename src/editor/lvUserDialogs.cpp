// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvUserDialogs.h"

#include "editor/lvErrorDetailsDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

// On Linux "*.*" would hide files without a dot; "*" means all files. Today's QSP tools name
// sources ".qsps", older ones ".txt" as well.
const QStringList sourceFileFilters{u"Исходники QSP (*.qsp *.qsps *.txt)"_s, u"Все файлы (*)"_s};

// The desktop cuts a title wider than its window. The width that shows the title whole in the bold
// font title bars mostly use, centred between the bar's icon and buttons: room for three buttons
// on either side, each about as wide as the bar is high.
int titleBarWidth(const QWidget& window) {
    QFont titleFont = window.font();
    titleFont.setBold(true);
    const int buttonWidth =
        window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + 6 * buttonWidth;
}

} // namespace

QtUserDialogs::QtUserDialogs(QWidget* window) : window_(window) {}

QtUserDialogs::~QtUserDialogs() = default;

std::optional<QString> QtUserDialogs::choose(QFileDialog::AcceptMode mode, FileChoice& choice,
                                             const QString& startFolder, const QString& startFile) {
    QFileDialog dialog(window_);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(sourceFileFilters);
    // Added only to a name typed without an extension of its own.
    dialog.setDefaultSuffix(u"qsp"_s);
    if (!choice.filter.isEmpty())
        dialog.selectNameFilter(choice.filter);
    dialog.setDirectory(startFolder.isEmpty() ? QDir::homePath() : startFolder);
    if (!startFile.isEmpty())
        dialog.selectFile(startFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    choice.lastChosen = dialog.selectedFiles().constFirst();
    choice.filter = dialog.selectedNameFilter();
    return choice.lastChosen;
}

QMessageBox::StandardButton QtUserDialogs::showMessage(QMessageBox::Icon icon, const QString& text,
                                                       QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, buttons, window_);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool QtUserDialogs::confirmDespite(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, window_);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtUserDialogs::showError(const QString& text, const QString& details) {
    ErrorDetailsDialog dialog(text, details, window_);
    dialog.exec();
}

std::optional<QString> QtUserDialogs::chooseFileToOpen(const QString& documentPath) {
    const bool inDocumentsFolder = open_.lastChosen.isEmpty() && !documentPath.isEmpty();
    return choose(QFileDialog::AcceptOpen, open_,
                  inDocumentsFolder ? QFileInfo(documentPath).absolutePath() : QString(),
                  open_.lastChosen);
}

std::optional<QString> QtUserDialogs::chooseFileToSave(const QString& documentPath) {
    return choose(QFileDialog::AcceptSave, save_, {},
                  documentPath.isEmpty() ? save_.lastChosen : documentPath);
}

std::optional<int> QtUserDialogs::askLineNumber(int current, int lineCount) {
    QInputDialog dialog(window_);
    dialog.setWindowTitle(u"Перейти к строке"_s);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setLabelText(u"Номер строки (1–%1):"_s.arg(lineCount));
    dialog.setIntRange(1, lineCount);
    dialog.setIntValue(current);
    // The dialog's layout sets its least size itself, from its contents.
    dialog.resize(dialog.sizeHint().expandedTo({titleBarWidth(dialog), 0}));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

RecoveryAnswer QtUserDialogs::askRecovery(const std::vector<LeftRecovery>& offers) {
    RecoveryDialog dialog(offers, window_);
    dialog.exec();
    return dialog.answer();
}

} // namespace editor
