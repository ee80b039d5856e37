#include "editor/lvUserDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

// On Linux "*.*" would hide files without a dot; "*" means all files.
const QStringList sourceFileFilters{u"Исходники QSP (*.qsp)"_s, u"Все файлы (*)"_s};

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* window, QFileDialog::AcceptMode mode) {
    auto dialog = std::make_unique<QFileDialog>(window);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog->setNameFilters(sourceFileFilters);
    dialog->setDefaultSuffix(u"qsp"_s);
    dialog->setDirectory(QDir::homePath());
    return dialog;
}

} // namespace

std::optional<QString> QtUserDialogs::FileChooser::choose() {
    // The dialog object keeps its folder and filter; the name is offered again by hand.
    if (!lastChosen.isEmpty())
        dialog->selectFile(lastChosen);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    lastChosen = dialog->selectedFiles().constFirst();
    return lastChosen;
}

QtUserDialogs::QtUserDialogs(QWidget* window)
    : window_(window), open_{makeFileDialog(window, QFileDialog::AcceptOpen), {}},
      save_{makeFileDialog(window, QFileDialog::AcceptSave), {}} {}

QtUserDialogs::~QtUserDialogs() = default;

QMessageBox::StandardButton QtUserDialogs::showMessage(QMessageBox::Icon icon, const QString& text,
                                                       QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, buttons, window_);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void QtUserDialogs::showError(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, window_);
    box.setDetailedText(details);
    box.exec();
}

std::optional<QString> QtUserDialogs::chooseFileToOpen() {
    return open_.choose();
}

std::optional<QString> QtUserDialogs::chooseFileToSave() {
    return save_.choose();
}

} // namespace editor
