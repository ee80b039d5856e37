// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PathEdit.h"

#include "platform/base/Arithmetic.h"
#include "platform/base/Exception.h"
#include "platform/widgets/OwnedWidget.h"
#include "platform/widgets/ScreenMetrics.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

QString nameFilter(const QString& name, const QString& patternList) {
    QStringList patterns;
    for (const QString& pattern : patternList.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        patterns.append(trimmed == u"*.*" ? u"*"_s : trimmed);
    }
    if (patterns.isEmpty())
        patterns.append(u"*"_s);
    return name.trimmed() + u" ("_s + patterns.join(u' ') + u')';
}

// The dialog settings both kinds share: Qt's own dialog, so that every option is honoured
// on every desktop, and a name filter shown as the description wrote it.
std::unique_ptr<QFileDialog> createFileDialog(QWidget& owner, const QString& caption,
                                              QFileDialog::Options extraOptions) {
    auto dialog = std::make_unique<QFileDialog>(&owner, caption);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                       extraOptions);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

// A dialog the user cannot resize gets room enough for the file list's columns and the
// places pane, as far as the screen allows.
QSize unresizableDialogSize(const QFileDialog& dialog) {
    constexpr double designDpi = 96;
    const DotsPerInch dpi = screenDotsPerInch();
    const QSize roomy(roundHalfEven(780 * dpi.x / designDpi),
                      roundHalfEven(480 * dpi.y / designDpi));
    const QRect screen = availableScreenArea(dialog);
    const QSize wanted = dialog.sizeHint().expandedTo(roomy);
    return screen.isEmpty() ? wanted : wanted.boundedTo(screen.size());
}

// The folder itself when it exists, else its nearest existing ancestor; empty for an empty
// or a relative path that does not exist (its ancestors would lead to the current folder).
QString nearestExistingFolder(const QString& folder) {
    if (folder.isEmpty())
        return {};
    QFileInfo candidate(folder);
    if (candidate.isDir())
        return folder;
    if (candidate.isRelative())
        return {};
    while (!candidate.isDir() && !candidate.isRoot())
        candidate.setFile(candidate.absolutePath());
    return candidate.absoluteFilePath();
}

} // namespace

QStringList nameFiltersFromFilterText(const QString& filterText) {
    const QStringList items = filterText.split(u'|');
    QStringList filters;
    for (qsizetype index = 0; index + 1 < items.size(); index += 2)
        filters.append(nameFilter(items[index], items[index + 1]));
    return filters;
}

// ---- PathEdit ---------------------------------------------------------------------------------

PathEdit::PathEdit(QWidget* parent)
    : QLineEdit(parent), browseAction_(addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                 QLineEdit::TrailingPosition)) {
    connect(browseAction_, &QAction::triggered, this, &PathEdit::browse);
}

void PathEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        browse();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PathEdit::browse() {
    // Should the field go while the dialog is open, it takes its child dialog with it,
    // exactly once, and exec() reports Rejected.
    const OwnedWidget<QFileDialog> dialog(createDialog().release());
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog->selectedFiles();
    if (!chosen.isEmpty())
        takeChoice(chosen.first());
}

void PathEdit::takeChoice(const QString& path) {
    setText(path);
}

QString PathEdit::startFolder(const QString& path) const {
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return path;
    // A dialog told to start in a folder that is not there starts in the process's
    // current folder, which means nothing to the user.
    for (const QString& wanted : {initialDir_, path}) {
        if (const QString folder = nearestExistingFolder(wanted); !folder.isEmpty())
            return folder;
    }
    return QDir::homePath();
}

// ---- FileNameEdit -----------------------------------------------------------------------------

FileNameEdit::FileNameEdit(QWidget* parent) : PathEdit(parent) {}

QString FileNameEdit::fileName() const {
    const QString name = text();
    if (name.isEmpty() || name.endsWith(u'/') || !QFileInfo(name).isDir())
        return name;
    return name + u'/';
}

void FileNameEdit::setFileName(const QString& name) {
    if (name.contains(QChar(u'\0')))
        throw EFileError(u"Invalid file name - %1"_s.arg(name));
    setText(name);
}

std::unique_ptr<QFileDialog> FileNameEdit::createDialog() {
    auto dialog = createFileDialog(*this, dialogTitle_, {});
    dialog->setFileMode(fileMustExist_ ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilters(nameFiltersFromFilterText(filter_));
    const QFileInfo current(text());
    dialog->setDirectory(startFolder(text().isEmpty() ? QString() : current.absolutePath()));
    if (!text().isEmpty() && current.absoluteDir() == dialog->directory())
        dialog->selectFile(current.fileName());
    dialog->setSizeGripEnabled(enableSizing_);
    if (!enableSizing_)
        dialog->setFixedSize(unresizableDialogSize(*dialog));
    return dialog;
}

// ---- DirectoryEdit ----------------------------------------------------------------------------

DirectoryEdit::DirectoryEdit(QWidget* parent) : PathEdit(parent) {}

std::unique_ptr<QFileDialog> DirectoryEdit::createDialog() {
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    // A read-only dialog offers no way to make a folder: no button, no menu entry.
    options.setFlag(QFileDialog::ReadOnly, !allowCreate_);
    auto dialog = createFileDialog(*this, dialogText_, options);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setDirectory(startFolder(text()));
    return dialog;
}

void DirectoryEdit::takeChoice(const QString& path) {
    PathEdit::takeChoice(path);
    setInitialDir(path);
}

} // namespace platform
