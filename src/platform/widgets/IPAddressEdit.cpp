// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/IPAddressEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr int partCount = 4;
constexpr int lastPart = partCount - 1;
constexpr int partDigits = 3;
constexpr int largestPart = 255;
// Pixels added to the width of three digits for each number in sizeHint.
constexpr int numberPadding = 6;

bool isAsciiDigit(QChar character) {
    return character >= u'0' && character <= u'9';
}

// A number's value in 0-255. Blank or non-digit text gives 0, "007" gives 7, "0000" gives 0, "300"
// gives 255 and "1000" gives 255.
int partValue(QStringView text) {
    const QStringView digits = text.trimmed();
    if (digits.isEmpty() || !std::ranges::all_of(digits, isAsciiDigit))
        return 0;
    // Leading zeros do not count; more significant digits than three are above 255.
    qsizetype first = 0;
    // The loop stops before the last character, so an all-zero number keeps one "0". Checking the
    // length before toInt keeps long digit runs from overflowing it.
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    const QStringView significant = digits.sliced(first);
    return significant.size() > partDigits ? largestPart
                                           : std::min(significant.toInt(), largestPart);
}

} // namespace

QString normalizedIPAddress(const QString& text) {
    const QStringList parts = text.split(u'.');
    QStringList numbers;
    for (int index = 0; index < partCount; ++index)
        numbers.append(QString::number(partValue(parts.value(index))));
    return numbers.join(u'.');
}

IPAddressEdit::IPAddressEdit(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    // Margins as wide as the painted frame keep the frameless numbers inside the frame that
    // paintEvent draws.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    layout->setContentsMargins(frame, frame, frame, frame);
    layout->setSpacing(0);
    // One validator, owned by the field, serves all four numbers. It allows 0 to 3 digits, so a
    // number may be empty.
    auto* digitsOnly = new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), this);
    for (int index = 0; index < partCount; ++index) {
        if (index > 0)
            layout->addWidget(new QLabel(u"."_s, this));
        auto* part = new QLineEdit(this);
        part->setFrame(false);
        part->setAlignment(Qt::AlignCenter);
        part->setMaxLength(partDigits);
        part->setValidator(digitsOnly);
        // Tab enters the field at its first number and leaves it as a whole.
        part->setFocusPolicy(index == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        // Key presses reach eventFilter and handlePartKey before the number sees them, which lets
        // the field take ".", arrows and Backspace.
        part->installEventFilter(this);
        // textEdited fires only for the user's typing, so setText never triggers the move to the
        // next number.
        connect(part, &QLineEdit::textEdited, this, [this, index] { partEdited(index); });
        // textChanged also fires during setText; reportChange stays silent then until all four
        // numbers are set.
        connect(part, &QLineEdit::textChanged, this, [this] { reportChange(); });
        connect(part, &QLineEdit::editingFinished, part, [part] {
            // An empty number is left empty so that a blank field stays blank; otherwise "300"
            // becomes "255" and "007" becomes "7".
            if (!part->text().isEmpty())
                part->setText(QString::number(partValue(part->text())));
        });
        layout->addWidget(part, 1);
        parts_[std::size_t(index)] = part;
    }
    // Focusing the field as a whole puts the focus into the first number.
    setFocusProxy(parts_[0]);
    // This starts as the empty text of a blank field, so the first change is measured against it.
    reportedText_ = text();
}

QString IPAddressEdit::text() const {
    QStringList numbers;
    for (const QLineEdit* part : parts_)
        numbers.append(part->text());
    if (std::ranges::all_of(numbers, &QString::isEmpty))
        return {};
    return normalizedIPAddress(numbers.join(u'.'));
}

void IPAddressEdit::setText(const QString& text) {
    // Both branches give exactly four entries, so indexing numbers below cannot go out of range.
    const QStringList numbers = text.trimmed().isEmpty() ? QStringList(partCount, QString())
                                                         : normalizedIPAddress(text).split(u'.');
    settingText_ = true;
    for (int index = 0; index < partCount; ++index)
        parts_[std::size_t(index)]->setText(numbers[index]);
    settingText_ = false;
    // One report, and only if the combined address differs from the last one reported.
    reportChange();
}

QLineEdit& IPAddressEdit::part(int index) const {
    // std::array::at throws std::out_of_range for an index outside 0-3.
    return *parts_.at(std::size_t(index));
}

QSize IPAddressEdit::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = layout()->contentsMargins();
    // Three digits and the room a line edit leaves beside its text.
    const int numberWidth = metrics.horizontalAdvance(u"000"_s) + numberPadding;
    const int width = partCount * numberWidth + lastPart * metrics.horizontalAdvance(u'.') +
                      margins.left() + margins.right();
    return {width, parts_[0]->sizeHint().height() + margins.top() + margins.bottom()};
}

QSize IPAddressEdit::minimumSizeHint() const {
    // The field never shrinks below room for three digits in each number.
    return sizeHint();
}

bool IPAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto part = std::ranges::find(parts_, watched);
        // Returning true keeps the press from the number; objects other than the four numbers fall
        // through to QFrame.
        if (part != parts_.end() &&
            handlePartKey(int(part - parts_.begin()), static_cast<const QKeyEvent&>(*event)))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

void IPAddressEdit::paintEvent(QPaintEvent* /*event*/) {
    // The frame and background of a line edit around the four numbers.
    QStyleOptionFrame option;
    option.initFrom(this);
    // The field's own QFrame frame is not drawn; the panel of a line edit takes its place.
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

bool IPAddressEdit::handlePartKey(int index, const QKeyEvent& event) {
    const QLineEdit& part = *parts_[std::size_t(index)];
    // With text selected, neither end counts, so arrows and Backspace act inside the number first.
    const bool noSelection = !part.hasSelectedText();
    const bool atStart = noSelection && part.cursorPosition() == 0;
    const bool atEnd = noSelection && part.cursorPosition() == part.text().size();
    if (event.text() == u".") {
        // A "." is always consumed and never typed. In the last number it does nothing. Typing
        // "192" moves on and sets the flag, so the "." that follows only clears it, and "192.168"
        // lands as written.
        if (index < lastPart && !std::exchange(advancedByDigits_, false))
            moveTo(index + 1, -1);
        return true;
    }
    // Any other key ends that exception, so a later "." moves on again.
    advancedByDigits_ = false;
    // Combinations such as Shift+Left or Ctrl+A keep the line edit's own handling; only the keypad
    // flag is tolerated.
    if (event.modifiers() & ~Qt::KeypadModifier)
        return false;
    // Left alone, the digit would join the 0 on whichever side the cursor stands.
    if (event.text().size() == 1 && isAsciiDigit(event.text().front()) && part.text() == u"0")
        parts_[std::size_t(index)]->selectAll();
    if (event.key() == Qt::Key_Right && atEnd && index < lastPart) {
        // Right at the end of a number goes to the start of the next one.
        moveTo(index + 1, 0);
        return true;
    }
    if ((event.key() == Qt::Key_Left || event.key() == Qt::Key_Backspace) && atStart && index > 0) {
        // Backspace at the start moves to the end of the previous number without deleting anything
        // there.
        moveTo(index - 1, int(parts_[std::size_t(index - 1)]->text().size()));
        return true;
    }
    return false;
}

// Focuses the number at index with the cursor at cursorPosition, or with all of it
// selected for -1, so that typing replaces it.
void IPAddressEdit::moveTo(int index, int cursorPosition) {
    QLineEdit& part = *parts_[std::size_t(index)];
    part.setFocus(Qt::OtherFocusReason);
    if (cursorPosition < 0)
        part.selectAll();
    else
        part.setCursorPosition(cursorPosition);
}

void IPAddressEdit::partEdited(int index) {
    const QLineEdit& part = *parts_[std::size_t(index)];
    // Only a third digit typed at the end moves on; editing in the middle of a full number stays
    // put, and the last number never moves on.
    if (index < lastPart && part.text().size() == partDigits &&
        part.cursorPosition() == partDigits) {
        moveTo(index + 1, -1);
        advancedByDigits_ = true;
    }
}

// Emits only when the combined address changes. For example, editingFinished turning "007" into
// "7" leaves the address as it was, so nothing is emitted.
void IPAddressEdit::reportChange() {
    if (settingText_)
        return;
    const QString address = text();
    if (address == reportedText_)
        return;
    reportedText_ = address;
    Q_EMIT textChanged(address);
}

} // namespace platform
