#pragma once

#include "Coding/Record.h"
#include "Records/AgentActivitySettingsResponse.h"
#include "Records/OrganizationSummary.h"
#include "Records/PreferencesResponse.h"
#include "Records/WorkspaceSummary.h"

namespace QuorvelAPI {

// The signed-in user: identity, time zone, preferences, organizations,
// workspaces and agent-activity settings.
struct MeResponse {
    QString id;
    QString email;
    bool emailConfirmed{};
    QString fullName;
    QString timeZone; // a zone identifier
    PreferencesResponse preferences;
    std::optional<QString> defaultWorkspaceId;
    std::vector<OrganizationSummary> organizations;
    std::vector<WorkspaceSummary> workspaces;
    std::optional<AgentActivitySettingsResponse> agentActivity;
    std::optional<bool> firstSteps;
    std::optional<bool> hasPassword;

    // The workspace to open: the one whose id is defaultWorkspaceId, else the
    // first one; none when there are no workspaces.
    std::optional<WorkspaceSummary> currentWorkspace() const;
    // Absent counts as true.
    bool effectiveHasPassword() const { return hasPassword.value_or(true); }
    // Absent counts as sync and titles off.
    AgentActivitySettingsResponse effectiveAgentActivity() const;

    static constexpr auto fields()
    {
        using S = MeResponse;
        return std::tuple{field("id", &S::id),
                          field("email", &S::email),
                          field("emailConfirmed", &S::emailConfirmed),
                          field("fullName", &S::fullName),
                          field("timeZone", &S::timeZone),
                          field("preferences", &S::preferences),
                          field("defaultWorkspaceId", &S::defaultWorkspaceId),
                          field("organizations", &S::organizations),
                          field("workspaces", &S::workspaces),
                          field("agentActivity", &S::agentActivity),
                          field("firstSteps", &S::firstSteps),
                          field("hasPassword", &S::hasPassword)};
    }
    QUORVEL_RECORD(MeResponse)
};

// The same readings while no user record may be known yet: sync and titles
// off, and the fallback date pattern.
AgentActivitySettingsResponse effectiveAgentActivity(const std::optional<MeResponse>& me);
QString effectiveDateFormat(const std::optional<MeResponse>& me);

} // namespace QuorvelAPI
