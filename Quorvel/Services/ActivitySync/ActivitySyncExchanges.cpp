// The two exchanges of a run: the pull and the upload.

#include "Services/ActivitySync/ActivitySync.h"

#include "Activity/AgentSessionUpload.h"
#include "ActivityUpload/ActivityUploader.h"
#include "AgentLogs/RepositoryIdentity.h"
#include "Connection/APIError.h"
#include "Connection/QuorvelClient.h"
#include "Records/AgentActivitySettingsResponse.h"
#include "Records/MeResponse.h"
#include "Records/RepositoryLinkResponse.h"
#include "Services/ActivitySync/ActivitySyncAdvisor.h"
#include "Services/ActivitySync/ActivitySyncAppModel.h"
#include "Support/Async.h"
#include "Support/CancelToken.h"
#include "Workspace/ErrorDescription.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelKit::APIError;

namespace {

// The status of an APIError; none for any other failure.
std::optional<qint64> apiStatusOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.status;
    } catch (...) {
        return std::nullopt;
    }
}

bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QuorvelKit::CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Whether the queue still holds what was sent (the name aside).
bool sameChoice(const UnsentLink& a, const UnsentLink& b)
{
    return a.projectId == b.projectId && a.rules == b.rules && a.noProject == b.noProject;
}

} // namespace

struct ActivitySync::Context {
    QString userId;
    QuorvelAPI::AgentActivitySettingsResponse settings;
    QSet<QuorvelKit::AgentSource> sources;
    QuorvelKit::IgnoredRepositories ignoring;
    std::shared_ptr<QuorvelKit::QuorvelClient> client;
    QString deviceId;
};

QCoro::Task<void> ActivitySync::pull()
{
    const QPointer<ActivitySync> self(this);
    ActivitySyncAdvisor& splits = m_splits; // outlives the sync
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_model.client();
    const std::optional<ActivitySyncAppModel::Workspace> workspace = m_model.workspace();
    const qint64 revision0 = m_model.agentActivityRevision();
    if (!client) co_return;

    // 1. Ignored repositories.
    for (const auto& [hash, ignore] : splits.unsentIgnores()) {
        std::exception_ptr error;
        try {
            if (ignore) co_await client->ignoreRepository(hash);
            else co_await client->unignoreRepository(hash);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self) co_return;
        if (error) continue;
        const auto queued = splits.unsentIgnores();
        const auto still = queued.find(hash);
        if (still != queued.end() && still->second == ignore) {
            splits.removeUnsentIgnore(hash);
            splits.saveIgnored();
        }
    }

    // 2. Repository links, under the repository's hash for this account (a
    // link pulled for a repository not seen here is already held by it).
    const std::optional<QString> account = splits.account();
    for (const auto& [identity, link] : splits.unsentLinks()) {
        if (!workspace || !account) continue;
        if (link.projectId && !(workspace->knowsProject && workspace->knowsProject(*link.projectId))) continue;
        const QString sent = QuorvelKit::RepositoryIdentity::isHash(identity)
                                 ? identity
                                 : QuorvelKit::RepositoryIdentity::hash(identity, *account);
        std::exception_ptr error;
        try {
            co_await client->linkRepository(sent, link.name, link.projectId, link.noProject == true,
                                            workspace->id, link.rules);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self) co_return;
        if (error && apiStatusOf(error) != 400) continue;
        const auto queued = splits.unsentLinks();
        const auto still = queued.find(identity);
        if (still != queued.end() && sameChoice(still->second, link)) {
            splits.removeUnsentLink(identity);
            splits.saveLinks();
        }
    }

    // 3. Dismissals.
    for (const auto& [entryId, workspaceId] : splits.unsentDismissals()) {
        std::exception_ptr error;
        try {
            co_await client->dismissSplitSuggestion(entryId, workspaceId);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self) co_return;
        if (!error) splits.removeUnsentDismissal(entryId);
        else if (apiStatusOf(error) == 404) splits.forgetUnsentDismissal(entryId);
    }

    // 4. to 6. The server's lists.
    std::vector<QString> ignored;
    std::exception_ptr error;
    try {
        ignored = co_await client->listIgnoredRepositories();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (!error) splits.applyPulledIgnores(ignored);
    else if (apiStatusOf(error) != 404) {
        m_lastPull = now();
        co_return;
    }

    std::vector<QuorvelAPI::RepositoryLinkResponse> links;
    error = {};
    try {
        links = co_await client->listRepositoryLinks();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (error) {
        m_lastPull = now();
        co_return;
    }
    splits.applyPulledLinks(links, workspace ? std::optional<QString>(workspace->id) : std::nullopt);

    std::vector<QString> dismissed;
    try {
        dismissed = co_await client->listSplitSuggestionDismissals();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (!error) {
        splits.markDismissed(dismissed);
        m_pulledRevision = revision0;
    }
    m_lastPull = now();
}

void ActivitySync::ensureSameContext(const Context& context) const
{
    const std::optional<QuorvelAPI::MeResponse> me = m_model.me();
    if (!me || me->id != context.userId) throw QuorvelKit::CancellationError();
    if (!me->agentActivity || !me->agentActivity->sync) throw QuorvelKit::CancellationError();
    if (me->agentActivity->syncedSince != context.settings.syncedSince) throw QuorvelKit::CancellationError();
    if (me->agentActivity->titles != context.settings.titles) throw QuorvelKit::CancellationError();
    if (!m_splits.isEnabled()) throw QuorvelKit::CancellationError();
    if (m_model.activitySources() != context.sources) throw QuorvelKit::CancellationError();
    if (!(m_splits.ignoring() == context.ignoring)) throw QuorvelKit::CancellationError();
}

QCoro::Task<void> ActivitySync::upload(qint64 revision)
{
    const std::optional<QuorvelAPI::MeResponse> me = m_model.me();
    if (!me || !me->agentActivity || !me->agentActivity->sync || !me->agentActivity->syncedSince) co_return;

    const QPointer<ActivitySync> self(this);
    ActivitySyncAppModel& model = m_model; // outlives the sync
    const std::shared_ptr<QuorvelKit::ActivityUploader> uploader = m_uploader;
    const auto context = std::make_shared<const Context>(Context{me->id, *me->agentActivity,
                                                                 model.activitySources(), m_splits.ignoring(),
                                                                 model.client(), deviceId()});
    m_uploadWanted = false;

    const SessionSource loader = m_seams.sessions;
    const QString home = m_seams.home;
    QuorvelKit::ActivityUploader::SessionSource sessions =
        [self, context, loader, home](Instant start) -> QCoro::Task<std::vector<QuorvelKit::ActivityUploader::Session>> {
        QCoro::Task<QuorvelKit::AgentActivityLoader::UploadList> loading = loader(start, context->sources, home);
        auto found = co_await std::move(loading);
        if (!self) throw QuorvelKit::CancellationError();
        self->ensureSameContext(*context);
        co_return found;
    };
    QuorvelKit::ActivityUploader::BatchSender send =
        [self, context](std::vector<QuorvelKit::AgentSessionUpload> batch) -> QCoro::Task<void> {
        if (!self) throw QuorvelKit::CancellationError();
        self->ensureSameContext(*context);
        std::exception_ptr error;
        QCoro::Task<void> sending = context->client->uploadAgentSessions(std::move(batch), context->deviceId);
        try {
            co_await std::move(sending);
        } catch (...) {
            error = std::current_exception();
        }
        if (error && apiStatusOf(error) == 400) throw QuorvelKit::ActivityUploadRejected();
        if (error) std::rethrow_exception(error);
    };

    QuorvelKit::ActivityUploader::Counts counts;
    std::exception_ptr error;
    QCoro::Task<QuorvelKit::ActivityUploader::Counts> uploading =
        uploader->upload(*context->settings.syncedSince, context->settings.titles, context->sources,
                         context->ignoring, now(), std::move(sessions), std::move(send));
    try {
        counts = co_await std::move(uploading);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;

    if (!error) {
        m_uploadedRevision = revision;
        setProblem(counts.refused >= 1 ? std::optional<QString>(refusedText) : std::nullopt);
        m_lastUpload = now();
    } else if (isCancellation(error)) {
        m_uploadWanted = true;
        m_lastUpload.reset();
    } else if (apiStatusOf(error) == 409) {
        co_await QuorvelKit::quietly(model.reloadMe());
        if (!self) co_return;
        m_lastUpload = now();
    } else {
        const QString description = QuorvelKit::errorDescription(error);
        setProblem(description.isEmpty() ? failedText : description);
        m_lastUpload = now();
    }
}

} // namespace Quorvel
