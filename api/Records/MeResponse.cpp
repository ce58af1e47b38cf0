/*
 * Supplies fallbacks for gaps in the user record: which workspace to open, and which
 * agent-activity settings and date format apply. The free functions also accept a missing record,
 * so callers need no check of their own.
 */
#include "Records/MeResponse.h"

#include <algorithm>

namespace QuorvelAPI {

std::optional<WorkspaceSummary> MeResponse::currentWorkspace() const
{
    if (workspaces.empty()) return std::nullopt;
    if (defaultWorkspaceId) {
        const auto found = std::find_if(workspaces.begin(), workspaces.end(),
                                        [&](const WorkspaceSummary& w) { return w.id == *defaultWorkspaceId; });
        // A default id that matches nothing falls through to the first workspace: with workspaces
        // a and b and default c, the result is a copy of a.
        if (found != workspaces.end()) return *found;
    }
    return workspaces.front();
}

AgentActivitySettingsResponse MeResponse::effectiveAgentActivity() const
{
    return agentActivity.value_or(AgentActivitySettingsResponse{.sync = false, .titles = false});
}

AgentActivitySettingsResponse effectiveAgentActivity(const std::optional<MeResponse>& me)
{
    return me ? me->effectiveAgentActivity() : AgentActivitySettingsResponse{.sync = false, .titles = false};
}

QString effectiveDateFormat(const std::optional<MeResponse>& me)
{
    // The fallback serves only a missing record; a dateFormat that is present is returned as it
    // stands, even when empty.
    return me ? me->preferences.dateFormat : fallbackDateFormat.toString();
}

} // namespace QuorvelAPI
