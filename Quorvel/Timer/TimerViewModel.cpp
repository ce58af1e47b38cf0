#include "Timer/TimerViewModel.h"

#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Splits/SplitSuggestionView/AgentLogsOfferModel.h"
#include "Support/Assign.h"
#include "Timer/TimerBarModel.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

TimerViewModel::TimerViewModel(QObject* parent) : QObject(parent) {}

QuorvelKit::Tracker* TimerViewModel::tracker() const { return m_tracker.data(); }

void TimerViewModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_trackerConnections.reset();
    m_tracker = tracker;
    m_trackerConnections.track(tracker, &QuorvelKit::Tracker::visibleChanged, this, &TimerViewModel::update);
    emit inputsChanged();
    update();
}

void TimerViewModel::setDesktop(Desktop* desktop)
{
    if (desktop == m_desktop) return;
    m_desktopConnections.reset();
    m_desktop = desktop;
    if (m_desktop) {
        // An answer to the agent-logs offer takes it away; a log folder made
        // since shows it.
        m_desktopConnections.track(m_desktop, &Desktop::ticked, this, &TimerViewModel::update);
        if (DesktopSettings* settings = m_desktop->settings())
            m_desktopConnections.track(settings, &DesktopSettings::agentLogsDecidedChanged, this,
                                       &TimerViewModel::update);
    }
    emit inputsChanged();
    update();
}

void TimerViewModel::update()
{
    QuorvelKit::assign(this, m_subtitle, TimerBarModel::subtitleFor(m_tracker ? m_tracker->running() : std::nullopt),
                       &TimerViewModel::subtitleChanged);
    QuorvelKit::assign(this, m_showsAgentLogsOffer, m_desktop && AgentLogsOffer::shouldShow(m_desktop->settings()),
                       &TimerViewModel::showsAgentLogsOfferChanged);
}

} // namespace Quorvel

#include "moc_TimerViewModel.cpp"
