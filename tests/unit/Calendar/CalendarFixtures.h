/*
 * Builds the activity values the calendar tests share: a fixed day, instants on it, spans between
 * them, and repositories and runs made from a name. Each function returns a fresh value, so tests
 * can change what they get.
 */
#pragma once

// Small activity values and times for the calendar pieces' tests: all in
// UTC on 2026-03-05 unless a test says otherwise.

#include "Activity/ActivityDay.h"
#include "Time/UserTime.h"
#include "support/TimeEntries.h"

namespace CalendarTest {

using QuorvelAPI::Instant;
using QuorvelKit::ActivityRepository;
using QuorvelKit::AgentRun;
using QuorvelKit::AgentSource;
using QuorvelKit::DateInterval;
using QuorvelKit::DayKey;

inline constexpr DayKey day{2026, 3, 5};

inline QuorvelKit::UserTime utc(bool hour12 = false)
{
    return QuorvelKit::UserTime(*QuorvelKit::UserTime::timeZoneNamed(QStringLiteral("UTC")), 1, hour12,
                                QuorvelKit::Durations::Format::hm);
}

// 2026-03-05 at h:m:s UTC.
inline Instant at(int h, int m = 0, double s = 0)
{
    // Seconds are added separately, so they may be fractional; hours and minutes go through the
    // shared helper.
    return *QuorvelTest::at(2026, 3, 5, h, m, 0, "UTC").addingSeconds(s);
}

inline DateInterval span(Instant from, Instant to) { return DateInterval{from, to}; }

// The path derives from the name, so two calls with one name describe the same repository.
inline ActivityRepository repo(const QString& name, bool isRepository = true)
{
    return ActivityRepository(QStringLiteral("/src/") + name, name, std::nullopt, isRepository);
}

inline AgentRun run(const QString& session, Instant from, Instant to, AgentSource source = AgentSource::claude,
                    const QString& repository = QStringLiteral("web"))
{
    return AgentRun{session, source, repo(repository), DateInterval{from, to}};
}

} // namespace CalendarTest
