#include "Services/ActivitySync/ActivitySync.h"

#include "ActivityUpload/ActivityUploader.h"
#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Records/AgentActivitySettingsResponse.h"
#include "Records/MeResponse.h"
#include "Services/ActivitySync/ActivitySyncAdvisor.h"
#include "Services/ActivitySync/ActivitySyncAppModel.h"
#include "Support/Async.h"
#include "Support/UserDefaults.h"
#include "Time/AppClock.h"

#include <QDir>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace Quorvel {

using QuorvelAPI::Instant;

ActivitySync::ActivitySync(ActivitySyncAppModel& model, ActivitySyncAdvisor& splits,
                           QuorvelKit::UserDefaults& defaults,
                           std::shared_ptr<QuorvelKit::ActivityUploader> uploader, Seams seams, QObject* parent)
    : QObject(parent), m_model(model), m_splits(splits), m_defaults(defaults), m_uploader(std::move(uploader)),
      m_seams(std::move(seams)), m_runs(new ActionRunner(this))
{
    // A run ends when the runner is idle again, a failed one too.
    connect(m_runs, &ActionRunner::busyChanged, this, [this] {
        if (!m_runs->busy()) emit runEnded();
    });
    if (!m_seams.now) m_seams.now = [] { return QuorvelKit::AppClock::now(); };
    if (m_seams.home.isEmpty()) m_seams.home = QDir::homePath();
    if (!m_seams.sessions) {
        m_seams.sessions = [](Instant start, QSet<QuorvelKit::AgentSource> sources,
                              QString home) -> QCoro::Task<QuorvelKit::AgentActivityLoader::UploadList> {
            return QuorvelKit::AgentActivityLoader::shared().sessionsForUpload(start, std::move(sources),
                                                                              std::move(home), std::nullopt);
        };
    }
}

ActivitySync::~ActivitySync() = default;

namespace {

std::optional<QuorvelAPI::AgentActivitySettingsResponse> settingsOf(const std::optional<QuorvelAPI::MeResponse>& me)
{
    if (!me) return std::nullopt;
    return me->agentActivity;
}

// Seconds from `then` to `now`; infinite from the distant past.
double secondsSince(Instant now, const std::optional<Instant>& then)
{
    return then ? now.secondsSince(*then) : std::numeric_limits<double>::infinity();
}

} // namespace

bool ActivitySync::working() const { return m_runs->busy(); }

bool ActivitySync::isSyncOn() const
{
    const auto settings = settingsOf(m_model.me());
    return settings && settings->sync;
}

bool ActivitySync::sharesTitles() const
{
    const auto settings = settingsOf(m_model.me());
    return settings && settings->titles;
}

void ActivitySync::tick(qint64 revision)
{
    if (!m_model.isSignedIn()) return;
    const std::optional<QuorvelAPI::MeResponse> me = m_model.me();
    if (!me) return;
    if (working()) return;

    if (m_splits.account() != me->id) m_splits.setAccount(me->id);
    const Instant current = now();

    const bool syncing = isSyncOn();
    if (m_wasSyncing == true && !syncing) {
        runInBackground("Forgetting the uploaded sessions",
                        [uploader = m_uploader]() -> QCoro::Task<void> { co_await uploader->forget(); });
    }
    m_wasSyncing = syncing;

    const bool enabled = m_splits.isEnabled();
    const bool pull = enabled && (m_model.agentActivityRevision() != m_pulledRevision ||
                                  secondsSince(current, m_lastPull) > pullEvery || !m_splits.unsentLinks().empty() ||
                                  !m_splits.unsentDismissals().empty() || !m_splits.unsentIgnores().empty());
    const double since = secondsSince(current, m_lastUpload);
    bool upload = false;
    if (syncing && enabled && !m_model.activitySources().isEmpty()) {
        upload = ((m_uploadWanted || revision != m_uploadedRevision) && since > uploadAfter) || since > uploadEvery;
    }
    if (!pull && !upload) return;
    m_runs->run([this, pull, upload, revision] { return run(pull, upload, revision); },
                [](std::exception_ptr failure) {
                    // The exchanges handle their own failures; nothing else may escape.
                    logFailure("Syncing agent activity", failure);
                });
}

QCoro::Task<void> ActivitySync::run(bool pull, bool upload, qint64 revision)
{
    const QPointer<ActivitySync> self(this);
    if (pull) co_await self->ActivitySync::pull();
    if (self && upload) co_await self->ActivitySync::upload(revision);
}

QCoro::Task<void> ActivitySync::updateSettings(bool sync, bool titles)
{
    const QPointer<ActivitySync> self(this);
    ActivitySyncAppModel& model = m_model; // outlives the sync
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = model.client();
    const std::shared_ptr<QuorvelKit::ActivityUploader> uploader = m_uploader;
    co_await client->updateAgentActivitySettings(sync, sync && titles);
    co_await model.reloadMe();
    if (!sync) co_await uploader->forget();
    if (!self) co_return;
    setProblem(std::nullopt);
    m_uploadWanted = true;
    m_lastUpload.reset();
}

QString ActivitySync::deviceId()
{
    const QVariant stored = m_defaults.value(deviceKey);
    if (stored.typeId() == QMetaType::QString) return stored.toString();
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_defaults.setValue(deviceKey, made);
    return made;
}

void ActivitySync::setProblem(std::optional<QString> problem)
{
    if (m_problem == problem) return;
    m_problem = std::move(problem);
    emit problemChanged();
}

} // namespace Quorvel

#include "moc_ActivitySync.cpp"
