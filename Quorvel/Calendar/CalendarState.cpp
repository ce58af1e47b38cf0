#include "Calendar/CalendarState.h"

#include "Services/AppModel/KeptState.h"
#include "Support/Assign.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

CalendarState::CalendarState(QObject* parent)
    : QObject(parent)
{
}

CalendarState::~CalendarState() = default;

void CalendarState::setAnchor(std::optional<QuorvelKit::DayKey> anchor)
{
    QuorvelKit::assign(this, m_anchor, std::move(anchor), &CalendarState::anchorChanged);
}

void CalendarState::setActivity(std::vector<QuorvelKit::ActivityDay> activity)
{
    m_activity = std::move(activity);
    emit activityChanged();
}

std::shared_ptr<CalendarState> calendarState(AppModel& app, const QString& workspaceId)
{
    return keptState<CalendarState>(app, keptStateKey(QStringLiteral("CalendarState"), app, workspaceId),
                                     [] { return std::make_shared<CalendarState>(); });
}

std::shared_ptr<CalendarState> calendarState(AppModel& app, const QuorvelKit::Tracker& tracker)
{
    return calendarState(app, tracker.workspace().id);
}

} // namespace Quorvel

#include "moc_CalendarState.cpp"
