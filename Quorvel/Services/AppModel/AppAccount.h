#pragma once

#include "Coding/Instant.h"
#include "Support/CancelToken.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace QuorvelAPI {
struct MeResponse;
}
namespace QuorvelKit {
class LocalStore;
class Tracker;
} // namespace QuorvelKit

namespace Quorvel {

class Account;
class AppModel;

// The account side of the app model, behind its members: the open account
// (store, outbox, live sync) once the model opened one, the tracker of the
// current workspace over it, the poll of the running entry, the refresh runs
// and the removals of closed stores. The model makes it with itself and it
// lives as long as the model; its background work holds the model weakly
// and stops once the model is gone. Main thread only.
//
// What changes here the model announces: `accountChanged` when an account
// opens or closes, `trackerChanged` when the tracker changes, and the data
// revision of each refresh.
class AppAccount {
public:
    explicit AppAccount(AppModel& model);
    ~AppAccount();
    AppAccount(const AppAccount&) = delete;
    AppAccount& operator=(const AppAccount&) = delete;

    // The key under which the defaults remember the server's signed-in user.
    static QString rememberedUserKey(const QUrl& server);
    // The key of the stored user in an account's store.
    static QString meDocumentKey();

    const Account* open() const { return m_open.get(); }
    const std::shared_ptr<QuorvelKit::Tracker>& tracker() const { return m_tracker; }

    // Opens the user's store on the current server and asks it for the
    // outbox's rows, the stored user and the snapshot of its current
    // workspace (AppModel::readAhead). A store that does not open is left to
    // openFor, which reports it. Whether it began reading.
    bool readAhead(const QString& userId);
    // The stored user of the open account's store: the one read ahead when
    // it is of that store, else read now. Nothing when none is stored.
    QCoro::Task<std::optional<QuorvelAPI::MeResponse>> storedMe();
    // Drops what was read ahead and not taken, and the store with it unless
    // the open account holds it.
    void endReadAhead();

    // Makes the account of the user on the current server the open one
    // (over the store read ahead for that user, when there is one).
    QCoro::Task<void> openFor(QString userId);
    // Stops live sync and drops the account and the tracker; with
    // `deleteStore` the store's files go too, and the remembered user.
    void close(bool deleteStore);
    // Follows the model's user: the tracker of the current workspace over
    // the open account, made and loaded when the workspace or the user's
    // time settings changed; none without a user, workspace or account.
    void followUser();

    void startPolling();
    void stopPolling();

    // The refresh runs (AppModel::requestRefresh and the two below).
    void requestRefresh(bool account, bool tracker);
    QCoro::Task<void> refreshNow();
    QCoro::Task<void> refreshIfStale();

private:
    struct ReadAhead;
    // What the next refresh run reloads.
    struct RefreshWanted {
        bool account = false;
        bool tracker = false;
    };
    // The refresh run that waits out its quiet time or reloads.
    struct RefreshRun {
        QuorvelKit::CancelToken quiet;
        bool working = false;
        // Asked for while it reloaded: one more run follows.
        bool again = false;
    };

    void setTracker(std::shared_ptr<QuorvelKit::Tracker> tracker);
    void startRefreshRun();
    static QCoro::Task<void> runRefresh(QPointer<AppModel> model, std::shared_ptr<RefreshRun> run);
    // Reloads the user (a failure goes to the log) and the tracker.
    static QCoro::Task<void> reload(QPointer<AppModel> model);
    static QCoro::Task<void> loadTracker(QPointer<AppModel> model, QPointer<QuorvelKit::Tracker> tracker,
                                         QuorvelKit::CancelToken cancel, std::shared_ptr<ReadAhead> ahead);
    static QCoro::Task<void> poll(QPointer<AppModel> model, QuorvelKit::CancelToken cancel,
                                  std::chrono::milliseconds interval);
    // The store removal still under way for the file of the server and user.
    std::optional<QFuture<void>> pendingRemoval(const QUrl& server, const QString& userId);

    AppModel& m_model;
    std::shared_ptr<QuorvelKit::Tracker> m_tracker;
    std::unique_ptr<Account> m_open;
    QuorvelKit::CancelToken m_polling;
    QuorvelKit::CancelToken m_trackerLoad;
    RefreshWanted m_refreshWanted;
    std::shared_ptr<RefreshRun> m_refreshing;
    // When the last full refresh started; the distant past at first.
    QuorvelAPI::Instant m_lastRefresh = QuorvelAPI::Instant::fromMicros(std::numeric_limits<qint64>::min());
    // Removals of closed stores by file, until they end.
    std::map<QString, QFuture<void>> m_removals;
    // The reads begun before the start, until the start took or dropped them.
    std::shared_ptr<ReadAhead> m_readAhead;
};

} // namespace Quorvel
