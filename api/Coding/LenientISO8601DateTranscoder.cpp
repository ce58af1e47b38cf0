#include "Coding/LenientISO8601DateTranscoder.h"

#include "Coding/DecodingError.h"

#include <optional>

namespace QuorvelAPI {

namespace {

constexpr qint64 microsPerSecond = 1'000'000;
constexpr qint64 microsPerDay = 86'400 * microsPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

struct Civil {
    qint64 year;
    unsigned month;
    unsigned day;
};

constexpr Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

constexpr bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr unsigned daysInMonth(qint64 y, unsigned m)
{
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos].unicode(); }

    bool literal(char16_t c)
    {
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }

    // Exactly `count` ASCII digits.
    std::optional<unsigned> digits(int count)
    {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = peek();
            if (c < u'0' || c > u'9') return std::nullopt;
            value = value * 10 + (c - u'0');
            ++m_pos;
        }
        return value;
    }

    // A run of one or more digits, of which the first three count as
    // milliseconds and the rest are dropped.
    std::optional<unsigned> fractionMillis()
    {
        unsigned value = 0;
        int count = 0;
        for (char16_t c = peek(); c >= u'0' && c <= u'9'; c = peek()) {
            if (count < 3) value = value * 10 + (c - u'0');
            ++count;
            ++m_pos;
        }
        if (count == 0) return std::nullopt;
        for (int i = count; i < 3; ++i) value *= 10;
        return value;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<Instant> parse(QStringView text)
{
    Reader r(text);
    const auto year = r.digits(4);
    if (!year || !r.literal(u'-')) return std::nullopt;
    const auto month = r.digits(2);
    if (!month || !r.literal(u'-')) return std::nullopt;
    const auto day = r.digits(2);
    if (!day || !r.literal(u'T')) return std::nullopt;
    const auto hour = r.digits(2);
    if (!hour || !r.literal(u':')) return std::nullopt;
    const auto minute = r.digits(2);
    if (!minute || !r.literal(u':')) return std::nullopt;
    const auto second = r.digits(2);
    if (!second) return std::nullopt;
    unsigned millis = 0;
    if (r.literal(u'.')) {
        const auto fraction = r.fractionMillis();
        if (!fraction) return std::nullopt;
        millis = *fraction;
    }

    int offsetMinutes = 0;
    if (!r.literal(u'Z') && !r.literal(u'z')) {
        int sign = 0;
        if (r.literal(u'+')) sign = 1;
        else if (r.literal(u'-')) sign = -1;
        else return std::nullopt;
        const auto offHours = r.digits(2);
        if (!offHours) return std::nullopt;
        r.literal(u':');
        const auto offMinutes = r.digits(2);
        if (!offMinutes || *offHours > 23 || *offMinutes > 59) return std::nullopt;
        offsetMinutes = sign * static_cast<int>(*offHours * 60 + *offMinutes);
    }
    if (!r.atEnd()) return std::nullopt;

    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

    const qint64 days = daysFromCivil(*year, *month, *day);
    const qint64 seconds = static_cast<qint64>(*hour) * 3600 + *minute * 60 + *second - offsetMinutes * 60;
    return Instant::fromMicros(days * microsPerDay + seconds * microsPerSecond + static_cast<qint64>(millis) * 1000);
}

} // namespace

QString LenientISO8601DateTranscoder::encode(Instant instant)
{
    const qint64 millis = instant.flooredMillis();
    qint64 days = millis / 86'400'000;
    qint64 rest = millis % 86'400'000;
    if (rest < 0) {
        rest += 86'400'000;
        --days;
    }
    const Civil date = civilFromDays(days);
    const int ms = static_cast<int>(rest % 1000);
    const qint64 secs = rest / 1000;
    const int h = static_cast<int>(secs / 3600);
    const int m = static_cast<int>(secs / 60 % 60);
    const int s = static_cast<int>(secs % 60);
    return QString::asprintf("%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(date.year), date.month,
                             date.day, h, m, s, ms);
}

Instant LenientISO8601DateTranscoder::decode(QStringView text)
{
    if (auto instant = parse(text)) return *instant;
    throw DecodingError(DecodingError::Kind::dataCorrupted, QString(),
                        QStringLiteral("Not an ISO 8601 date: ") + text.toString());
}

} // namespace QuorvelAPI
