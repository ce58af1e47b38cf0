#pragma once

#include "Coding/Instant.h"
#include "Records/TimeEntryResponse.h"
#include "Services/Desktop/TimeAwayPrompt.h"

#include <optional>
#include <utility>

namespace Quorvel {

class Desktop;

// The desktop's time away: idle stretches and sleeps longer than the user's
// limit while a timer runs, the question of what to do with that time (the
// controller's prompt) and carrying out its answer. Main thread only; made
// and owned by the controller.
class DesktopTimeAway {
public:
    using Instant = QuorvelAPI::Instant;
    using TimeEntryResponse = QuorvelAPI::TimeEntryResponse;

    explicit DesktopTimeAway(Desktop& desktop) : m_desktop(desktop) {}

    void checkIdle(const std::optional<TimeEntryResponse>& running, Instant now, double idle);
    void willSleep();
    void didWake();
    void ask(Instant since, const TimeEntryResponse& entry);
    void carryOut(TimeAwayPrompt::Answer answer);

    const std::optional<Instant>& awaySince() const { return m_awaySince; }
    const std::optional<Instant>& asleepSince() const { return m_asleepSince; }
    bool asking() const { return m_asking; }

private:
    Desktop& m_desktop;
    std::optional<Instant> m_awaySince;
    std::optional<Instant> m_asleepSince;
    bool m_asking = false;
    // The question on screen: since when, about which entry.
    std::optional<std::pair<Instant, TimeEntryResponse>> m_asked;
    bool m_presented = false;
};

} // namespace Quorvel
