/*
 * Splits time entries into one group per start day and adds up a group's time. Both forms of
 * group() end in the one that takes `dayOf`: it copies the entries into a map ordered by day, then
 * sorts each day with newerFirst.
 */
#include "Time/DayGroup.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace QuorvelKit {

namespace {

// The code point at `i`, stepping past it. An unpaired surrogate counts as
// its own value.
char32_t takeCodePoint(QStringView text, qsizetype& i)
{
    const QChar unit = text[i++];
    // The size is checked before the next unit is read, as a high surrogate may end the text.
    if (unit.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[i++]);
    return unit.unicode();
}

// Compares by Unicode code point. Comparing UTF-16 units would put
// characters above U+FFFF before U+E000 … U+FFFF.
int compareCodePoints(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = takeCodePoint(a, i);
        const char32_t y = takeCodePoint(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    // One text begins with the other here, and the longer one is the greater.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

} // namespace

bool DayGroup::newerFirst(const QuorvelAPI::TimeEntryResponse& a, const QuorvelAPI::TimeEntryResponse& b)
{
    if (a.start != b.start) return a.start > b.start;
    // Ids compare as text, so at equal starts "e9" is listed before "e10". Equal entries give
    // false, as sorting requires.
    return compareCodePoints(a.id, b.id) > 0;
}

std::vector<DayGroup> DayGroup::group(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                      const UserTime& time)
{
    return group(entries, [&time](Instant start) { return time.dayKey(start); });
}

std::vector<DayGroup> DayGroup::group(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                      const std::function<DayKey(Instant)>& dayOf)
{
    // std::greater turns the map's order round, so walking it gives the newest day first.
    std::map<DayKey, std::vector<QuorvelAPI::TimeEntryResponse>, std::greater<>> byDay;
    for (const auto& entry : entries) byDay[dayOf(entry.start)].push_back(entry);

    std::vector<DayGroup> groups;
    groups.reserve(byDay.size());
    for (auto& [day, dayEntries] : byDay) {
        std::stable_sort(dayEntries.begin(), dayEntries.end(), newerFirst);
        groups.push_back(DayGroup{day, std::move(dayEntries)});
    }
    return groups;
}

double DayGroup::totalSeconds(Instant now) const
{
    double total = 0;
    for (const auto& entry : entries) {
        const double span = entry.stop.value_or(now).secondsSince(entry.start);
        // Each entry is floored before adding, so two of 1.9 seconds make 2, not 3. An end before
        // the start adds nothing rather than reducing the total.
        if (span > 0) total += std::floor(span);
    }
    return total;
}

} // namespace QuorvelKit
