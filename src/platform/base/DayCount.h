// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QTime>
#include <optional>

namespace platform {

// Date-time values are kept as the settings keep them: a count of days since 30 December
// 1899, the fraction being the time of day. As in the system the settings come from, the
// fraction of a negative value is the time of day after its date: -1.25 is 29 December
// 1899, 06:00. 0 is the empty value.
struct DateAndTime {
    QDate date;
    QTime time; // to the millisecond
};

// The date of day count 0, 30 December 1899.
QDate dateOfZero();
// The date and time of day of a day count; nothing for NaN, infinities and days outside
// the years 1 to 9999.
std::optional<DateAndTime> dateAndTimeOfDays(double days);
// The day count of a date and a time of day.
double daysOf(QDate date, QTime time = QTime(0, 0));

} // namespace platform
