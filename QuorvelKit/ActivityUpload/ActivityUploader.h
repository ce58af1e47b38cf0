#pragma once

#include "Activity/AgentSource.h"
#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "Coding/Instant.h"
#include "Coding/Record.h"
#include "Support/SerialExecutor.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace QuorvelKit {

struct AgentSessionUpload;

// Keeps the server's copy of this computer's agent sessions up to date while
// sending as little as possible: only sessions whose summary changed since it
// was last sent, oldest first, in batches. Its state lives on its own serial
// executor and is kept in a JSON file ("AgentActivityUploads.json" beside the
// activity ledger's folder).
//
// `upload` is a coroutine on the caller's thread; each step that touches the
// state is a job on the executor. While it waits for its callbacks, `forget`
// and `save` may run: the upload goes on with the state they left.
class ActivityUploader {
public:
    struct State {
        std::optional<QuorvelAPI::Instant> syncedSince; // the account setting the state was built for
        bool titles = false;
        qint64 parserVersion = 2;
        std::optional<std::set<AgentSource>> sources;   // none means all three
        std::optional<QuorvelAPI::Instant> scannedAt;   // none: the next upload looks back `lookback`
        std::optional<std::set<QString>> ignored;       // ignored-repository hashes; none means none
        std::map<QString, QString> sent;                // session id → digest last sent or refused

        static constexpr auto fields()
        {
            using S = State;
            return std::tuple{QuorvelAPI::field("syncedSince", &S::syncedSince),
                              QuorvelAPI::field("titles", &S::titles),
                              QuorvelAPI::field("parserVersion", &S::parserVersion),
                              QuorvelAPI::field("sources", &S::sources),
                              QuorvelAPI::field("scannedAt", &S::scannedAt),
                              QuorvelAPI::field("ignored", &S::ignored),
                              QuorvelAPI::field("sent", &S::sent)};
        }
        QUORVEL_RECORD(State)

        // The stored form; none when the bytes do not read as a state.
        static std::optional<State> fromStored(const QByteArray& json);
        QByteArray toStored() const;
    };

    // What an upload did: sessions the sender took, and sessions refused.
    struct Counts {
        qint64 accepted = 0;
        qint64 refused = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };

    using Session = AgentActivityLoader::UploadSession;
    // The sessions with activity since the start date, each with its repository.
    using SessionSource = std::function<QCoro::Task<std::vector<Session>>(QuorvelAPI::Instant start)>;
    // Sends one batch; throws ActivityUploadRejected when the server refused it.
    using BatchSender = std::function<QCoro::Task<void>(std::vector<AgentSessionUpload> batch)>;

    static constexpr qsizetype batchSize = 100;
    static constexpr double lookback = 7'776'000; // seconds (90 days)
    static constexpr double overlap = 60;         // seconds read again before the last scan

    // Loads the state from `file` (a fresh state when there is none or it
    // does not read). No file: the state lives in memory only.
    explicit ActivityUploader(std::optional<QString> file,
                              SerialExecutor::Mode mode = SerialExecutor::Mode::worker);
    ~ActivityUploader();
    ActivityUploader(const ActivityUploader&) = delete;
    ActivityUploader& operator=(const ActivityUploader&) = delete;

    // "AgentActivityUploads.json" in the parent of the activity ledger's
    // default folder; none when there is no such folder.
    static std::optional<QString> fileURL();

    const std::optional<QString>& file() const { return m_file; }

    // Sends the changed sessions. Fails with the session source's error, or
    // with the sender's when it is not ActivityUploadRejected.
    QCoro::Task<Counts> upload(QuorvelAPI::Instant syncedSince, bool titles, QSet<AgentSource> sources,
                               IgnoredRepositories ignoring, QuorvelAPI::Instant now, SessionSource sessions,
                               BatchSender send);
    // Resets the state and removes the file. Never fails.
    QCoro::Task<void> forget();
    // Writes the state to the file. Never fails.
    QCoro::Task<void> save();
    // A copy of the state as it stands.
    QCoro::Task<State> state();

private:
    struct Inner;
    std::optional<QString> m_file;
    std::shared_ptr<Inner> m_inner;
    SerialExecutor m_executor;
};

} // namespace QuorvelKit
