// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvUserDialogs.h"

#include "editor/lvErrorDetailsDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

// On Linux "*.*" would hide files without a dot; "*" means all files. Today's QSP tools name
// sources ".qsps", older ones ".txt" as well.
const QStringList sourceFileFilters{u"Исходники QSP (*.qsp *.qsps *.txt)"_s, u"Все файлы (*)"_s};

} // namespace

QtUserDialogs::QtUserDialogs(QWidget* window) : window_(window) {}

QtUserDialogs::~QtUserDialogs() = default;

std::optional<QString> QtUserDialogs::choose(QFileDialog::AcceptMode mode, FileChoice& choice,
                                             const QString& startPath) {
    QFileDialog dialog(window_);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(sourceFileFilters);
    // Added only to a name typed without an extension of its own.
    dialog.setDefaultSuffix(u"qsp"_s);
    if (!choice.filter.isEmpty())
        dialog.selectNameFilter(choice.filter);
    dialog.setDirectory(QDir::homePath());
    if (!startPath.isEmpty())
        dialog.selectFile(startPath);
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

void QtUserDialogs::showError(const QString& text, const QString& details) {
    ErrorDetailsDialog dialog(text, details, window_);
    dialog.exec();
}

std::optional<QString> QtUserDialogs::chooseFileToOpen() {
    return choose(QFileDialog::AcceptOpen, open_, open_.lastChosen);
}

std::optional<QString> QtUserDialogs::chooseFileToSave(const QString& documentPath) {
    return choose(QFileDialog::AcceptSave, save_,
                  documentPath.isEmpty() ? save_.lastChosen : documentPath);
}

std::optional<int> QtUserDialogs::askLineNumber(int current, int lineCount) {
    bool accepted = false;
    const int line = QInputDialog::getInt(window_, u"Перейти к строке"_s,
                                          u"Номер строки (1–%1):"_s.arg(lineCount), current, 1,
                                          lineCount, 1, &accepted);
    return accepted ? std::optional(line) : std::nullopt;
}

} // namespace editor
