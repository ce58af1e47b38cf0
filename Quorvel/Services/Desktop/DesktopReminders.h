#pragma once

#include "Coding/Instant.h"
#include "Records/TimeEntryResponse.h"
#include "Splitting/UntrackedActivity.h"

#include <QString>

#include <optional>

namespace Quorvel {

class Desktop;

// The desktop's tracking reminders: while no timer runs in the user's
// reminder hours, a reminder to track, naming the project when agents worked
// meanwhile, and its "Start from" answer. Main thread only; made and owned
// by the controller.
class DesktopReminders {
public:
    using Instant = QuorvelAPI::Instant;
    using TimeEntryResponse = QuorvelAPI::TimeEntryResponse;
    // The project a reminder named and since when agents worked in it.
    struct Reminded {
        QString projectId;
        Instant since;
        friend bool operator==(const Reminded&, const Reminded&) = default;
    };

    explicit DesktopReminders(Desktop& desktop) : m_desktop(desktop) {}

    void check(const std::optional<TimeEntryResponse>& running, Instant now, double idle);
    static std::optional<Reminded> subject(const QuorvelKit::UntrackedActivity::Stretch& stretch);
    // Starts the reminded project from when its work began.
    void startFrom();
    // A timer stopped at `at`: reminders count from there.
    void noteStop(Instant at) { m_lastStop = at; }

    const std::optional<Instant>& lastReminder() const { return m_lastReminder; }
    const std::optional<Reminded>& remindedOf() const { return m_remindedOf; }
    void setRemindedOf(std::optional<Reminded> reminded) { m_remindedOf = std::move(reminded); }
    const std::optional<Instant>& lastStop() const { return m_lastStop; }

private:
    Desktop& m_desktop;
    std::optional<Instant> m_lastReminder;
    std::optional<Reminded> m_remindedOf;
    std::optional<Instant> m_lastStop;
};

} // namespace Quorvel
