/*
 * Keeps an optional anchor instant for the calendar and looks the holder up in the app's kept
 * state, under a key built from a fixed name, the app and the workspace id.
 */
#include "CalendarView/CalendarState.h"

#include "AppModel/KeptState.h"
#include "Support/Assign.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

CalendarState::CalendarState(QObject* parent)
    : QObject(parent)
{
}

CalendarState::~CalendarState() = default;

void CalendarState::setAnchor(std::optional<QuorvelAPI::Instant> anchor)
{
    QuorvelKit::assign(this, m_anchor, std::move(anchor), &CalendarState::anchorChanged);
}

std::shared_ptr<CalendarState> calendarState(AppModel& app, const QString& workspaceId)
{
    return keptState<CalendarState>(app, keptStateKey(QStringLiteral("CalendarState"), app, workspaceId),
                                     [] { return std::make_shared<CalendarState>(); });
}

// Goes through the id overload, so both forms use the same key for a workspace.
std::shared_ptr<CalendarState> calendarState(AppModel& app, const QuorvelKit::Tracker& tracker)
{
    return calendarState(app, tracker.workspace().id);
}

} // namespace Quorvel
