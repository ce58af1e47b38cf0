#pragma once

#include "Coding/Instant.h"
#include "Records/TimeEntryResponse.h"

#include <QString>

#include <optional>

namespace Quorvel {

class Desktop;

// The desktop's Pomodoro intervals: each completed focus interval of the
// running entry is announced once; with auto-stop the timer stops where the
// interval ended and a break runs (the controller's `breakEnds`), whose end
// is announced too, naming the entry it paused. Main thread only; made and
// owned by the controller.
class DesktopPomodoro {
public:
    using Instant = QuorvelAPI::Instant;
    using TimeEntryResponse = QuorvelAPI::TimeEntryResponse;

    explicit DesktopPomodoro(Desktop& desktop) : m_desktop(desktop) {}

    void check(const std::optional<TimeEntryResponse>& running, Instant now);
    // "Ready to continue “…”?"
    static QString continueText(const TimeEntryResponse& paused);
    void stopAtIntervalEnd(Instant intervalEnd, Instant now);

    // The entry the break stopped; none once a timer runs again.
    const std::optional<TimeEntryResponse>& pausedEntry() const { return m_pausedEntry; }
    void setPausedEntry(std::optional<TimeEntryResponse> entry) { m_pausedEntry = std::move(entry); }

private:
    Desktop& m_desktop;
    std::optional<TimeEntryResponse> m_pausedEntry;
};

} // namespace Quorvel
