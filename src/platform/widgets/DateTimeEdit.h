// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/DayCount.h"

#include <QDate>
#include <QDateTimeEdit>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>

namespace platform {

// ---- The date-time field ----------------------------------------------------------------------

enum class DateTimeKind : std::uint8_t {
    Date = 0, // a date, with a drop-down calendar
    Time = 1, // a time of day, with up and down buttons
};

enum class DateFormatKind : std::uint8_t {
    Short = 0, // the locale's short date format, always with a four-digit year
    Long = 1,  // the locale's long date format
};

// A field for a date or a time of day whose value is a day count (see above).
//
// The date kind edits the date and keeps the time of day of the value it was given; the
// time kind edits the time of day, to the second, and keeps the date. The field shows
// nullText() instead of a value whose date is that of 0, 30 December 1899 (date kind), or
// whose time of day is 00:00:00 (time kind), and instead of a value it cannot show (a date
// before 2 January 100). Delete or Backspace returns the field to that empty value, 0;
// stepping below the earliest date or time does so, too. The date kind's calendar drops
// down from its button, or with F4 or Alt+Down; in an empty date field it opens at the
// current month, and stepping or typing starts from today. A field narrower than its text
// shows the beginning of it while the user is not editing it.
class DateTimeEdit : public QDateTimeEdit {
    Q_OBJECT

public:
    explicit DateTimeEdit(QWidget* parent = nullptr);

    DateTimeKind kind() const { return kind_; }
    void setKind(DateTimeKind kind);
    // Used by the date kind only.
    DateFormatKind dateFormat() const { return dateFormat_; }
    void setDateFormat(DateFormatKind dateFormat);
    const QString& nullText() const { return nullText_; }
    void setNullText(const QString& text);

    double value() const { return value_; }
    // Takes the value unchanged (NaN counts as 0).
    void setValue(double value);
    // Whether the field shows nullText() for its value.
    bool showsNullText() const;
    // Drops the date kind's calendar down, as a click on its button does.
    void openCalendar();

Q_SIGNALS:
    // The value changed, by the user or by setValue.
    void valueChanged(double value);

protected:
    // A new locale brings new date and time formats.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    void applyKind();
    void showValue();
    void showTextFromStart();
    void takeEdited(const QDateTime& edited);
    void takeValue(double value);
    // What the user starts from in an empty date field: today, at the value's time of day.
    void startFromToday();
    QTime timeOfValue() const;
    QDate dateOfValue() const;

    DateTimeKind kind_ = DateTimeKind::Date;
    DateFormatKind dateFormat_ = DateFormatKind::Short;
    QString nullText_;
    double value_ = 0;
    bool showing_ = false; // the field itself is being set, not edited
};

} // namespace platform
