// The two ISO 8601 readers share one grammar and differ only where their
// rules do: the server's texts (milliseconds, "z", ±HHMM always) and the
// agent logs' timestamps (microseconds, "Z" only, ±HHMM only after a
// fraction).
#include "AgentLogs/AgentLogParser.h"
#include "Coding/ISO8601Reader.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using QuorvelAPI::Instant;

// 2024-03-05T09:30:00Z
constexpr qint64 readerNineThirty = 1'709'631'000'000'000;

TEST(ISO8601Reader, ServerAndLogRulesDifferOnlyWhereTheySay)
{
    struct Case {
        const char* text;
        std::optional<qint64> server; // µs after readerNineThirty
        std::optional<qint64> logs;
    };
    const Case cases[] = {
        // both
        {"2024-03-05T09:30:00Z", 0, 0},
        {"2024-03-05T11:30:00+02:00", 0, 0},
        {"2024-03-05T09:30:00.5Z", 500'000, 500'000},
        {"2024-03-05T09:30:00.123Z", 123'000, 123'000},
        // the fraction: milliseconds or microseconds, cut, never rounded
        {"2024-03-05T09:30:00.123456Z", 123'000, 123'456},
        {"2024-03-05T09:30:00.1234569Z", 123'000, 123'456},
        {"2024-03-05T09:30:00.9999999Z", 999'000, 999'999},
        // a lower-case zone
        {"2024-03-05T09:30:00z", 0, std::nullopt},
        {"2024-03-05T09:30:00.123z", 123'000, std::nullopt},
        // an offset without its colon
        {"2024-03-05T11:30:00+0200", 0, std::nullopt},
        {"2024-03-05T11:30:00.25+0200", 250'000, 250'000},
        // refused by both
        {"2024-03-05T09:30:00", std::nullopt, std::nullopt},
        {"2024-03-05T09:30:00.Z", std::nullopt, std::nullopt},
        {"2024-03-05T09:30:00+02", std::nullopt, std::nullopt},
        {"2024-03-05T09:30:00+02:0", std::nullopt, std::nullopt},
        {"2024-03-05T09:30:00.1+020", std::nullopt, std::nullopt},
        {"2024-03-05T09:30:00+24:00", std::nullopt, std::nullopt},
        {"2024-02-30T09:30:00Z", std::nullopt, std::nullopt},
        {"2024-03-05T09:30:00Z ", std::nullopt, std::nullopt},
        // outside the years 0001 to 9999 in UTC
        {"0000-06-01T00:00:00Z", std::nullopt, std::nullopt},
        {"0001-01-01T00:30:00+01:00", std::nullopt, std::nullopt},
        {"9999-12-31T23:30:00-01:00", std::nullopt, std::nullopt},
        {"9999-12-31T23:59:59.9999999-00:01", std::nullopt, std::nullopt},
    };
    const auto at = [](std::optional<qint64> micros) {
        return micros ? std::optional(Instant::fromMicros(readerNineThirty + *micros)) : std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(QuorvelAPI::readISO8601(text, QuorvelAPI::ISO8601Rules::server()), at(c.server));
        EXPECT_EQ(QuorvelKit::AgentLogParser::parseTimestamp(text), at(c.logs));
    }
}

} // namespace
