/*
 * Expresses the distance between two instants as one calendar unit with a count, then puts it into
 * words through ICU. named() calls offset() first, so the zone affects the unit and count while
 * the locale shapes the wording. An ICU failure gives a zero offset or an empty string.
 */
#include "Time/RelativeDate.h"

#include "Time/DateFormatters.h"
#include "Time/UserTime.h"

#include <unicode/gregocal.h>
#include <unicode/reldatefmt.h>

#include <memory>

namespace QuorvelKit::RelativeDate {

namespace {

std::unique_ptr<icu::TimeZone> zoneFor(const QString& identifier)
{
    if (!identifier.isEmpty())
        if (auto zone = UserTime::timeZoneNamed(identifier)) return zone;
    return UserTime::systemTimeZone();
}

URelativeDateTimeUnit icuUnit(Unit unit)
{
    switch (unit) {
    case Unit::year: return UDAT_REL_UNIT_YEAR;
    case Unit::month: return UDAT_REL_UNIT_MONTH;
    case Unit::week: return UDAT_REL_UNIT_WEEK;
    case Unit::day: return UDAT_REL_UNIT_DAY;
    case Unit::hour: return UDAT_REL_UNIT_HOUR;
    case Unit::minute: return UDAT_REL_UNIT_MINUTE;
    case Unit::second: break;
    }
    return UDAT_REL_UNIT_SECOND;
}

} // namespace

Offset offset(Instant date, Instant now, const QString& timeZone)
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the raw zone pointer, hence release(): ownership passes to it and
    // nothing here may delete the zone.
    icu::GregorianCalendar calendar(zoneFor(timeZone).release(), icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) return {};
    calendar.setTime(now.toUDate(), status);
    // fieldDifference moves the calendar on by the whole units it counted, so
    // each smaller unit counts only what the larger ones left.
    static constexpr std::pair<UCalendarDateFields, Unit> fields[] = {
        {UCAL_YEAR, Unit::year},   {UCAL_MONTH, Unit::month},   {UCAL_WEEK_OF_YEAR, Unit::week},
        {UCAL_DATE, Unit::day},    {UCAL_HOUR_OF_DAY, Unit::hour}, {UCAL_MINUTE, Unit::minute},
        {UCAL_SECOND, Unit::second}};
    // The first non-zero count ends the search, and what is left over is dropped: 25 hours back,
    // with no clock change between, counts 0 years, months and weeks, then -1 day.
    for (const auto& [field, unit] : fields) {
        const int32_t count = calendar.fieldDifference(date.toUDate(), field, status);
        if (U_FAILURE(status)) return {};
        if (count != 0) return {unit, count};
    }
    return {};
}

QString named(Instant date, Instant now, const QLocale& locale, const QString& timeZone)
{
    const Offset found = offset(date, now, timeZone);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(DateFormatters::localeIdentifier(locale).toUtf8().constData());
    icu::RelativeDateTimeFormatter formatter(icuLocale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    // format() uses a name such as "yesterday" where the language has one for the count, and a
    // number otherwise.
    formatter.format(double(found.count), icuUnit(found.unit), text, status);
    if (U_FAILURE(status)) return {};
    // The buffer belongs to the local `text`, so its characters are copied into the result.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace QuorvelKit::RelativeDate
