/*
 * Builds, moves and labels runs of whole days, leaving the calendar arithmetic to DayKey.
 */
#include "Reporting/DayRange.h"

namespace QuorvelKit {

DayRange DayRange::week(const DayKey& day, qint64 weekStart)
{
    // C++ remainders keep the dividend's sign, so weekStart -1 gives -1 first and 6 after the
    // added 7. The same + 7 keeps `back` within 0 to 6: weekday 0 with first 1 gives 6.
    const qint64 first = ((weekStart % 7) + 7) % 7;
    const qint64 back = (day.weekdayIndex() - first + 7) % 7;
    const DayKey from = day.plusDays(-back);
    return DayRange{from, from.plusDays(6)};
}

DayRange DayRange::month(qint64 year, qint64 month)
{
    const DayKey from = DayKey{year, month, 1}.plusDays(0); // as the calendar makes it
    return DayRange{from, from.plusMonths(1).plusDays(-1)};
}

qint64 DayRange::dayCount() const { return from.daysUntil(to) + 1; }

DayRange DayRange::shifted(qint64 n) const
{
    const DayKey next = to.plusDays(1);
    const DayKey first = from.plusDays(0);
    // Whole months start on a 1st and end the day before one. 1 Jan to 31 Mar gives 3 months, so n
    // = -1 yields 1 Oct to 31 Dec; moving by 90 days would start on 3 Oct.
    if (first.day == 1 && next.day == 1) {
        const qint64 months = (next.year - first.year) * 12 + next.month - first.month;
        const DayKey newFrom = first.plusMonths(n * months);
        return DayRange{newFrom, newFrom.plusMonths(months).plusDays(-1)};
    }
    const qint64 days = n * dayCount();
    return DayRange{from.plusDays(days), to.plusDays(days)};
}

QString DayRange::label() const
{
    static const QString dash = QStringLiteral(" \u2013 ");
    const QString last = to.formatted(QStringLiteral("d MMM yyyy"));
    if (from == to) return from.formatted(QStringLiteral("EEE, d MMM yyyy"));
    if (from.year != to.year) return from.formatted(QStringLiteral("d MMM yyyy")) + dash + last;
    if (from.month != to.month) return from.formatted(QStringLiteral("d MMM")) + dash + last;
    return from.formatted(QStringLiteral("d")) + dash + last;
}

} // namespace QuorvelKit
