#pragma once

#include "Activity/AgentSource.h"
#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "Coding/Instant.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelAPI {
struct AgentActivitySettingsResponse;
}

namespace QuorvelKit {
class ActivityUploader;
class QuorvelClient;
class UserDefaults;
} // namespace QuorvelKit

namespace Quorvel {

class ActionRunner;
class ActivitySyncAdvisor;
class ActivitySyncAppModel;

// Keeps the server in step with the agent activity on this computer. The
// desktop controller's loop calls `tick`; a tick may launch one run, which
// pulls (sends the split advisor's queued choices, then fetches the server's
// lists into it) and uploads (hands the session summaries of this computer's
// agent logs to the session uploader). The settings window reads
// `isSyncOn`, `sharesTitles` and `problem` and calls `updateSettings`.
//
// A main-thread object. Only `problem` is observed; it says why the last
// upload failed or had refusals.
class ActivitySync : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)

public:
    using Clock = std::function<QuorvelAPI::Instant()>;
    // The agent sessions with activity since `start`, with their repositories.
    using SessionSource = std::function<QCoro::Task<QuorvelKit::AgentActivityLoader::UploadList>(
        QuorvelAPI::Instant start, QSet<QuorvelKit::AgentSource> sources, QString home)>;

    struct Seams {
        Clock now;            // the app clock when none
        QString home;         // the user's home folder when empty
        SessionSource sessions; // the shared activity loader when none
    };

    static constexpr double pullEvery = 900;     // seconds without a reason to pull
    static constexpr double uploadAfter = 300;   // seconds after an attempt before an asked-for upload
    static constexpr double uploadEvery = 1800;  // seconds without a reason to upload
    static inline const QString deviceKey = QStringLiteral("agentActivityDevice");
    static inline const QString refusedText =
        QStringLiteral("Some sessions couldn't be uploaded: the server refused them.");
    static inline const QString failedText = QStringLiteral("The activity couldn't be uploaded.");

    ActivitySync(ActivitySyncAppModel& model, ActivitySyncAdvisor& splits, QuorvelKit::UserDefaults& defaults,
                 std::shared_ptr<QuorvelKit::ActivityUploader> uploader, Seams seams, QObject* parent = nullptr);
    ~ActivitySync() override;

    // One step of the desktop loop; `revision` is the activity watcher's.
    void tick(qint64 revision);

    bool isSyncOn() const;
    bool sharesTitles() const;
    // Sends the settings (titles only with sync), reloads the user, forgets
    // the upload state when sync is off, and asks for an upload. Fails with
    // the server's or the reload's error, and then changes nothing here.
    QCoro::Task<void> updateSettings(bool sync, bool titles);
    // This computer's identifier in uploads: a lower-case UUID kept under
    // "agentActivityDevice", made when missing.
    QString deviceId();

    const std::optional<QString>& problem() const { return m_problem; }
    QString problemText() const { return m_problem.value_or(QString()); }
    // A run is under way (the runner's busy state).
    bool working() const;
    qint64 pulledRevision() const { return m_pulledRevision; }
    qint64 uploadedRevision() const { return m_uploadedRevision; }
    // None: the distant past.
    const std::optional<QuorvelAPI::Instant>& lastPull() const { return m_lastPull; }
    const std::optional<QuorvelAPI::Instant>& lastUpload() const { return m_lastUpload; }
    bool uploadWanted() const { return m_uploadWanted; }
    // The desktop controller asks for an upload when the running entry changes.
    void setUploadWanted(bool wanted) { m_uploadWanted = wanted; }
    const std::shared_ptr<QuorvelKit::ActivityUploader>& uploader() const { return m_uploader; }

signals:
    void problemChanged();
    // A run ended (diagnostics for tests and logs).
    void runEnded();

private:
    // What an upload depends on, captured when it begins.
    struct Context;

    QCoro::Task<void> run(bool pull, bool upload, qint64 revision);
    QCoro::Task<void> pull();
    QCoro::Task<void> upload(qint64 revision);
    // Throws CancellationError unless the upload's context still holds.
    void ensureSameContext(const Context& context) const;
    void setProblem(std::optional<QString> problem);
    QuorvelAPI::Instant now() const { return m_seams.now(); }

    ActivitySyncAppModel& m_model;
    ActivitySyncAdvisor& m_splits;
    QuorvelKit::UserDefaults& m_defaults;
    std::shared_ptr<QuorvelKit::ActivityUploader> m_uploader;
    Seams m_seams;

    std::optional<QString> m_problem;
    // Starts the runs, one at a time; its failures go to the log.
    ActionRunner* m_runs;
    qint64 m_pulledRevision = -1;
    std::optional<QuorvelAPI::Instant> m_lastPull;
    std::optional<QuorvelAPI::Instant> m_lastUpload;
    qint64 m_uploadedRevision = -1;
    bool m_uploadWanted = true;
    std::optional<bool> m_wasSyncing;
};

} // namespace Quorvel
