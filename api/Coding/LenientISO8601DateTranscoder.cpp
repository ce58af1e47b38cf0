/*
 * Turns an instant into UTC text with milliseconds and reads such text back; input that cannot be
 * converted ends in an exception, not in a substitute value.
 */
#include "Coding/LenientISO8601DateTranscoder.h"

#include "Coding/CivilDate.h"
#include "Coding/DecodingError.h"
#include "Coding/EncodingError.h"
#include "Coding/ISO8601Reader.h"

namespace QuorvelAPI {

QString LenientISO8601DateTranscoder::encode(Instant instant)
{
    // 0001-01-01T00:00:00.000Z and 9999-12-31T23:59:59.999Z: the four-digit
    // years the reader takes.
    constexpr qint64 firstMillis = -62'135'596'800'000;
    constexpr qint64 lastMillis = 253'402'300'799'999;
    const qint64 millis = instant.flooredMillis();
    // The check sees the floored value, so an instant up to 999 µs after lastMillis still passes
    // and is written as 23:59:59.999.
    if (millis < firstMillis || millis > lastMillis)
        throw EncodingError(QString(), QStringLiteral("Date outside the years 0001 to 9999: %1 µs since 1970")
                                           .arg(instant.micros));
    qint64 days = millis / 86'400'000;
    qint64 rest = millis % 86'400'000;
    // Division truncates toward zero, so an instant before 1970 can leave a negative remainder.
    // Borrowing a day brings it into 0 to 86,399,999: for millis = -1, days goes from 0 to -1 and
    // the text is 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 86'400'000;
        --days;
    }
    const CivilDate::Date date = CivilDate::civilFromDays(days);
    const int ms = static_cast<int>(rest % 1000);
    const qint64 secs = rest / 1000;
    const int h = static_cast<int>(secs / 3600);
    const int m = static_cast<int>(secs / 60 % 60);
    const int s = static_cast<int>(secs % 60);
    return QString::asprintf("%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<long long>(date.year), date.month,
                             date.day, h, m, s, ms);
}

Instant LenientISO8601DateTranscoder::decode(QStringView text)
{
    if (auto instant = readISO8601(text, ISO8601Rules::server())) return *instant;
    throw DecodingError(DecodingError::Kind::dataCorrupted, QString(),
                        QStringLiteral("Not an ISO 8601 date: ") + text.toString());
}

} // namespace QuorvelAPI
