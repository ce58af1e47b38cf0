// Pomodoro intervals: each completed focus interval of the running entry is
// announced once; with auto-stop the timer stops where the interval ended
// and a break runs, whose end is announced too.
#include "Services/Desktop/DesktopPomodoro.h"

#include "Services/Desktop/Desktop.h"

#include "Kit/ActionModel.h"
#include "Records/MeResponse.h"
#include "Services/AppModel/AppModel.h"
#include "SoundPlayer.h"
#include "Support/UserDefaults.h"
#include "Time/Pomodoro.h"
#include "Support/ShownText.h"

#include <algorithm>
#include <limits>

namespace Quorvel {

namespace {

const QString lastKey = QStringLiteral("pomodoroLast");

// `from` plus the seconds, held at the ends of the range of instants.
QuorvelAPI::Instant saturatingAdd(QuorvelAPI::Instant from, double seconds)
{
    if (const auto sum = from.addingSeconds(seconds)) return *sum;
    return QuorvelAPI::Instant::fromMicros(seconds < 0 ? std::numeric_limits<qint64>::min()
                                                       : std::numeric_limits<qint64>::max());
}

} // namespace

QString DesktopPomodoro::continueText(const TimeEntryResponse& paused)
{
    const QString description = paused.description.isEmpty() ? QStringLiteral("No description") : paused.description;
    return QStringLiteral("Ready to continue ") + QuorvelKit::ShownText::quoted(description) + u'?';
}

void DesktopPomodoro::check(const std::optional<TimeEntryResponse>& running, Instant now)
{
    const std::optional<QuorvelAPI::MeResponse>& me = m_desktop.m_model->me();
    if (!me || !me->preferences.pomodoroEnabled) {
        m_desktop.setBreakEnds(std::nullopt);
        return;
    }
    const QuorvelAPI::PreferencesResponse& preferences = me->preferences;

    if (m_desktop.m_breakEnds && now >= *m_desktop.m_breakEnds) {
        m_desktop.setBreakEnds(std::nullopt);
        const QString kind = Notifier::name(Notifier::Kind::breakOver);
        m_desktop.notifier().center().add(
            {kind, QStringLiteral("Break's over"),
             m_pausedEntry ? continueText(*m_pausedEntry) : QStringLiteral("Ready for the next focus interval?"), true,
             kind});
    }

    if (!running) return;
    // A focus length of 0 or less has no intervals: nothing is announced.
    const qint64 minutes = preferences.pomodoroMinutes;
    const qint64 count = QuorvelKit::Pomodoro::completedIntervals(minutes, now.secondsSince(running->start));
    if (minutes <= 0 || count <= 0) return;
    const QString key = running->id + QStringLiteral(":") + QString::number(count);
    if (m_desktop.m_services.defaults->value(lastKey) == QVariant(key)) return;
    m_desktop.m_services.defaults->setValue(lastKey, key);
    m_desktop.m_services.sound->play(QStringLiteral("Glass"));

    const qint64 breakMinutes = std::max<qint64>(preferences.pomodoroBreakMinutes, 0);
    QString body;
    if (preferences.pomodoroAutoStop) {
        m_pausedEntry = running;
        m_desktop.setBreakEnds(saturatingAdd(now, double(breakMinutes) * 60));
        const Instant intervalEnd = saturatingAdd(running->start, double(count) * double(minutes) * 60);
        stopAtIntervalEnd(intervalEnd, now);
        body = QString::number(minutes) + QStringLiteral(" minutes of focus done. The timer stopped; take ")
            + QString::number(breakMinutes) + QStringLiteral(" minutes off.");
    } else {
        body = QString::number(minutes) + QStringLiteral(" minutes of focus done. Take ")
            + QString::number(breakMinutes) + QStringLiteral(" minutes off.");
    }
    const QString kind = Notifier::name(Notifier::Kind::focusDone);
    m_desktop.notifier().center().add({kind, QStringLiteral("Time for a break"), body, true, kind});
}

void DesktopPomodoro::stopAtIntervalEnd(Instant intervalEnd, Instant now)
{
    const Instant at = std::min(intervalEnd, now);
    // Not awaited: the app model reports a failed stop itself.
    runInBackground("Stopping the timer at the interval's end",
                    [model = QPointer<AppModel>(m_desktop.m_model), at]() -> QCoro::Task<void> {
                        if (model) co_await model->stopTimer(at);
                    });
}

} // namespace Quorvel
