// Time away: idle stretches and sleeps longer than the user's limit, and the
// question of what to do with that time.
#include "Services/Desktop/DesktopTimeAway.h"

#include "Services/Desktop/Desktop.h"

#include "AppActivation.h"
#include "Entries/EntryDetails.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

// The limit in seconds, whatever the settings hold (no overflow).
double limitSeconds(qint64 idleMinutes) { return double(idleMinutes) * 60.0; }

} // namespace

void DesktopTimeAway::checkIdle(const std::optional<TimeEntryResponse>& running, Instant now, double idle)
{
    if (!m_desktop.m_settings->detectIdle() || !running) {
        m_awaySince.reset();
        return;
    }
    if (!std::isfinite(idle)) return;
    if (!m_awaySince && idle >= limitSeconds(m_desktop.m_settings->idleMinutes())) {
        // The moment of the last input; an entry started after it counts from its start.
        const Instant lastInput = now.addingSeconds(-idle).value_or(running->start);
        m_awaySince = std::max(lastInput, running->start);
        return;
    }
    if (m_awaySince && idle < 5) {
        const Instant since = *m_awaySince;
        m_awaySince.reset();
        ask(since, *running);
    }
}

void DesktopTimeAway::willSleep() { m_asleepSince = m_desktop.currentTime(); }

void DesktopTimeAway::didWake()
{
    // A notice whose time ran out while the computer slept goes now.
    m_desktop.m_model->notices()->checkTime();
    if (!m_desktop.m_settings->detectIdle()) return;
    const std::optional<TimeEntryResponse> running = m_desktop.runningEntry();
    if (!m_asleepSince || !m_desktop.m_model->tracker() || !running) return;
    const Instant asleep = *m_asleepSince;
    m_asleepSince.reset();
    if (m_desktop.currentTime().secondsSince(asleep) < limitSeconds(m_desktop.m_settings->idleMinutes())) return;
    m_awaySince.reset();
    ask(std::max(running->start, asleep), *running);
}

void DesktopTimeAway::ask(Instant since, const TimeEntryResponse& entry)
{
    const QuorvelKit::Tracker* tracker = m_desktop.m_model->tracker();
    if (m_asking || !tracker) return;
    m_asking = true;
    m_asked = std::pair(since, entry);
    const QString message = QStringLiteral("You were away for ")
        + QuorvelKit::Durations::short_(m_desktop.currentTime().secondsSince(since));
    const QString description = entry.description.isEmpty() ? QStringLiteral("No description") : entry.description;
    const QString informative = QStringLiteral("Since ") + Desktop::clockTime(since, tracker->time())
        + QStringLiteral(", while ") + QuorvelKit::ShownText::quoted(description) + QStringLiteral(" was running. What should happen to that time?");
    m_desktop.m_services.activation->activate(0);
    m_desktop.m_prompt->ask(message, informative);
    if (!m_presented && m_desktop.m_services.presentTimeAway) {
        m_presented = true;
        m_desktop.m_services.presentTimeAway(*m_desktop.m_prompt);
    }
}

void DesktopTimeAway::carryOut(TimeAwayPrompt::Answer answer)
{
    if (!m_asked) return;
    const auto [since, entry] = *m_asked;
    m_asked.reset();
    m_asking = false;
    const std::optional<TimeEntryResponse> running = m_desktop.runningEntry();
    if (answer == TimeAwayPrompt::Answer::keep || !running || running->id != entry.id) {
        emit m_desktop.timeAwayAnswered();
        return;
    }
    // Named values, not temporaries, become the task's parameters.
    const std::optional<QuorvelKit::EntryDetails> again = answer == TimeAwayPrompt::Answer::discardAndContinue
        ? std::optional(QuorvelKit::details(entry))
        : std::nullopt;
    // Not awaited: the app model reports a failed stop or start itself; the
    // new timer starts only after the stop succeeded.
    runInBackground("Answering the time-away question",
                    [self = QPointer<Desktop>(&m_desktop), model = QPointer<AppModel>(m_desktop.m_model), at = since,
                     again]() -> QCoro::Task<void> {
                        bool stopped = false;
                        if (model) stopped = co_await model->stopTimer(at);
                        if (stopped && again && model) co_await model->startTimer(*again);
                        if (self) emit self->timeAwayAnswered();
                    });
}

} // namespace Quorvel
