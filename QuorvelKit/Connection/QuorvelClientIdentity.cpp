/*
 * Runs three calls that name no workspace in the path: reading the current user's record, setting
 * the default workspace and creating a workspace. Each hands its m_api task to expectOutcome with
 * a lambda that picks the expected outcome (ok, noContent or created), so callers get the decoded
 * value or nothing.
 */
#include "Connection/QuorvelClient.h"

#include "Connection/APIError.h"
#include "Connection/QuorvelClientCall.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/WorkspaceOperations.h"

namespace QuorvelKit {

using namespace QuorvelAPI;
using namespace QuorvelAPI::Operations;
using facade::expectOutcome;

QCoro::Task<MeResponse> QuorvelClient::me() const
{
    return expectOutcome(m_api.getMe({}), [](const GetMe::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::setDefaultWorkspace(QString workspaceId) const
{
    return expectOutcome(m_api.setDefaultWorkspace({.body = {{.workspaceId = std::move(workspaceId)}}}),
                         [](const SetDefaultWorkspace::Output& out) { (void)out.noContent(); });
}

QCoro::Task<WorkspaceSummary> QuorvelClient::createWorkspace(QString name) const
{
    return expectOutcome(m_api.createWorkspace({.body = {{.name = std::move(name)}}}),
                         [](const CreateWorkspace::Output& out) { return out.created().body.json(); });
}

} // namespace QuorvelKit
