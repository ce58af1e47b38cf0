#include "Time/DayKey.h"

#include "Time/TypedText.h"
#include "Time/UserTime.h"

#include <algorithm>
#include <memory>

namespace QuorvelKit {

namespace {

// The report calendar and its texts: the user time of the zone "UTC" holds a
// Gregorian calendar ("en_GB") in that zone and writes dates through the
// shared formatter cache under (pattern, fixed, "UTC", Gregorian, "en_GB").
// Made once, thread-safe, and only read afterwards; every operation works on
// a clone of its calendar.
const UserTime& reportTime()
{
    static const UserTime time = [] {
        const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone(u"UTC"));
        return UserTime(*utc, 0, false, Durations::Format::hms);
    }();
    return time;
}

// A clone of the report calendar set to the day's noon.
std::unique_ptr<icu::Calendar> calendarAtNoon(const DayKey& day)
{
    std::unique_ptr<icu::Calendar> calendar(reportTime().calendar().clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(day.noonUTC().toUDate(), status);
    return calendar;
}

} // namespace

QString DayKey::description() const
{
    // Every day key of a calendar is written this way, often: no format parsing.
    if (year < 0 || year > 9999 || month < 0 || month > 99 || day < 0 || day > 99)
        return QString::asprintf("%04lld-%02lld-%02lld", year, month, day);
    const char16_t text[10] = {char16_t(u'0' + year / 1000),       char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),    char16_t(u'0' + year % 10),
                               u'-',                               char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10),        u'-',
                               char16_t(u'0' + day / 10),          char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

std::optional<DayKey> DayKey::parse(const QString& text)
{
    thread_local const QRegularExpression expression =
        TypedText::anchored(QStringLiteral(R"((\d{4})-(\d{2})-(\d{2}))"));
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const auto year = TypedText::asciiInteger(match.capturedView(1));
    const auto month = TypedText::asciiInteger(match.capturedView(2));
    const auto day = TypedText::asciiInteger(match.capturedView(3));
    if (!year || !month || !day) return std::nullopt;
    return DayKey{*year, *month, *day};
}

QuorvelAPI::Instant DayKey::noonUTC() const { return reportTime().dateAtTime(*this, 12, 0); }

DayKey DayKey::fromUTC(QuorvelAPI::Instant instant) { return reportTime().dayKey(instant); }

DayKey DayKey::plusDays(qint64 days) const { return reportTime().addingDays(days, *this); }

DayKey DayKey::plusMonths(qint64 months) const
{
    const auto calendar = calendarAtNoon(*this);
    UErrorCode status = U_ZERO_ERROR;
    // ICU's fields are 32 bits; a million years of months is beyond any day.
    calendar->add(UCAL_MONTH, int32_t(std::clamp<qint64>(months, -12'000'000, 12'000'000)), status);
    return DayKey{calendar->get(UCAL_EXTENDED_YEAR, status), qint64(calendar->get(UCAL_MONTH, status)) + 1,
                  calendar->get(UCAL_DATE, status)};
}

qint64 DayKey::daysUntil(const DayKey& other) const { return reportTime().daysBetween(*this, other); }

int DayKey::weekdayIndex() const
{
    UErrorCode status = U_ZERO_ERROR;
    return calendarAtNoon(*this)->get(UCAL_DAY_OF_WEEK, status) - 1; // ICU: 1 = Sunday
}

QString DayKey::formatted(const QString& pattern) const { return reportTime().formatDate(noonUTC(), pattern); }

} // namespace QuorvelKit
