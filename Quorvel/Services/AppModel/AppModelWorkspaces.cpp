// The workspace switcher's operations of the app model.

#include "Services/AppModel/AppModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Records/OrganizationSummary.h"

#include <algorithm>

namespace Quorvel {

bool AppModel::canCreateWorkspaces(const std::optional<QuorvelAPI::MeResponse>& me,
                                   const std::optional<QuorvelAPI::WorkspaceSummary>& current)
{
    if (!me || !current) return false;
    return std::ranges::any_of(me->organizations, [&](const QuorvelAPI::OrganizationSummary& organization) {
        return organization.id == current->organizationId && organization.role != QuorvelAPI::OrganizationRole::member;
    });
}

bool AppModel::canCreateWorkspaces() const { return canCreateWorkspaces(m_me, currentWorkspace()); }

QCoro::Task<void> AppModel::switchWorkspace(QString workspaceId)
{
    if (const auto current = currentWorkspace(); current && current->id == workspaceId) co_return;
    QPointer<AppModel> self(this);
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_client;
    co_await client->setDefaultWorkspace(workspaceId);
    if (!self) co_return;
    mutateMe([&](QuorvelAPI::MeResponse& me) { me.defaultWorkspaceId = workspaceId; });
    try {
        co_await reloadMe();
    } catch (...) {
        // The switch stands; the record is read again later.
        logFailure("Reloading the user after a workspace switch", std::current_exception());
    }
}

QCoro::Task<void> AppModel::createWorkspace(QString name)
{
    QPointer<AppModel> self(this);
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_client;
    const QuorvelAPI::WorkspaceSummary created = co_await client->createWorkspace(name);
    if (!self) co_return;
    if (m_me) {
        mutateMe([&](QuorvelAPI::MeResponse& me) { me.workspaces.push_back(created); });
        mutateMe([&](QuorvelAPI::MeResponse& me) { me.defaultWorkspaceId = created.id; });
    }
    try {
        co_await reloadMe();
    } catch (...) {
        // The creation stands; the record is read again later.
        logFailure("Reloading the user after creating a workspace", std::current_exception());
    }
}

} // namespace Quorvel
