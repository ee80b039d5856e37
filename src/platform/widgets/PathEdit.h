// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QFileDialog;
class QKeyEvent;

namespace platform {

// The name filters of a file dialog for a filter text written as "Name|patterns|Name|
// patterns...", where patterns are separated by ";". Each pair becomes "Name (patterns)";
// "*.*", which means every file where the filter texts come from, becomes "*", and a name
// without patterns lists every file. An unpaired last name is dropped. Dialogs show these
// with QFileDialog::HideNameFilterDetails, so that the user sees the names as written.
QStringList nameFiltersFromFilterText(const QString& filterText);

// A one-line path field with a browse button at its right end. The button (or Alt+Down
// while the field has the focus) opens a file dialog made by createDialog(); the chosen
// path replaces the text. The dialogs are Qt's own, so that every setting below behaves
// the same on every desktop.
class PathEdit : public QLineEdit {
    Q_OBJECT

public:
    // Where the browse dialog starts when the field does not say otherwise.
    const QString& initialDir() const { return initialDir_; }
    void setInitialDir(const QString& folder) { initialDir_ = folder; }

    QAction* browseAction() const { return browseAction_; }

    // The browse dialog with the field's settings, not yet shown; a child of the field.
    virtual std::unique_ptr<QFileDialog> createDialog() = 0;
    // Shows the browse dialog modally and takes the chosen path.
    void browse();

protected:
    explicit PathEdit(QWidget* parent);

    // Alt+Down opens the browse dialog, as it opens the list of a combo box.
    void keyPressEvent(QKeyEvent* event) override;

    // The path the user chose in the browse dialog.
    virtual void takeChoice(const QString& path);
    // The path, when it is an existing folder; else the initial folder, or the nearest of
    // its ancestors that exists; else the same for the path; else the user's home folder.
    QString startFolder(const QString& path) const;

private:
    QString initialDir_;
    QAction* browseAction_;
};

// A file name field whose button opens an open-file dialog.
class FileNameEdit final : public PathEdit {
    Q_OBJECT

public:
    explicit FileNameEdit(QWidget* parent = nullptr);

    // "Name|patterns|...", see nameFiltersFromFilterText(); empty: every file.
    const QString& filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    // The dialog's caption; empty: Qt's own.
    const QString& dialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString& title) { dialogTitle_ = title; }
    // Whether the dialog accepts only an existing file (else any name).
    bool fileMustExist() const { return fileMustExist_; }
    void setFileMustExist(bool value) { fileMustExist_ = value; }
    // Whether the user may resize the dialog.
    bool enableSizing() const { return enableSizing_; }
    void setEnableSizing(bool value) { enableSizing_ = value; }

    // The text, except that a text naming an existing folder ends in "/".
    QString fileName() const;
    // Throws EFileError "Invalid file name - <name>" for a name no Linux path can hold
    // (one with a NUL character); the text stays as it was.
    void setFileName(const QString& name);

    // Starts in the folder of the current text (with its file selected) when that folder
    // exists, else in initialDir().
    std::unique_ptr<QFileDialog> createDialog() override;

private:
    QString filter_;
    QString dialogTitle_;
    bool fileMustExist_ = false;
    bool enableSizing_ = false;
};

// A folder field whose button opens a folder dialog.
class DirectoryEdit final : public PathEdit {
    Q_OBJECT

public:
    explicit DirectoryEdit(QWidget* parent = nullptr);

    // The prompt the folder dialog shows as its caption; empty: Qt's own.
    const QString& dialogText() const { return dialogText_; }
    void setDialogText(const QString& text) { dialogText_ = text; }
    // Whether the folder dialog lets the user make a new folder.
    bool allowCreate() const { return allowCreate_; }
    void setAllowCreate(bool value) { allowCreate_ = value; }

    // Starts at the folder in the text, or at initialDir() when the text is empty.
    std::unique_ptr<QFileDialog> createDialog() override;

protected:
    // The chosen folder also becomes the initial folder.
    void takeChoice(const QString& path) override;

private:
    QString dialogText_;
    bool allowCreate_ = true;
};

} // namespace platform
