// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvFindBar.h"

#include "editor/lvCodeEditor.h"
#include "editor/lvScaling.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

// Which of the two wrap messages shows depends on the direction passed to findFrom.
const QString wrappedForwardMessage = u"Поиск продолжен с начала"_s;
const QString wrappedBackwardMessage = u"Поиск продолжен с конца"_s;
const QString notFoundMessage = u"Не найдено"_s;
// %1 takes the error text of a search that is not valid.
const QString badExpressionMessage = u"Ошибка в выражении: %1"_s;
// %1 takes the count that replaceAll reports.
const QString replacedMessage = u"Заменено: %1"_s;
// Minimum width of both text fields, before scaled() applies.
constexpr int fieldWidth = 220;

// Sets the object name the parts are found by and returns the widget, so creating and naming fit
// in one expression.
template <typename Widget> Widget* named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// The buttons never take focus, so a click leaves the focus in the field and Enter keeps working
// there.
QToolButton* toolButton(const QString& name, const QString& text, const QString& tooltip) {
    auto* button = named(new QToolButton, name);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Key_Return is the main keyboard key, Key_Enter the keypad one; both count.
bool isEnterKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

// The bar starts hidden; open and currentSearch show it.
FindBar::FindBar(CodeEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName(u"pnlFind"_s);
    createControls();
    hide();
}

void FindBar::createControls() {
    edFindText_ = named(new QLineEdit, u"edFindText"_s);
    edReplaceText_ = named(new QLineEdit, u"edReplaceText"_s);
    for (QLineEdit* field : {edFindText_, edReplaceText_}) {
        field->setMinimumWidth(scaled(fieldWidth));
        field->setClearButtonEnabled(true);
        // Lets eventFilter catch Enter in either field before the line edit handles it.
        field->installEventFilter(this);
    }
    cbMatchCase_ = named(new QCheckBox(u"Учитывать регистр"_s), u"cbMatchCase"_s);
    cbWholeWords_ = named(new QCheckBox(u"Слова целиком"_s), u"cbWholeWords"_s);
    cbRegExp_ = named(new QCheckBox(u"Регулярное выражение"_s), u"cbRegExp"_s);
    lbFindMessage_ = named(new QLabel, u"lbFindMessage"_s);
    // A long message is cut rather than widening the window.
    lbFindMessage_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QToolButton* previous = toolButton(u"btnFindPrevious"_s, u"▲"_s, u"Найти ранее (Shift+F3)"_s);
    QToolButton* next = toolButton(u"btnFindNext"_s, u"▼"_s, u"Найти далее (F3)"_s);
    QToolButton* close = toolButton(u"btnCloseFind"_s, u"✕"_s, u"Закрыть (Esc)"_s);
    auto* replaceButton = named(new QPushButton(u"Заменить"_s), u"btnReplace"_s);
    auto* replaceAllButton = named(new QPushButton(u"Заменить все"_s), u"btnReplaceAll"_s);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(close, &QToolButton::clicked, this, &FindBar::closeBar);
    connect(replaceButton, &QPushButton::clicked, this, &FindBar::replace);
    connect(replaceAllButton, &QPushButton::clicked, this, &FindBar::replaceAll);

    auto* findLabel = new QLabel(u"Найти:"_s);
    findLabel->setBuddy(edFindText_);
    auto* replaceLabel = new QLabel(u"Заменить на:"_s);
    replaceLabel->setBuddy(edReplaceText_);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(previous);
    findRow->addWidget(next);
    findRow->addWidget(lbFindMessage_, 1);
    findRow->addWidget(close);
    auto* replaceRow = new QHBoxLayout;
    replaceRow->addWidget(replaceButton);
    replaceRow->addWidget(replaceAllButton);
    replaceRow->addStretch(1);
    // Kept so that showReplaceRow can show or hide the label, field and both buttons together,
    // though they sit in different layouts.
    replaceRow_ = {replaceLabel, edReplaceText_, replaceButton, replaceAllButton};
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(cbMatchCase_);
    optionsRow->addWidget(cbWholeWords_);
    optionsRow->addWidget(cbRegExp_);
    optionsRow->addStretch(1);

    // The options have a row of their own, so that the message beside the search field has
    // room even in a narrow window.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(scaled(4), scaled(2), scaled(2), scaled(2));
    grid->setVerticalSpacing(scaled(2));
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(edFindText_, 0, 1);
    grid->addLayout(findRow, 0, 2);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(edReplaceText_, 1, 1);
    grid->addLayout(replaceRow, 1, 2);
    // The options start under the fields, in column 1, and span columns 1 and 2.
    grid->addLayout(optionsRow, 2, 1, 1, 2);
    // Only column 2 takes spare width, so the label and field columns keep their size.
    grid->setColumnStretch(2, 1);
    // A row inside the grid would take the grid's spacing, which is none when its two directions
    // differ: the style's spacing keeps the buttons apart.
    for (QHBoxLayout* row : {findRow, replaceRow, optionsRow})
        row->setSpacing(grid->horizontalSpacing());
    // Tab goes from the search field to the replacement field, then to the options.
    QWidget* tabOrder[] = {edFindText_, edReplaceText_, cbMatchCase_,    cbWholeWords_,
                           cbRegExp_,   replaceButton,  replaceAllButton};
    // Links each widget to the next: seven widgets give six setTabOrder calls, from index 1 on.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void FindBar::openFind() {
    open(false);
}

void FindBar::openReplace() {
    open(true);
}

void FindBar::open(bool replacing) {
    const QString selected = editor_.selectedText();
    // Only a non-empty selection without a line break becomes the search text; otherwise the field
    // keeps its earlier text.
    const bool oneLine = !selected.isEmpty() && !selected.contains(u'\n');
    if (oneLine)
        edFindText_->setText(selected);
    showReplaceRow(replacing);
    show();
    // Clears any message left from an earlier search.
    say({});
    // A one-line selection has just filled the search field, so when replacing, the focus goes
    // straight to the replacement; selectAll lets typing overwrite the field's text.
    QLineEdit* field =
        replacing && !edFindText_->text().isEmpty() && oneLine ? edReplaceText_ : edFindText_;
    field->setFocus();
    field->selectAll();
}

void FindBar::showReplaceRow(bool visible) {
    for (QWidget* widget : std::as_const(replaceRow_))
        widget->setVisible(visible);
}

void FindBar::closeBar() {
    hide();
    // Typing resumes in the editor once the bar is gone.
    editor_.setFocus();
}

void FindBar::findNext() {
    find(SearchDirection::Forward);
}

void FindBar::findPrevious() {
    find(SearchDirection::Backward);
}

std::optional<TextSearch> FindBar::currentSearch() {
    // A search started by shortcut while the bar is hidden shows it without its replace row, so
    // the result message has a place to appear.
    if (!isVisible()) {
        showReplaceRow(false);
        show();
    }
    // Empty search text: the message is cleared and the field gets focus; no search runs.
    if (edFindText_->text().isEmpty()) {
        say({});
        edFindText_->setFocus();
        return std::nullopt;
    }
    TextSearch search(edFindText_->text(), {.matchCase = cbMatchCase_->isChecked(),
                                            .wholeWords = cbWholeWords_->isChecked(),
                                            .regularExpression = cbRegExp_->isChecked()});
    // A search TextSearch rejects is reported with its own reason and nothing is searched.
    if (!search.isValid()) {
        say(badExpressionMessage.arg(search.errorString()));
        return std::nullopt;
    }
    return search;
}

void FindBar::find(SearchDirection direction) {
    const std::optional<TextSearch> search = currentSearch();
    if (!search)
        return;
    const auto [start, end] = editor_.selectedOffsets();
    // Forward starts at the selection's end and backward at its start, so the selected match is
    // stepped over: with 10..15 selected, findNext searches from 15.
    findFrom(*search, editor_.documentText(), direction == SearchDirection::Forward ? end : start,
             direction);
}

// Takes the text as an argument so that replace can pass the copy it has already edited, without
// reading it again from the editor.
void FindBar::findFrom(const TextSearch& search, const QString& text, qsizetype from,
                       SearchDirection direction) {
    const std::optional<FoundMatch> found = search.find(text, from, direction);
    if (!found) {
        say(notFoundMessage);
        return;
    }
    // The selected match is where the next search starts and what replace checks.
    editor_.selectOffsets(found->match.start, found->match.end());
    if (!found->wrapped)
        say({});
    else
        say(direction == SearchDirection::Forward ? wrappedForwardMessage : wrappedBackwardMessage);
}

void FindBar::replace() {
    const std::optional<TextSearch> search = currentSearch();
    if (!search)
        return;
    const auto [start, end] = editor_.selectedOffsets();
    QString text = editor_.documentText();
    const std::optional<TextMatch> selected = search->matchAt(text, start);
    qsizetype from = end;
    // The selection is replaced only when a match starts at its start and ends exactly at its end;
    // any other selection is left alone and the search runs on from its end.
    if (selected && selected->end() == end) {
        const QString replacement = search->replacementFor(text, *selected, edReplaceText_->text());
        editor_.replaceOffsets(start, end, replacement);
        // The local copy gets the same edit, so the following search sees the text as the editor
        // now holds it.
        text.replace(start, end - start, replacement);
        // Searching resumes after the inserted text: start 4 with replacement "xy" gives 6, so the
        // replacement itself is not matched again.
        from = start + replacement.size();
    }
    findFrom(*search, text, from, SearchDirection::Forward);
}

void FindBar::replaceAll() {
    const std::optional<TextSearch> search = currentSearch();
    if (!search)
        return;
    // The caret is the selection's end; replaceAll uses it to work out where the caret lands after
    // the edit.
    const qsizetype caret = editor_.selectedOffsets().second;
    const ReplacedRange replaced =
        search->replaceAll(editor_.documentText(), edReplaceText_->text(), caret);
    // No match: the editor is not edited at all.
    if (replaced.count == 0) {
        say(notFoundMessage);
        return;
    }
    // Only the span replaceAll reports is replaced, in a single replaceOffsets call.
    editor_.replaceOffsets(replaced.start, replaced.end, replaced.text);
    // Leaves an empty selection at the caret position replaceAll computed.
    editor_.selectOffsets(replaced.caret, replaced.caret);
    say(replacedMessage.arg(replaced.count));
}

QString FindBar::message() const {
    return lbFindMessage_->text();
}

void FindBar::say(const QString& message) {
    lbFindMessage_->setText(message);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the bar; Escape with a modifier goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeBar();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The filter is installed only on the two fields: Enter in the replacement field replaces, and in
// the search field Shift+Enter searches back and plain Enter forward.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isEnterKey(*static_cast<QKeyEvent*>(event)))
        return QWidget::eventFilter(watched, event);
    if (watched == edReplaceText_)
        replace();
    else if (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier)
        findPrevious();
    else
        findNext();
    // Enter is consumed, so the line edit never handles it.
    return true;
}

} // namespace editor
