// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvUserDialogs.h"

#include <deque>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Answers the main window's questions from a script and records what it was shown. A question
// the script did not expect fails the test and is answered with Cancel.
class FakeUserDialogs : public editor::IUserDialogs {
public:
    // One record per message box or error, kept in the order shown; details stay empty for
    // showMessage and hold the error's details for showError.
    struct Message {
        QMessageBox::Icon icon;
        QString text;
        QMessageBox::StandardButtons buttons;
        QString details;
    };

    // Consumed front first, one entry per showMessage call whose buttons are more than a lone Ok.
    std::deque<QMessageBox::StandardButton> answers;
    // A queued std::nullopt stands for the user closing the dialog, which differs from an empty
    // queue: that fails the test.
    std::deque<std::optional<QString>> filesToOpen;
    std::deque<std::optional<QString>> filesToSave;
    std::deque<std::optional<int>> lineNumbers;
    std::deque<editor::RecoveryAnswer> recoveryAnswers;

    // Gets every showMessage and showError call, including Ok-only notices that consume no answer.
    std::vector<Message> shown;
    // Counts every save-file dialog, expected or not, so it always equals saveDialogStarts.size().
    int saveDialogsShown = 0;
    // The document path each open-file and save-file dialog was given.
    std::vector<QString> openDialogStarts;
    std::vector<QString> saveDialogStarts;
    // The current line and the line count each line-number question offered.
    std::vector<std::pair<int, int>> lineQuestions;
    // The document each recovery offer named (empty for a new document), for each time asked.
    std::vector<std::vector<QString>> recoveryOffers;

    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons) override {
        shown.push_back({icon, text, buttons, {}});
        // A lone Ok button is a notice, not a question: it is answered without taking a scripted
        // answer, so scripts list only real choices.
        if (buttons == QMessageBox::Ok)
            return QMessageBox::Ok;
        // The message was recorded above before this check, so a test can still read the
        // unexpected question's text.
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return QMessageBox::Cancel;
        }
        return take(answers);
    }

    // Never asks anything: it is recorded as a Critical message with an Ok button and consumes no
    // answer.
    void showError(const QString& text, const QString& details) override {
        shown.push_back({QMessageBox::Critical, text, QMessageBox::Ok, details});
    }

    std::optional<QString> chooseFileToOpen(const QString& documentPath) override {
        // Recorded before the queue is checked, so the start path is kept even for an unexpected
        // dialog.
        openDialogStarts.push_back(documentPath);
        if (filesToOpen.empty()) {
            ADD_FAILURE() << "unexpected open-file dialog";
            return std::nullopt;
        }
        return take(filesToOpen);
    }

    std::optional<QString> chooseFileToSave(const QString& documentPath) override {
        ++saveDialogsShown;
        saveDialogStarts.push_back(documentPath);
        if (filesToSave.empty()) {
            ADD_FAILURE() << "unexpected save-file dialog";
            return std::nullopt;
        }
        return take(filesToSave);
    }

    std::optional<int> askLineNumber(int current, int lineCount) override {
        lineQuestions.emplace_back(current, lineCount);
        if (lineNumbers.empty()) {
            ADD_FAILURE() << "unexpected line-number question";
            return std::nullopt;
        }
        return take(lineNumbers);
    }

    editor::RecoveryAnswer askRecovery(const std::vector<editor::LeftRecovery>& offers) override {
        // One entry per call, filled in place through the reference, even when offers is empty.
        std::vector<QString>& named = recoveryOffers.emplace_back();
        for (const editor::LeftRecovery& offer : offers)
            named.push_back(offer.fileName);
        if (recoveryAnswers.empty()) {
            ADD_FAILURE() << "unexpected recovery offer";
            // A value-initialised answer is returned when nothing was scripted.
            return {};
        }
        return take(recoveryAnswers);
    }

    // Texts of every Critical message in the order shown, whether it came from showError or from
    // showMessage with that icon.
    std::vector<QString> errors() const {
        std::vector<QString> texts;
        for (const Message& message : shown) {
            if (message.icon == QMessageBox::Critical)
                texts.push_back(message.text);
        }
        return texts;
    }

private:
    // Moves the front value out before popping it; every caller checks that the queue is not empty
    // first.
    template <typename T> static T take(std::deque<T>& queue) {
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};
