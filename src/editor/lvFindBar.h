// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvTextSearch.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace editor {

class CodeEditor;

// The find and replace bar under the editor. It is no dialog: the editor stays usable while it
// is open, and what a search has to say (wrapped around, not found, how many were replaced)
// shows in the bar itself. Replacements are edits made through the editor, so its change
// notification, undo and highlighting follow them as they follow typing. Its parts are found by
// name: "edFindText", "edReplaceText", "cbMatchCase", "cbWholeWords", "cbRegExp",
// "btnReplace", "btnReplaceAll", "lbFindMessage".
class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(CodeEditor& editor, QWidget* parent = nullptr);

    // Shows the bar without or with its replace row. A selection within one line becomes the
    // text to find; the focus goes to the search field, or, when replacing a text already
    // given, to the replacement field.
    void openFind();
    void openReplace();
    // From the selection on, wrapping around the document; the match found is selected.
    void findNext();
    void findPrevious();
    // Replaces the selection when it is a match, then finds the next match.
    void replace();
    // Replaces every match in one edit, which one undo takes back.
    void replaceAll();

    QString message() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void open(bool replacing);
    void closeBar();
    void showReplaceRow(bool visible);
    // The search the bar describes now; nothing, and the reason in the bar, when it cannot run.
    std::optional<TextSearch> currentSearch();
    void find(SearchDirection direction);
    void findFrom(const TextSearch& search, const QString& text, qsizetype from,
                  SearchDirection direction);
    void say(const QString& message);

    CodeEditor& editor_;
    QLineEdit* edFindText_ = nullptr;
    QLineEdit* edReplaceText_ = nullptr;
    QCheckBox* cbMatchCase_ = nullptr;
    QCheckBox* cbWholeWords_ = nullptr;
    QCheckBox* cbRegExp_ = nullptr;
    QLabel* lbFindMessage_ = nullptr;
    QList<QWidget*> replaceRow_;
};

} // namespace editor
