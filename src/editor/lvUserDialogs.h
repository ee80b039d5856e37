#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QFileDialog;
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
    // An error box with an OK button that keeps a longer text, such as what an outside tool
    // printed, behind its details button.
    virtual void showError(const QString& text, const QString& details) = 0;
    // The open-file dialog: the chosen existing file, or nothing when it was cancelled.
    virtual std::optional<QString> chooseFileToOpen() = 0;
    // The save-file dialog: the chosen file name, or nothing when it was cancelled.
    virtual std::optional<QString> chooseFileToSave() = 0;
};

// The boxes and dialogs of the desktop, shown over window. The two file dialogs are created once
// and kept, so that each opens again on the file name and filter chosen in it the last time.
class QtUserDialogs : public IUserDialogs {
public:
    explicit QtUserDialogs(QWidget* window);
    ~QtUserDialogs() override;

    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons) override;
    void showError(const QString& text, const QString& details) override;
    std::optional<QString> chooseFileToOpen() override;
    std::optional<QString> chooseFileToSave() override;

private:
    // A file dialog with the name last accepted in it (a cancelled choice is forgotten).
    struct FileChooser {
        std::unique_ptr<QFileDialog> dialog;
        QString lastChosen;

        std::optional<QString> choose();
    };

    QWidget* window_;
    FileChooser open_;
    FileChooser save_;
};

} // namespace editor
