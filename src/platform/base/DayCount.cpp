// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/DayCount.h"

#include <cmath>

namespace platform {

namespace {

constexpr qint64 msecsPerDay = 86'400'000;
constexpr int firstYear = 1;
constexpr int lastYear = 9999;
// Well beyond the day counts of the years 1 to 9999, so that the date arithmetic is exact.
constexpr double dayCountLimit = 4'000'000;

} // namespace

QDate dateOfZero() {
    return QDate(1899, 12, 30);
}

std::optional<DateAndTime> dateAndTimeOfDays(double days) {
    if (!(std::fabs(days) < dayCountLimit))
        return std::nullopt;
    const double wholeDays = std::trunc(days);
    qint64 msecs = std::llround(std::fabs(days - wholeDays) * msecsPerDay);
    QDate date = dateOfZero().addDays(static_cast<qint64>(wholeDays));
    // Rounding to the millisecond can reach the next midnight.
    if (msecs == msecsPerDay) {
        date = date.addDays(1);
        msecs = 0;
    }
    if (date.year() < firstYear || date.year() > lastYear)
        return std::nullopt;
    return DateAndTime{date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs))};
}

double daysOf(QDate date, QTime time) {
    const auto days = static_cast<double>(dateOfZero().daysTo(date));
    const double fraction = double(time.msecsSinceStartOfDay()) / msecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace platform
