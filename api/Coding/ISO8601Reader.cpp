/*
 * Reads an ISO 8601 text into an instant in one pass from left to right, without backtracking. The
 * Reader cursor checks the shape, and only then are the ranges tested and the parts added up as
 * microseconds. Any failure gives no value.
 */
#include "Coding/ISO8601Reader.h"

#include "Coding/CivilDate.h"

#include <algorithm>

namespace QuorvelAPI {

namespace {

constexpr qint64 microsPerSecond = 1'000'000;
constexpr qint64 microsPerDay = 86'400 * microsPerSecond;
// 0001-01-01T00:00:00Z and the last microsecond of 9999-12-31 in UTC: an
// offset may carry a four-digit local time past either end, and no writer of
// the system writes such an instant back.
constexpr qint64 firstMicros = -62'135'596'800'000'000;
constexpr qint64 lastMicros = 253'402'300'799'999'999;

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    // Past the end this yields a null character, which is neither a digit nor an expected literal,
    // so truncated text fails without separate bounds checks.
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos].unicode(); }
    qsizetype remaining() const { return m_text.size() - m_pos; }

    bool literal(char16_t c)
    {
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }

    // Exactly `count` ASCII digits.
    std::optional<int> digits(int count)
    {
        // A failure leaves the digits already read consumed, so the caller must give up and not
        // try another form.
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = peek();
            if (c < u'0' || c > u'9') return std::nullopt;
            value = value * 10 + (c - u'0');
            ++m_pos;
        }
        return value;
    }

    // A run of one or more digits as microseconds, of which the first
    // `kept` count and the rest are dropped.
    std::optional<qint64> fractionMicros(int kept)
    {
        qint64 value = 0;
        int count = 0;
        for (char16_t c = peek(); c >= u'0' && c <= u'9'; c = peek()) {
            // Digits past `kept` are consumed but not added, so a run of any length cannot
            // overflow the value.
            if (count < kept) value = value * 10 + (c - u'0');
            ++count;
            ++m_pos;
        }
        if (count == 0) return std::nullopt;
        // Scales the kept digits to six places. With three kept, "5" becomes 500000, and "1239"
        // becomes 123 and then 123000.
        for (int i = std::min(count, kept); i < 6; ++i) value *= 10;
        return value;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<Instant> readISO8601(QStringView text, const ISO8601Rules& rules)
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
    qint64 fraction = 0;
    const bool fractional = r.literal(u'.');
    if (fractional) {
        const auto micros = r.fractionMicros(rules.fractionDigits);
        if (!micros) return std::nullopt;
        fraction = *micros;
    }

    int offsetMinutes = 0;
    if (!r.literal(u'Z') && !(rules.lowerCaseZ && r.literal(u'z'))) {
        int sign = 0;
        if (r.literal(u'+')) sign = 1;
        else if (r.literal(u'-')) sign = -1;
        else return std::nullopt;
        // The sign is already consumed, so "02:00" leaves five characters and "0200" four. Other
        // lengths fail in the digits or at the atEnd check.
        const bool colon = r.remaining() == 5;
        if (!colon && rules.compactOffsetNeedsFraction && !fractional) return std::nullopt;
        const auto offHours = r.digits(2);
        if (!offHours || (colon && !r.literal(u':'))) return std::nullopt;
        const auto offMinutes = r.digits(2);
        if (!offMinutes || *offHours > 23 || *offMinutes > 59) return std::nullopt;
        offsetMinutes = sign * (*offHours * 60 + *offMinutes);
    }
    if (!r.atEnd()) return std::nullopt;

    // The month is tested first, so daysInMonth is asked only about months 1 to 12.
    if (*month < 1 || *month > 12 || *day < 1 || *day > CivilDate::daysInMonth(*year, *month)) return std::nullopt;
    // A leap second, written as 60, is refused.
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

    const qint64 days = CivilDate::daysFromCivil(*year, *month, *day);
    // Local time minus its offset is UTC. The result may be negative: 01:30+02:00 gives 5400 -
    // 7200 = -1800, which the sum below carries into the previous day.
    const qint64 seconds = qint64(*hour) * 3600 + *minute * 60 + *second - qint64(offsetMinutes) * 60;
    const qint64 micros = days * microsPerDay + seconds * microsPerSecond + fraction;
    // Tested after the offset is applied: 0001-01-01T00:00:00+01:00 lies an hour before the first
    // instant and is refused.
    if (micros < firstMicros || micros > lastMicros) return std::nullopt;
    return Instant::fromMicros(micros);
}

} // namespace QuorvelAPI
