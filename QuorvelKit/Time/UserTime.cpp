/*
 * Does the user's calendar work in one time zone through ICU: days, weeks, clock times, date text
 * and typed input. Conversions run on clones of m_calendar, which the constructor sets up with the
 * zone, the first weekday and the rules for clock changes. A DayKey enters ICU through setDay(),
 * which clears and clamps, and comes back through dayOf() in normalised form. The parsers build on
 * these conversions and return no value for text they cannot read.
 */
#include "Time/UserTime.h"

#include "Support/Trimming.h"
#include "Time/DateFormatters.h"
#include "Time/TypedText.h"

#include <QTimeZone>

#include <unicode/gregocal.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace QuorvelKit {

namespace {

// Calendar fields are clamped to these bounds before they reach ICU, whose
// fields are 32 bits wide. Together they stay inside ICU's range of about
// 5.8 million years, and each alone reaches beyond Instant's range.
constexpr qint64 kYearLimit = 1'000'000;
constexpr qint64 kMonthLimit = 12 * kYearLimit;
constexpr qint64 kDayLimit = 366 * kYearLimit;

int32_t clamped(qint64 value, qint64 limit)
{
    // The limit must itself fit 32 bits; the largest used here, 366,000,000, does.
    return int32_t(std::clamp(value, -limit, limit));
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of `b` tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<qint64>::max()
                                                          : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return product;
}

qint64 normalizedWeekStart(qint64 weekStart)
{
    // A C++ remainder keeps the sign of the dividend, so -1 % 7 is -1; adding 7 and reducing again
    // gives 6, Saturday.
    return ((weekStart % 7) + 7) % 7;
}

// An instant for ICU's milliseconds, saturating at the ends of Instant's range.
Instant instantFromUDate(UDate udate)
{
    if (const auto instant = Instant::fromUDate(udate)) return *instant;
    return Instant::fromMicros(udate < 0 ? std::numeric_limits<qint64>::min()
                                         : std::numeric_limits<qint64>::max());
}

// Sets a day and a clock time. Hours and minutes beyond a day carry over into
// the day first, so that they saturate with it.
void setDay(icu::Calendar& calendar, DayKey day, qint64 hour = 0, qint64 minute = 0)
{
    const qint64 minutes = saturatingAdd(saturatingMultiply(hour, 60), minute);
    // Division goes towards zero and the step below turns it into a floor: minute -30 first gives
    // 0 days and -30, then day -1 and minute 1410, which is 23:30 the day before.
    qint64 days = minutes / 1440;
    qint64 minuteOfDay = minutes % 1440;
    if (minuteOfDay < 0) {
        --days;
        minuteOfDay += 1440;
    }

    // Without clearing, seconds or weekday fields from an earlier use could affect the result.
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, clamped(day.year, kYearLimit));
    // ICU counts months from 0 and carries the excess over: month 13 becomes January of the next
    // year.
    calendar.set(UCAL_MONTH, clamped(day.month, kMonthLimit) - 1);
    calendar.set(UCAL_DATE, clamped(saturatingAdd(day.day, days), kDayLimit));
    calendar.set(UCAL_HOUR_OF_DAY, int32_t(minuteOfDay / 60));
    calendar.set(UCAL_MINUTE, int32_t(minuteOfDay % 60));
}

// Reading a field can make ICU recompute the pending ones, which is why the calendar is not const.
DayKey dayOf(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t year = calendar.get(UCAL_EXTENDED_YEAR, status);
    const int32_t month = calendar.get(UCAL_MONTH, status);
    const int32_t day = calendar.get(UCAL_DATE, status);
    return DayKey{year, qint64(month) + 1, day};
}

UDate udateOf(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate udate = calendar.getTime(status);
    return U_FAILURE(status) ? 0.0 : udate;
}

} // namespace

UserTime::UserTime(const icu::TimeZone& timeZone, qint64 weekStart, bool hour12,
                   Durations::Format durationFormat)
    : m_timeZone(timeZone.clone())
    , m_weekStart(weekStart)
    , m_hour12(hour12)
    , m_durationFormat(durationFormat)
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(*m_timeZone, fixedLocale(), status);
    // ICU numbers weekdays from 1 = Sunday, so Monday goes from 1 to 2.
    calendar->setFirstDayOfWeek(UCalendarDaysOfWeek(normalizedWeekStart(weekStart) + 1));
    // A repeated local time means its first occurrence, so a day starts at its
    // first instant; a skipped one moves forward by the change.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // If the clock jumps from 01:00 to 02:00, a requested 01:30 becomes 02:30.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    m_calendar = std::move(calendar);
}

std::unique_ptr<icu::TimeZone> UserTime::timeZoneNamed(const QString& identifier)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(TypedText::toIcu(identifier)));
    icu::UnicodeString id;
    // For a name it does not know ICU returns a zone called "Etc/Unknown" rather than null, so the
    // identifier has to be checked too.
    if (!zone || zone->getID(id) == icu::UnicodeString(u"Etc/Unknown")) return nullptr;
    return zone;
}

std::unique_ptr<icu::TimeZone> UserTime::systemTimeZone()
{
    // Qt's identifier comes first, then ICU's own detection, and UTC if neither gives a known
    // zone.
    if (auto zone = timeZoneNamed(QString::fromUtf8(QTimeZone::systemTimeZoneId()))) return zone;
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (host && host->getID(id) != icu::UnicodeString(u"Etc/Unknown")) return host;
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(u"UTC"));
}

const icu::Locale& UserTime::fixedLocale()
{
    static const icu::Locale locale("en_GB");
    return locale;
}

QString UserTime::timeZoneIdentifier() const
{
    icu::UnicodeString id;
    m_timeZone->getID(id);
    return TypedText::fromIcu(id);
}

bool operator==(const UserTime& a, const UserTime& b)
{
    // Zones are compared by identifier, so two names for the same clock rules count as different.
    return a.timeZoneIdentifier() == b.timeZoneIdentifier() && a.m_weekStart == b.m_weekStart
        && a.m_hour12 == b.m_hour12 && a.m_durationFormat == b.m_durationFormat;
}

std::unique_ptr<icu::Calendar> UserTime::makeCalendar() const
{
    // Setting a time or an option alters a calendar, so each caller works on its own copy and
    // m_calendar keeps its settings.
    return std::unique_ptr<icu::Calendar>(m_calendar->clone());
}

DayKey UserTime::dayKey(Instant instant) const
{
    auto calendar = makeCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(instant.toUDate(), status);
    return dayOf(*calendar);
}

Instant UserTime::startOfDay(DayKey day) const
{
    // Where a clock change skips the hour after midnight, this gives 01:00, the first instant of
    // that day.
    return dateAtTime(day, 0, 0);
}

Instant UserTime::dateAtTime(DayKey day, qint64 hour, qint64 minute) const
{
    auto calendar = makeCalendar();
    setDay(*calendar, day, hour, minute);
    return instantFromUDate(udateOf(*calendar));
}

// Computes the time twice, reading a repeated local time as its first and then as its last
// occurrence. The last one wins only if it is really later and not after `notAfter`. The first is
// returned otherwise, even if it lies after `notAfter`, so callers must compare the result
// themselves.
Instant UserTime::latestAtTime(DayKey day, qint64 hour, qint64 minute, Instant notAfter) const
{
    const Instant first = dateAtTime(day, hour, minute);
    auto calendar = makeCalendar();
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_LAST);
    setDay(*calendar, day, hour, minute);
    const Instant last = instantFromUDate(udateOf(*calendar));
    return last > first && last <= notAfter ? last : first;
}

DayKey UserTime::addingDays(qint64 days, DayKey day) const
{
    auto calendar = makeCalendar();
    // Noon stays clear of clock changes around midnight, which could otherwise shift the resulting
    // date.
    setDay(*calendar, day, 12);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, clamped(days, kDayLimit), status);
    return dayOf(*calendar);
}

qint64 UserTime::daysBetween(DayKey from, DayKey to) const
{
    // The calendar's Julian day numbers count whole calendar days, whatever
    // the length of the days between.
    auto calendar = makeCalendar();
    UErrorCode status = U_ZERO_ERROR;
    setDay(*calendar, from);
    const qint64 first = calendar->get(UCAL_JULIAN_DAY, status);
    setDay(*calendar, to);
    const qint64 second = calendar->get(UCAL_JULIAN_DAY, status);
    // 28 February to 1 March gives 1, or 2 in a leap year; a `to` before `from` gives a negative
    // count.
    return U_FAILURE(status) ? 0 : second - first;
}

DayKey UserTime::startOfWeek(Instant instant) const
{
    const DayKey day = dayKey(instant);
    auto calendar = makeCalendar();
    setDay(*calendar, day);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t weekday = calendar->get(UCAL_DAY_OF_WEEK, status); // 1 = Sunday
    // Days since the week began: a Wednesday with weeks from Monday gives (3 - 1 + 7) % 7 = 2, and
    // a Sunday gives (0 - 1 + 7) % 7 = 6.
    const qint64 offset = ((weekday - 1) - normalizedWeekStart(m_weekStart) + 7) % 7;
    return addingDays(-offset, day);
}

HourMinute UserTime::hourAndMinute(Instant instant) const
{
    auto calendar = makeCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(instant.toUDate(), status);
    const int32_t hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    const int32_t minute = calendar->get(UCAL_MINUTE, status);
    return HourMinute{hour, minute};
}

QString UserTime::formatDate(Instant instant, const QString& pattern) const
{
    const DateFormatters::Key key{pattern, false, m_timeZone, m_calendar, fixedLocale(),
                                  QStringLiteral("en_GB")};
    return DateFormatters::formatter(key).format(instant);
}

QString UserTime::dayTitle(DayKey day, Instant now) const
{
    const DayKey today = dayKey(now);
    if (day == today) return QStringLiteral("Today");
    // Steps back one calendar day, not 24 hours, so days of 23 or 25 hours do not upset it.
    if (day == addingDays(-1, today)) return QStringLiteral("Yesterday");
    return formatDate(startOfDay(day), day.year == today.year ? QStringLiteral("EEE, d MMM")
                                                              : QStringLiteral("EEE, d MMM yyyy"));
}

namespace {

// numericDate() and dayFieldOrder() share this key, so typed dates are read in the same order in
// which they are shown.
DateFormatters::Key numericDateKey(const UserTime& time, const QLocale& locale)
{
    const QString identifier = DateFormatters::localeIdentifier(locale);
    return DateFormatters::Key{QStringLiteral("yMd"), true, time.sharedTimeZone(), time.sharedCalendar(),
                               icu::Locale(identifier.toUtf8().constData()), identifier};
}

} // namespace

QString UserTime::numericDate(DayKey day, const QLocale& locale) const
{
    return DateFormatters::formatter(numericDateKey(*this, locale)).format(startOfDay(day));
}

std::array<UserTime::DayFieldPart, 3> UserTime::dayFieldOrder(const QLocale& locale) const
{
    QString pattern = DateFormatters::formatter(numericDateKey(*this, locale)).pattern();
    if (pattern.isEmpty()) pattern = QStringLiteral("d.M.y");

    struct Found { DayFieldPart part; qsizetype position; };
    std::vector<Found> found;
    // The order comes from where each letter first appears: "M/d/y" has M at 0, d at 2 and y at 4,
    // so month, day, year.
    for (const auto& [part, letter] : {std::pair{DayFieldPart::day, u'd'}, std::pair{DayFieldPart::month, u'M'},
                                       std::pair{DayFieldPart::year, u'y'}}) {
        const qsizetype position = pattern.indexOf(QChar(letter));
        if (position >= 0) found.push_back({part, position});
    }
    // If one of the letters is missing the order cannot be derived, and day, month, year is used.
    if (found.size() != 3) return {DayFieldPart::day, DayFieldPart::month, DayFieldPart::year};
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.position < b.position; });
    return {found[0].part, found[1].part, found[2].part};
}

std::optional<HourMinute> UserTime::parseClockTime(const QString& input, Instant now) const
{
    const QString text = trimmingWhitespace(input).toLower();
    if (text == u"now") return hourAndMinute(now);
    // A leading minus means that long before `now`: at 10:20, "-15" is 15 minutes back and gives
    // 10:05. Only the hour and minute are returned, so a step into the previous day does not show.
    if (text.startsWith(u'-')) {
        const auto seconds = Durations::parse(text.mid(1));
        if (!seconds) return std::nullopt;
        const auto earlier = now.addingSeconds(-double(*seconds));
        if (!earlier) return std::nullopt;
        return hourAndMinute(*earlier);
    }
    return ClockTime::parse(text);
}

std::optional<Instant> UserTime::parseStartTime(const QString& input, Instant now) const
{
    const QString text = trimmingWhitespace(input);
    // Handled here rather than by parseClockTime() because the date must survive: at 01:00, "-2h"
    // means 23:00 of the day before.
    if (text.startsWith(u'-')) {
        const auto seconds = Durations::parse(text.mid(1));
        if (!seconds) return std::nullopt;
        const auto earlier = now.addingSeconds(-double(*seconds));
        if (!earlier) return std::nullopt;
        constexpr qint64 minute = 60'000'000;
        // Floors to the whole minute, so 10:05:40 becomes 10:05:00. The correction below keeps
        // this a floor for instants before 1970 too.
        qint64 minutes = earlier->micros / minute;
        if (earlier->micros % minute < 0) --minutes;
        return Instant::fromMicros(minutes * minute);
    }
    const auto clock = parseClockTime(text, now);
    if (!clock) return std::nullopt;
    const DayKey today = dayKey(now);
    // With `now` as the bound, the second pass of a repeated hour is chosen only once that time
    // has come round again.
    const Instant start = latestAtTime(today, clock->hour, clock->minute, now);
    // A clock time still ahead today is taken as yesterday's: at 09:00, "23:30" means the evening
    // before.
    if (start <= now) return start;
    return latestAtTime(addingDays(-1, today), clock->hour, clock->minute, now);
}

// Collects the runs of digits and ignores whatever separates them. One run is the day, two are day
// and month in the locale's order, and three add the year. Missing parts come from `reference`, so
// "5" with a reference in March 2024 gives 5 March 2024.
std::optional<DayKey> UserTime::parseNumericDate(const QString& text, DayKey reference,
                                                 const QLocale& locale) const
{
    struct Run { qint64 value; qsizetype digits; };
    std::vector<Run> runs;
    thread_local const QRegularExpression digitRun(QStringLiteral(R"(\d+)"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = digitRun.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto value = TypedText::asciiInteger(match.capturedView(0));
        // The pattern takes digits of every script but asciiInteger() only ASCII ones, so a single
        // foreign or overflowing run refuses the whole text.
        if (!value) return std::nullopt;
        runs.push_back({*value, match.capturedLength(0)});
    }
    if (runs.empty() || runs.size() > 3) return std::nullopt;

    std::array<DayFieldPart, 3> order = dayFieldOrder(locale);
    // A leading run of four digits is a year in any locale, so "2024-03-05" reads as 5 March. With
    // only two runs the year is skipped below, so "2024-03" puts 2024 in the month and is refused.
    if (runs.front().digits == 4) order = {DayFieldPart::year, DayFieldPart::month, DayFieldPart::day};

    DayKey result{reference.year, reference.month, 0};
    auto fill = [&result](DayFieldPart part, const Run& run) {
        switch (part) {
        case DayFieldPart::day: result.day = run.value; break;
        case DayFieldPart::month: result.month = run.value; break;
        // The number of digits decides, not the value: "24" becomes 2024 while "024" stays 24.
        case DayFieldPart::year: result.year = run.digits <= 2 ? run.value + 2000 : run.value; break;
        }
    };
    if (runs.size() == 1) {
        fill(DayFieldPart::day, runs[0]);
    } else {
        size_t next = 0;
        for (DayFieldPart part : order) {
            if (runs.size() == 2 && part == DayFieldPart::year) continue;
            fill(part, runs[next++]);
        }
    }
    if (result.month < 1 || result.month > 12 || result.day < 1 || result.day > 31) return std::nullopt;
    if (result.year < -kYearLimit || result.year > kYearLimit) return std::nullopt;
    // The round trip through the calendar catches days the month does not have: 31 April comes
    // back as 1 May, differs and is refused.
    if (dayKey(startOfDay(result)) != result) return std::nullopt;
    return result;
}

} // namespace QuorvelKit
