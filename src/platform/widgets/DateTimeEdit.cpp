// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/DateTimeEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <cmath>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr int lastYear = 9999;

// The earliest date a date field can show stands for the empty value.
QDate emptyDate() {
    return QDate(100, 1, 1);
}

// The date a time field keeps its time of day on; the value keeps its own.
QDate timeFieldDate() {
    return QDate(2000, 1, 1);
}

QTime endOfDay() {
    return QTime(23, 59, 59, 999);
}

QTime wholeSeconds(QTime time) {
    return QTime(time.hour(), time.minute(), time.second());
}

QDateTime fieldDateTime(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}

QString dateDisplayFormat(const QLocale& locale, DateFormatKind kind) {
    QString format = locale.dateFormat(kind == DateFormatKind::Long ? QLocale::LongFormat
                                                                    : QLocale::ShortFormat);
    // A two-digit year cannot tell the centuries apart.
    static const QRegularExpression twoDigitYear(u"(?<!y)yy(?!y)"_s);
    return format.replace(twoDigitYear, u"yyyy"_s);
}

QString timeDisplayFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression minutes(u"(?<!m)mm(?!m)"_s);
    if (!format.contains(u's'))
        format.replace(minutes, u"mm:ss"_s);
    return format;
}

} // namespace

// ---- DateTimeEdit -----------------------------------------------------------------------------

DateTimeEdit::DateTimeEdit(QWidget* parent) : QDateTimeEdit(parent) {
    // Wall-clock values: no time zone may shift or skip an hour of them.
    setTimeSpec(Qt::UTC);
    setNullText(QString());
    connect(this, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& edited) { takeEdited(edited); });
    applyKind();
}

void DateTimeEdit::setKind(DateTimeKind kind) {
    kind_ = kind;
    applyKind();
}

void DateTimeEdit::setDateFormat(DateFormatKind dateFormat) {
    dateFormat_ = dateFormat;
    applyKind();
}

void DateTimeEdit::setNullText(const QString& text) {
    nullText_ = text;
    // The field shows its special text only when there is one; a blank stands for none.
    setSpecialValueText(text.isEmpty() ? u" "_s : text);
    showTextFromStart();
}

void DateTimeEdit::setValue(double value) {
    takeValue(value);
    showValue();
}

bool DateTimeEdit::showsNullText() const {
    const std::optional<DateAndTime> parts = dateAndTimeOfDays(value_);
    if (!parts)
        return true;
    if (kind_ == DateTimeKind::Date)
        return parts->date == dateOfZero() || parts->date <= emptyDate();
    return wholeSeconds(parts->time) == QTime(0, 0);
}

void DateTimeEdit::openCalendar() {
    if (kind_ != DateTimeKind::Date || isReadOnly())
        return;
    // The field opens its calendar only for a press on its button.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPointF button =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, button, mapToGlobal(button), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
}

void DateTimeEdit::changeEvent(QEvent* event) {
    QDateTimeEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        applyKind();
}

bool DateTimeEdit::eventFilter(QObject* watched, QEvent* event) {
    // An empty field's calendar opens at the current month, not at the empty date.
    if (event->type() == QEvent::Show && showsNullText()) {
        if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
            const QDate today = QDate::currentDate();
            calendar->setCurrentPage(today.year(), today.month());
        }
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

void DateTimeEdit::focusOutEvent(QFocusEvent* event) {
    QDateTimeEdit::focusOutEvent(event);
    showTextFromStart();
}

void DateTimeEdit::showEvent(QShowEvent* event) {
    QDateTimeEdit::showEvent(event);
    showTextFromStart();
}

void DateTimeEdit::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        setValue(0);
        return;
    }
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if (kind_ == DateTimeKind::Date && ((plain && event->key() == Qt::Key_F4) || altDown)) {
        openCalendar();
        return;
    }
    if (kind_ == DateTimeKind::Date && showsNullText() && !event->text().isEmpty() &&
        event->text().front().isPrint()) {
        startFromToday();
        // What is typed replaces the first part of the date.
        setCurrentSectionIndex(0);
        setSelectedSection(currentSection());
    }
    QDateTimeEdit::keyPressEvent(event);
}

void DateTimeEdit::stepBy(int steps) {
    if (kind_ == DateTimeKind::Date && showsNullText())
        startFromToday();
    else
        QDateTimeEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DateTimeEdit::stepEnabled() const {
    // Both ways lead out of an empty date field: to today.
    if (kind_ == DateTimeKind::Date && showsNullText() && !isReadOnly())
        return StepUpEnabled | StepDownEnabled;
    return QDateTimeEdit::stepEnabled();
}

void DateTimeEdit::applyKind() {
    showing_ = true;
    if (kind_ == DateTimeKind::Date) {
        setDateTimeRange(fieldDateTime(emptyDate(), QTime(0, 0)),
                         fieldDateTime(QDate(lastYear, 12, 31), endOfDay()));
        setDisplayFormat(dateDisplayFormat(locale(), dateFormat_));
        setCalendarPopup(true);
        calendarWidget()->installEventFilter(this);
    } else {
        setCalendarPopup(false);
        // A format without a date keeps the field on the date it has when it is set.
        setDateTimeRange(fieldDateTime(timeFieldDate(), QTime(0, 0)),
                         fieldDateTime(timeFieldDate(), endOfDay()));
        setDisplayFormat(timeDisplayFormat(locale()));
    }
    showing_ = false;
    showValue();
}

void DateTimeEdit::showValue() {
    showing_ = true;
    if (showsNullText())
        setDateTime(minimumDateTime());
    else if (kind_ == DateTimeKind::Date)
        setDateTime(fieldDateTime(dateOfValue(), QTime(0, 0)));
    else
        setDateTime(fieldDateTime(timeFieldDate(), wholeSeconds(timeOfValue())));
    showing_ = false;
    showTextFromStart();
}

// A line edit scrolls its text so that the cursor stays visible, and the spin box leaves the
// cursor at the end of a new text or at its current part: "not selected" would read
// "selected" in a narrow field. Away from the user's editing, the cursor goes to the start.
void DateTimeEdit::showTextFromStart() {
    if (!hasFocus())
        lineEdit()->setCursorPosition(0);
}

void DateTimeEdit::takeEdited(const QDateTime& edited) {
    if (showing_)
        return;
    if (edited == minimumDateTime()) {
        takeValue(0);
        return;
    }
    takeValue(kind_ == DateTimeKind::Date ? daysOf(edited.date(), timeOfValue())
                                          : daysOf(dateOfValue(), edited.time()));
    // The date of 0 picked in the calendar is the empty value, too.
    if (showsNullText())
        showValue();
}

void DateTimeEdit::takeValue(double value) {
    const double taken = std::isnan(value) ? 0 : value;
    const bool changed = taken != value_;
    value_ = taken;
    if (changed)
        Q_EMIT valueChanged(value_);
}

void DateTimeEdit::startFromToday() {
    setValue(daysOf(QDate::currentDate(), timeOfValue()));
}

QTime DateTimeEdit::timeOfValue() const {
    const std::optional<DateAndTime> parts = dateAndTimeOfDays(value_);
    return parts ? parts->time : QTime(0, 0);
}

QDate DateTimeEdit::dateOfValue() const {
    const std::optional<DateAndTime> parts = dateAndTimeOfDays(value_);
    return parts ? parts->date : dateOfZero();
}

} // namespace platform
