#include "Timer/TimerViewModel.h"

#include "Desktop/Desktop.h"
#include "DesktopSettings/DesktopSettings.h"
#include "SplitSuggestionView/AgentLogsOfferCheck.h"
#include "Support/Assign.h"
#include "Timer/TimerBarModel.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

TimerViewModel::TimerViewModel(QObject* parent) : QObject(parent) {}

QObject* TimerViewModel::trackerObject() const { return m_tracker.data(); }

void TimerViewModel::setTrackerObject(QObject* tracker)
{
    auto* typed = qobject_cast<QuorvelKit::Tracker*>(tracker);
    if (typed == m_tracker) return;
    disconnect(m_connection);
    m_tracker = typed;
    if (typed) m_connection = connect(typed, &QuorvelKit::Tracker::visibleChanged, this, &TimerViewModel::update);
    emit inputsChanged();
    update();
}

void TimerViewModel::setDesktop(Desktop* desktop)
{
    if (desktop == m_desktop) return;
    if (m_desktop && m_desktop->settings()) disconnect(m_desktop->settings(), nullptr, this, nullptr);
    m_desktop = desktop;
    // An answer to the agent-logs offer takes it away.
    if (m_desktop && m_desktop->settings())
        connect(m_desktop->settings(), &DesktopSettings::agentLogsDecidedChanged, this, &TimerViewModel::inputsChanged);
    emit inputsChanged();
}

bool TimerViewModel::showsAgentLogsOffer() const
{
    return m_desktop && AgentLogsOffer::shouldShow(m_desktop->settings());
}

void TimerViewModel::update()
{
    QuorvelKit::assign(this, m_subtitle, TimerBarModel::subtitleFor(m_tracker ? m_tracker->running() : std::nullopt),
                       &TimerViewModel::subtitleChanged);
}

} // namespace Quorvel

#include "moc_TimerViewModel.cpp"
