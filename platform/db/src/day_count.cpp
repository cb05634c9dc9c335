#include <cmath>

#include "db/db.h"

namespace db {

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

double toDayCount(const QDateTime& dt) {
    const double days = static_cast<double>(kDayZero.daysTo(dt.date()));
    const double fraction = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before day zero the fraction still counts forward from midnight, as the host counts.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDayCount(double days) {
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    const qint64 ms = std::llround(fraction * kMsPerDay);
    QDateTime result(kDayZero.addDays(static_cast<qint64>(whole)), QTime(0, 0));
    return result.addMSecs(ms);
}

}  // namespace db
