/*
 * Turns the day texts of the two calendars into instants and back, and builds the grids they show.
 * A picked text goes through `noonOf` to `setFrom` or `setTo`, which store the instant, turn the
 * calendar to its month and emit `changed`; the getters then work out days and cells afresh from
 * the stored instants. Both directions need the tracker's user time, so the tracker must be set
 * before day texts are: without it a text is dropped and the day getters return empty strings.
 */
#include "Reports/RangePickerModel.h"

#include "Time/UserTime.h"
#include "Workspace/Tracker.h"

#include <QVariantMap>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelKit::DayKey;
using QuorvelKit::DayRange;

std::vector<DayKey> MonthLayout::days(qint64 year, qint64 month, qint64 weekStart)
{
    // Both ends of the month are widened to whole weeks, and the loop includes `end`. December
    // 2026 with weeks from Monday (1) runs from 30 November to 3 January, which makes 35 days.
    const DayRange whole = DayRange::month(year, month);
    DayKey day = DayRange::week(whole.from, weekStart).from;
    const DayKey end = DayRange::week(whole.to, weekStart).to;
    std::vector<DayKey> days;
    while (day <= end) {
        days.push_back(day);
        day = day.plusDays(1);
    }
    return days;
}

QStringList MonthLayout::weekdayLetters(qint64 weekStart)
{
    static const QStringList letters{"S", "M", "T", "W", "T", "F", "S"};
    // The remainder of a negative number is negative in C++, so 7 is added before the second
    // remainder to keep the index within 0 to 6. A start of -1 becomes 6 (Saturday), 8 becomes 1
    // (Monday).
    const qint64 first = ((weekStart % 7) + 7) % 7;
    QStringList ordered;
    for (qint64 i = 0; i < 7; ++i) ordered.append(letters[(first + i) % 7]);
    return ordered;
}

RangePickerModel::RangePickerModel(QObject* parent)
    : QObject(parent)
{
}

RangePickerModel::~RangePickerModel() = default;

QuorvelKit::Tracker* RangePickerModel::tracker() const { return m_tracker; }

void RangePickerModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    emit changed();
}

void RangePickerModel::setWeekly(bool weekly)
{
    if (weekly == m_weekly) return;
    m_weekly = weekly;
    emit changed();
}

// Weeks begin on Monday (1) as long as there is no tracker.
qint64 RangePickerModel::weekStart() const { return m_tracker ? m_tracker->time().weekStart() : 1; }

std::optional<DayKey> RangePickerModel::dayOf(const std::optional<Instant>& instant) const
{
    if (!instant || !m_tracker) return std::nullopt;
    return m_tracker->time().dayKey(*instant);
}

std::optional<Instant> RangePickerModel::noonOf(const QString& text) const
{
    const auto day = DayKey::parse(text);
    if (!day || !m_tracker) return std::nullopt;
    // Noon lies far from both ends of the day, so a clock change around midnight cannot push the
    // instant into a neighbouring day when `dayOf` reads it back.
    return m_tracker->time().dateAtTime(*day, 12, 0);
}

void RangePickerModel::setFrom(Instant from)
{
    m_from = from;
    // The calendar follows the chosen day: picking 3 January from the tail of the December grid
    // turns it to January. Without a tracker the instant is still stored, but the month stays as
    // it was.
    if (const auto day = dayOf(m_from)) m_fromMonth = DayKey{day->year, day->month, 1};
    emit changed();
}

void RangePickerModel::setTo(Instant to)
{
    m_to = to;
    if (const auto day = dayOf(m_to)) m_toMonth = DayKey{day->year, day->month, 1};
    emit changed();
}

void RangePickerModel::setInitialFrom(const QString& day)
{
    if (const auto noon = noonOf(day)) setFrom(*noon);
}

void RangePickerModel::setInitialTo(const QString& day)
{
    if (const auto noon = noonOf(day)) setTo(*noon);
}

QString RangePickerModel::fromDay() const
{
    const auto day = dayOf(m_from);
    return day ? day->description() : QString();
}

QString RangePickerModel::toDay() const
{
    const auto day = dayOf(m_to);
    return day ? day->description() : QString();
}

QStringList RangePickerModel::weekdays() const { return MonthLayout::weekdayLetters(weekStart()); }

QString RangePickerModel::fromMonthTitle() const
{
    // Year 0 marks a month that has not been set yet; the grids and the month steps check for it
    // too.
    return m_fromMonth.year == 0 ? QString() : m_fromMonth.formatted(QStringLiteral("MMMM yyyy"));
}

QString RangePickerModel::toMonthTitle() const
{
    return m_toMonth.year == 0 ? QString() : m_toMonth.formatted(QStringLiteral("MMMM yyyy"));
}

QVariantList RangePickerModel::cells(const DayKey& month, const std::optional<DayKey>& selected,
                                     const std::optional<DayKey>& earliest) const
{
    QVariantList cells;
    if (month.year == 0) return cells;
    // Comparing the month number alone is enough for `inMonth`, because the grid reaches less than
    // a week into either neighbouring month. An empty `selected` equals no day, and an empty
    // `earliest` leaves every cell enabled.
    for (const DayKey& day : MonthLayout::days(month.year, month.month, weekStart()))
        cells.append(QVariantMap{{QStringLiteral("day"), day.description()},
                                 {QStringLiteral("number"), int(day.day)},
                                 {QStringLiteral("label"), day.formatted(QStringLiteral("EEEE, d MMMM yyyy"))},
                                 {QStringLiteral("inMonth"), day.month == month.month},
                                 {QStringLiteral("selected"), selected == day},
                                 {QStringLiteral("enabled"), !earliest || day >= *earliest}});
    return cells;
}

QVariantList RangePickerModel::fromCells() const { return cells(m_fromMonth, dayOf(m_from), std::nullopt); }

// The "From" day is the earliest one enabled here, matching the check in `chooseTo`.
QVariantList RangePickerModel::toCells() const { return cells(m_toMonth, dayOf(m_to), dayOf(m_from)); }

std::optional<DayRange> RangePickerModel::range() const
{
    const auto first = dayOf(m_from);
    if (!first) return std::nullopt;
    if (m_weekly) return DayRange{*first, *first};
    const auto last = dayOf(m_to);
    // `setFrom` leaves "To" alone, so "From" can move past it. With "From" on the 14th and "To" on
    // the 10th, the range is the 14th alone.
    if (!last || *last < *first) return DayRange{*first, *first};
    return DayRange{*first, *last};
}

void RangePickerModel::chooseFrom(const QString& day)
{
    if (const auto noon = noonOf(day)) setFrom(*noon);
}

void RangePickerModel::chooseTo(const QString& day)
{
    const auto noon = noonOf(day);
    const auto first = dayOf(m_from);
    if (!noon) return;
    // The dereference needs the check above: `noonOf` gives an instant only with a tracker, and
    // then `dayOf` has a day as well. The "From" day itself is accepted.
    if (first && *dayOf(noon) < *first) return;
    setTo(*noon);
}

void RangePickerModel::moveFromMonth(int step)
{
    if (m_fromMonth.year == 0) return;
    // Only the page turns; the chosen day stays. The key is the first of a month, a day that
    // exists in each month stepped to.
    m_fromMonth = m_fromMonth.plusMonths(step);
    emit changed();
}

void RangePickerModel::moveToMonth(int step)
{
    if (m_toMonth.year == 0) return;
    m_toMonth = m_toMonth.plusMonths(step);
    emit changed();
}

void RangePickerModel::show()
{
    // Nothing is emitted while there is no "From" day or no tracker.
    if (const auto chosen = range()) emit picked(chosen->from.description(), chosen->to.description());
}

} // namespace Quorvel

#include "moc_RangePickerModel.cpp"
