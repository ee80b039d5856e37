// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvRecoveryDialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace editor {

// Everything the main window asks the user in a modal box: message boxes and the two file
// dialogs. An interface so that tests can drive the real window and answer its questions.
class IUserDialogs {
public:
    virtual ~IUserDialogs() = default;

    // A message box of the given kind (warning, error, ...) with the given buttons; returns the
    // button chosen, or the escape button's answer when the box was closed without a choice.
    virtual QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString& text,
                                                    QMessageBox::StandardButtons buttons) = 0;
    // A Yes/No question about going on despite a danger, where Enter answers No: true for Yes.
    virtual bool confirmDespite(QMessageBox::Icon icon, const QString& text) {
        return showMessage(icon, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    // An error box with an OK button and, below the message, a longer text such as what an
    // outside tool printed.
    virtual void showError(const QString& text, const QString& details) = 0;
    // The open-file dialog, started the first time in the folder of the document's path when it
    // has one: the chosen existing file, or nothing when it was cancelled.
    virtual std::optional<QString> chooseFileToOpen(const QString& documentPath) = 0;
    // The save-file dialog, started on the document's own path when it has one: the chosen file
    // name, or nothing when it was cancelled.
    virtual std::optional<QString> chooseFileToSave(const QString& documentPath) = 0;
    // Asks for a line number from 1 to lineCount, offering current: the number given, or nothing
    // when the question was cancelled.
    virtual std::optional<int> askLineNumber(int current, int lineCount) = 0;
    // Offers the recovery files left by editors that are gone (none is empty): what to do with
    // which.
    virtual RecoveryAnswer askRecovery(const std::vector<LeftRecovery>& offers) = 0;
};

// The boxes and dialogs of the desktop, shown over window. Each file dialog opens again on the file
// name and filter chosen in it the last time. The dialogs are made anew for each use: a kept one
// kept its file-name completion popup too, which then took the next key typed in the editor.
class QtUserDialogs : public IUserDialogs {
public:
    explicit QtUserDialogs(QWidget* window);
    ~QtUserDialogs() override;

    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons) override;
    bool confirmDespite(QMessageBox::Icon icon, const QString& text) override;
    void showError(const QString& text, const QString& details) override;
    std::optional<QString> chooseFileToOpen(const QString& documentPath) override;
    std::optional<QString> chooseFileToSave(const QString& documentPath) override;
    std::optional<int> askLineNumber(int current, int lineCount) override;
    RecoveryAnswer askRecovery(const std::vector<LeftRecovery>& offers) override;

private:
    // What one kind of file dialog remembers between uses: the name last accepted in it (a
    // cancelled choice is forgotten) and the filter chosen with it.
    struct FileChoice {
        QString lastChosen;
        QString filter;
    };

    // Starts in startFolder (the home folder when it is empty) or on startFile, when given.
    std::optional<QString> choose(QFileDialog::AcceptMode mode, FileChoice& choice,
                                  const QString& startFolder, const QString& startFile);

    QWidget* window_;
    FileChoice open_;
    FileChoice save_;
};

} // namespace editor
