#pragma once

#include "Connection/SyncConnection.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace QuorvelKit {

class AuthSession;

namespace LiveSyncDetail {
class Run;
class Connection;
class Waiter;
} // namespace LiveSyncDetail

// A change announced by the live-sync hub.
struct SyncChange {
    QString topic;
    std::optional<QString> workspaceId;
    std::optional<QString> userId;

    friend bool operator==(const SyncChange&, const SyncChange&) = default;

    // "topic" must be text; "workspaceId" and "userId" are read when they are
    // text; other keys are ignored.
    static std::optional<SyncChange> fromJson(const QJsonObject& object);
};

// Why a hub connection ended. Never shown to the user.
class LiveSyncError : public std::exception {
public:
    explicit LiveSyncError(QString message);
    QString message;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

// One web-socket connection to the server's live-sync hub for as long as an
// account is open: negotiates, opens the socket, watches the wanted
// workspace, announces each "Changed" message through `changed`, and
// reconnects on its backoff. The connection id is published in `SyncConnection` while
// connected. A main-thread object; stop() ends the loop, and the object may
// be destroyed at any time after.
class LiveSync : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum class State { disconnected, connecting, connected };
    Q_ENUM(State)

    // The most one message (and so one frame) from the hub may hold: a
    // larger one, even only announced, closes the socket (1009) and the loop
    // reconnects on its backoff.
    static constexpr qint64 maxMessageSize = 1024 * 1024;
    // The most the negotiation's answer may hold; beyond it the request is
    // aborted and the attempt fails with a decoding error.
    static constexpr qint64 maxNegotiationSize = 64 * 1024;

    struct Negotiation {
        QString connectionId;
        QString connectionToken;
    };

    struct Timings {
        std::array<std::chrono::milliseconds, 5> delays{std::chrono::seconds(1), std::chrono::seconds(2),
                                                        std::chrono::seconds(5), std::chrono::seconds(10),
                                                        std::chrono::seconds(30)};
        std::chrono::milliseconds keepAlive = std::chrono::seconds(15);
        std::chrono::milliseconds silence = std::chrono::seconds(30);
        std::chrono::milliseconds negotiationTimeout = std::chrono::seconds(60);
        // From the socket's opening to the handshake's reply: an upgrade
        // answer that never ends (or a hub that never replies) ends the
        // attempt here.
        std::chrono::milliseconds openTimeout = std::chrono::seconds(20);
    };
    // A factor in [0.8, 1.2] for each backoff wait.
    using Jitter = std::function<double()>;
    // Milliseconds of wall-clock time: it keeps counting while the computer sleeps.
    using WallClock = std::function<qint64()>;

    LiveSync(AuthSession* session, std::shared_ptr<SyncConnection> syncConnection,
             QNetworkAccessManager* urlSession, QObject* parent = nullptr);
    ~LiveSync() override;

    // For tests; the defaults otherwise. Set before start().
    void setTimings(Timings timings) { m_timings = timings; }
    void setJitter(Jitter jitter) { m_jitter = std::move(jitter); }
    void setWallClock(WallClock clock) { m_wallClock = std::move(clock); }

    State state() const { return m_state; }
    const std::optional<QString>& wanted() const { return m_wanted; }
    const std::optional<QString>& watched() const { return m_watched; }

    // Starts the run loop unless it runs.
    void start();
    // Ends the run loop and the connection.
    void stop();
    // Asks for the changes of the workspace: now when connected, else at the
    // next connection.
    void watch(const QString& workspaceId);
    // Ends a backoff wait at once; when connected, sends a ping.
    void reconnectNow();

    // The socket address: the server's path + "api/hubs/sync", "wss" for an
    // "https" server and "ws" otherwise, query "id" and "access_token".
    static QUrl socketURL(const QUrl& server, const QString& connectionToken, const QString& accessToken);
    // The server's path + "api/hubs/sync/negotiate", query "negotiateVersion=1".
    static QUrl negotiationURL(const QUrl& server);
    // Compact JSON followed by U+001E; "{}" when the object cannot be written.
    static QByteArray encodeFrame(const QJsonObject& object);
    // Frames of one message: split on U+001E, empty pieces dropped, pieces
    // that are not JSON objects skipped.
    static std::vector<QJsonObject> framesOf(const QString& message);
    // The text with the value of every "access_token" query item hidden, for
    // anything that could show a socket address.
    static QString redacted(QString text);

signals:
    void stateChanged(QuorvelKit::LiveSync::State state);
    // Sent on the main thread; connect before start().
    // One "Changed" message of the hub.
    void changed(const QuorvelKit::SyncChange& change);
    // A connection after the first is set up (its watch is on its way).
    void reconnected();
    // Diagnostics (tests): the error that ended each attempt, and each
    // backoff delay before it is waited. Never shown to the user.
    void attemptEnded(std::exception_ptr failure);
    void backoffScheduled(std::chrono::milliseconds delay);

private:
    using Run = LiveSyncDetail::Run;
    using Connection = LiveSyncDetail::Connection;
    using Waiter = LiveSyncDetail::Waiter;

    static QCoro::Task<void> run(QPointer<LiveSync> self, std::shared_ptr<Run> run);
    static QCoro::Task<void> connect(QPointer<LiveSync> self, std::shared_ptr<Run> run, bool reconnection);
    static QCoro::Task<Negotiation> negotiate(QPointer<LiveSync> self, std::shared_ptr<Run> run, QString token);
    static QCoro::Task<std::vector<QJsonObject>> receiveFrames(std::shared_ptr<Run> run,
                                                               std::shared_ptr<Connection> connection);
    static QCoro::Task<void> waitToReconnect(std::shared_ptr<Run> run, std::chrono::milliseconds delay);
    static QCoro::Task<void> syncWatch(QPointer<LiveSync> self);
    static QCoro::Task<bool> invoke(QPointer<LiveSync> self, QString target, QStringList arguments);

    void handleMessage(const QJsonObject& frame);
    void keepAliveTick(const std::shared_ptr<Connection>& connection);
    void disconnect();
    void setState(State state);
    void sendText(const QByteArray& text);
    qint64 now() const { return m_wallClock(); }

    QPointer<AuthSession> m_session;
    std::shared_ptr<SyncConnection> m_syncConnection;
    QPointer<QNetworkAccessManager> m_urlSession;
    Timings m_timings;
    Jitter m_jitter;
    WallClock m_wallClock;

    State m_state = State::disconnected;
    std::shared_ptr<Run> m_run;
    std::shared_ptr<Connection> m_connection;
    QPointer<QNetworkReply> m_negotiation;
    std::optional<QString> m_wanted;
    std::optional<QString> m_watched;
    QHash<QString, std::shared_ptr<Waiter>> m_invocations;
    qint64 m_nextInvocation = 0;
    qint64 m_lastHeard = 0;
};

} // namespace QuorvelKit
