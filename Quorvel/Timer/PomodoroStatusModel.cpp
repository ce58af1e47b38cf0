/*
 * Turns the Pomodoro settings, a running timer's start and a break's end into the label shown in
 * the timer bar. status() depends only on its inputs and the given moment; refresh() feeds it the
 * stored inputs and the clock, keeps the result and signals when it differs. New inputs, a new
 * clock and the ticker's ticks lead to refresh().
 */
#include "Timer/PomodoroStatusModel.h"

#include "Kit/Ticker.h"
#include "Time/Pomodoro.h"

#include <QDateTime>

#include <algorithm>

namespace Quorvel {

std::optional<PomodoroStatusModel::Status> PomodoroStatusModel::status(const Inputs& inputs, QuorvelAPI::Instant now)
{
    if (!inputs.enabled) return std::nullopt;
    // A running timer wins over a break, even when both are set.
    if (inputs.runningStart) {
        // A focus length of 0 has no intervals: nothing to count down.
        if (inputs.focusMinutes == 0) return std::nullopt;
        // A start later than now counts as 0 seconds elapsed, so the whole interval is left.
        const double elapsed = std::max(0.0, now.secondsSince(*inputs.runningStart));
        const QString text =
            QuorvelKit::Pomodoro::timeLeftText(QuorvelKit::Pomodoro::secondsLeft(inputs.focusMinutes, elapsed));
        const QString tooltip = QStringLiteral("Focus left in this interval");
        return Status{QStringLiteral("timer"), text, tooltip, tooltip + QStringLiteral(": ") + text};
    }
    // A break ending exactly now is already over, so the seconds left are above 0.
    if (!inputs.breakEnds || !(*inputs.breakEnds > now)) return std::nullopt;
    const QString text =
        QStringLiteral("Break ") + QuorvelKit::Pomodoro::timeLeftText(inputs.breakEnds->secondsSince(now));
    const QString tooltip = QStringLiteral("Break left");
    return Status{QStringLiteral("cup.and.saucer"), text, tooltip, tooltip + QStringLiteral(": ") + text};
}

PomodoroStatusModel::PomodoroStatusModel(QObject* parent)
    : QObject(parent),
      m_clock([] { return QuorvelAPI::Instant::fromMillis(QDateTime::currentMSecsSinceEpoch()); }),
      m_ticker(new Ticker(this))
{
    connect(m_ticker, &Ticker::ticked, this, &PomodoroStatusModel::refresh);
}

PomodoroStatusModel::~PomodoroStatusModel() = default;

void PomodoroStatusModel::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    m_ticker->setFast(m_inputs.enabled && (m_inputs.runningStart || m_inputs.breakEnds));
    refresh();
}

void PomodoroStatusModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    refresh();
}

void PomodoroStatusModel::refresh()
{
    // The class name is needed because the local variable hides the static method.
    auto status = PomodoroStatusModel::status(m_inputs, m_clock());
    if (status == m_status) return;
    m_status = std::move(status);
    emit statusChanged();
}

} // namespace Quorvel

#include "moc_PomodoroStatusModel.cpp"
