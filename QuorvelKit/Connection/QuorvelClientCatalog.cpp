/*
 * Reads, saves, archives and deletes the projects, tasks, clients and tags of a workspace. The
 * save methods serve both creation and update, chosen by whether an id is given, and each case
 * expects a different answer: created() for a new object, ok() for a changed one. Archiving
 * likewise picks between two operations by a flag. getProject and saveProject go through
 * unnormalized, so their callers see the original exceptions; the other calls use expectOutcome
 * and deliver normalized ones.
 */
#include "Connection/QuorvelClient.h"

#include "Connection/ProjectFields.h"
#include "Connection/QuorvelClientCall.h"
#include "Operations/ClientOperations.h"
#include "Operations/ProjectOperations.h"
#include "Operations/TagOperations.h"
#include "Support/Trimming.h"

namespace QuorvelKit {

using namespace QuorvelAPI;
using namespace QuorvelAPI::Operations;
using facade::expectOutcome;

namespace {

// The one expected case, with every failure passed on as it is.
template <typename Output, typename Expected>
QCoro::Task<std::invoke_result_t<Expected&, const Output&>> unnormalized(QCoro::Task<Output> call, Expected expected)
{
    // Without a catch, an exception from the call travels to the awaiting caller with its type
    // unchanged.
    const Output output = co_await std::move(call);
    // The accessor throws here for any answer but the expected one. The lambdas return by value,
    // so the result outlives the local output.
    co_return expected(output);
}

} // namespace

// Switching this to expectOutcome would change the exceptions that callers receive, so code that
// catches them must be checked first.
QCoro::Task<ProjectResponse> QuorvelClient::getProject(QString projectId, QString workspaceId) const
{
    return unnormalized(
        m_api.getProject({.path = {.workspaceId = std::move(workspaceId), .projectId = std::move(projectId)}}),
        [](const GetProject::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<ProjectResponse> QuorvelClient::saveProject(ProjectFields fields, std::optional<QString> id,
                                                        QString workspaceId) const
{
    // Tests whether an id is present, not what it holds: an id with an empty string still takes
    // the update path below.
    if (!id)
        return unnormalized(m_api.createProject({.path = {std::move(workspaceId)}, .body = {fields.request()}}),
                            [](const CreateProject::Output& out) { return out.created().body.json(); });
    // An update names the project in the path; the body is built by the same fields.request() as
    // for a creation.
    return unnormalized(m_api.updateProject({.path = {.workspaceId = std::move(workspaceId), .projectId = *id},
                                             .body = {fields.request()}}),
                        [](const UpdateProject::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<ProjectResponse> QuorvelClient::setProjectArchived(QString projectId, bool archived,
                                                               QString workspaceId) const
{
    // One path serves both branches. It is const, so the chosen call receives a copy.
    const ProjectPath path{.workspaceId = std::move(workspaceId), .projectId = std::move(projectId)};
    if (archived)
        return expectOutcome(m_api.archiveProject({.path = path}),
                             [](const ArchiveProject::Output& out) { return out.ok().body.json(); });
    // Archiving and restoring are separate operations with separate output types, hence one
    // accessor lambda for each, though both give back the project.
    return expectOutcome(m_api.restoreProject({.path = path}),
                         [](const RestoreProject::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::deleteProject(QString projectId, QString workspaceId) const
{
    return expectOutcome(
        m_api.deleteProject({.path = {.workspaceId = std::move(workspaceId), .projectId = std::move(projectId)}}),
        [](const DeleteProject::Output& out) { (void)out.noContent(); });
}

QCoro::Task<TaskResponse> QuorvelClient::saveTask(QString name, std::optional<qint64> estimateSeconds, bool isDone,
                                                  std::optional<QString> id, QString projectId,
                                                  QString workspaceId) const
{
    // Built once, then moved into whichever call is chosen; only one branch runs, so the body is
    // never used after the move. A name such as " Design \n" is sent as "Design", and one of pure
    // whitespace as an empty string.
    TaskRequest body{.name = trimmingWhitespaceAndNewlines(name), .estimateSeconds = estimateSeconds, .isDone = isDone};
    // A new task needs only workspace and project in its path, since it has no id yet.
    if (!id)
        return expectOutcome(
            m_api.createTask({.path = {.workspaceId = std::move(workspaceId), .projectId = std::move(projectId)},
                              .body = {std::move(body)}}),
            [](const CreateTask::Output& out) { return out.created().body.json(); });
    // The update carries the complete body, so a caller changing only isDone must still pass the
    // present name and estimate.
    return expectOutcome(m_api.updateTask({.path = {.workspaceId = std::move(workspaceId),
                                                    .projectId = std::move(projectId),
                                                    .taskId = *id},
                                           .body = {std::move(body)}}),
                         [](const UpdateTask::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::deleteTask(QString taskId, QString projectId, QString workspaceId) const
{
    // The parameters run from the innermost id outward, the path from the workspace inward. All
    // three are strings, so the compiler would not notice a mix-up.
    return expectOutcome(m_api.deleteTask({.path = {.workspaceId = std::move(workspaceId),
                                                    .projectId = std::move(projectId),
                                                    .taskId = std::move(taskId)}}),
                         [](const DeleteTask::Output& out) { (void)out.noContent(); });
}

QCoro::Task<ClientResponse> QuorvelClient::saveClient(QString name, std::optional<QString> id,
                                                      QString workspaceId) const
{
    ClientRequest body{.name = trimmingWhitespaceAndNewlines(name)};
    // Same choice as in saveTask: no id creates and expects created(), an id updates and expects
    // ok().
    if (!id)
        return expectOutcome(m_api.createClient({.path = {std::move(workspaceId)}, .body = {std::move(body)}}),
                             [](const CreateClient::Output& out) { return out.created().body.json(); });
    return expectOutcome(
        m_api.updateClient({.path = {.workspaceId = std::move(workspaceId), .clientId = *id}, .body = {std::move(body)}}),
        [](const UpdateClient::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<ClientResponse> QuorvelClient::setClientArchived(QString clientId, bool archived,
                                                             QString workspaceId) const
{
    // Shared by both operations below, as in setProjectArchived.
    const ClientPath path{.workspaceId = std::move(workspaceId), .clientId = std::move(clientId)};
    if (archived)
        return expectOutcome(m_api.archiveClient({.path = path}),
                             [](const ArchiveClient::Output& out) { return out.ok().body.json(); });
    return expectOutcome(m_api.restoreClient({.path = path}),
                         [](const RestoreClient::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::deleteClient(QString clientId, QString workspaceId) const
{
    // Success is the no-content answer, so there is nothing to return; any other answer throws.
    return expectOutcome(
        m_api.deleteClient({.path = {.workspaceId = std::move(workspaceId), .clientId = std::move(clientId)}}),
        [](const DeleteClient::Output& out) { (void)out.noContent(); });
}

QCoro::Task<TagResponse> QuorvelClient::updateTag(QString tagId, QString name, QString workspaceId) const
{
    // Unlike the save methods this one has no creating branch: tagId is required. The name is
    // trimmed at both ends, while whitespace inside it is not the concern of this call.
    return expectOutcome(m_api.updateTag({.path = {.workspaceId = std::move(workspaceId), .tagId = std::move(tagId)},
                                          .body = {{.name = trimmingWhitespaceAndNewlines(name)}}}),
                         [](const UpdateTag::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::deleteTag(QString tagId, QString workspaceId) const
{
    // The ids are moved into the request, which then owns them, so the caller's strings need not
    // outlive the call.
    return expectOutcome(m_api.deleteTag({.path = {.workspaceId = std::move(workspaceId), .tagId = std::move(tagId)}}),
                         [](const DeleteTag::Output& out) { (void)out.noContent(); });
}

} // namespace QuorvelKit
