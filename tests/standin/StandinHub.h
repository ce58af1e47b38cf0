#pragma once

#include "standin/StandinServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpSocket>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace QuorvelStandin {

// The live-sync hub on the stand-in's own port: the negotiation request and
// the web socket that `GET …/api/hubs/sync` upgrades to (JSON hub protocol,
// frames ending in U+001E).
//
// Scripted: the handshake reply (with any frames batched after it), the
// completions of "Watch" invocations, raw messages sent on a connection,
// silence, and dropping a socket. Every message received is logged with the
// connection's close code. Stateful: a "Watch" adds the workspace to the
// connection's set, "Unwatch" removes it, and publish() sends "Changed" to
// every connection watching the workspace.
class StandinHub : public QObject {
    Q_OBJECT
public:
    static constexpr char separator = '\x1e';

    struct HubConnection {
        int index = 0;
        QByteArray requestTarget;   // path and query of the upgrade request
        QString connectionId;       // from the negotiation its "id" names
        QList<QByteArray> messages; // text as received, in order
        QSet<QString> watched;
        bool handshaken = false;
        bool open = true;
        std::optional<int> closeCode; // the peer's, when it closed with one
        QWebSocket* socket = nullptr;
        QPointer<QTcpSocket> tcp; // under the web socket, for raw frames
    };

    explicit StandinHub(QObject* parent = nullptr);
    ~StandinHub() override;

    // Answers "POST …/api/hubs/sync/negotiate" (any base path).
    std::optional<Answer> handle(const RecordedRequest& request);
    // True when the socket's next request is the hub's upgrade request: the
    // socket is then the hub's. Reads nothing off the socket until then.
    bool takeUpgrade(QTcpSocket* socket);
    // After a stateful answer: a time-entry write announces itself.
    void noticeAnswer(const RecordedRequest& request, const Answer& answer);

    // Tokens are checked when set (a live token names the user).
    void setTokenCheck(std::function<std::optional<QString>(const QByteArray&)> check) { m_tokenCheck = std::move(check); }

    // The raw message answering the next handshakes, in order; "{}" + RS
    // once the queue is empty.
    void scriptHandshakeReply(QByteArray message) { m_handshakeReplies.push_back(std::move(message)); }
    // The next "Watch" completions: keys merged into {"type":3,"invocationId":…};
    // `std::nullopt` sends none. {"result":true} once the queue is empty.
    void scriptCompletion(std::optional<QJsonObject> completion) { m_completions.push_back(std::move(completion)); }
    // The next upgrade request is left to the HTTP side (which refuses it).
    void refuseNextUpgrade() { ++m_refusedUpgrades; }
    // No pings back: the hub says nothing unless told to.
    void setSilent(bool silent) { m_silent = silent; }

    void sendText(int connection, const QByteArray& message);
    void sendBinary(int connection, const QByteArray& message);
    // Writes bytes straight onto the connection's TCP socket, past the web
    // socket's framing: a frame header that announces more than is sent.
    void sendRaw(int connection, const QByteArray& bytes);
    // The header of one unmasked text frame (or continuation frame)
    // announcing `length` bytes; `final` sets FIN.
    static QByteArray frameHeader(quint64 length, bool final = true, bool continuation = false);
    // Aborts the TCP connection without a close frame.
    void drop(int connection);
    // Sends "Changed" to every open connection watching the workspace.
    void publish(const QString& topic, const QString& workspaceId, const std::optional<QString>& userId);

    const std::vector<std::unique_ptr<HubConnection>>& connections() const { return m_connections; }
    int connectionCount() const { return int(m_connections.size()); }
    int openCount() const;
    // Messages received on a connection after the handshake.
    QList<QByteArray> messagesAfterHandshake(int connection) const;
    int negotiations() const { return m_negotiations; }

    // Runs the event loop until `done` or the time is up.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

private:
    void onNewConnection();
    void onMessage(HubConnection* c, const QByteArray& message);
    void onFrame(HubConnection* c, const QJsonObject& frame);

    QWebSocketServer* m_server;
    std::vector<std::unique_ptr<HubConnection>> m_connections;
    QHash<QString, QString> m_tokens;   // connectionToken -> connectionId
    std::deque<QByteArray> m_upgradeTargets;
    std::deque<QPointer<QTcpSocket>> m_upgradeSockets;
    std::deque<QByteArray> m_handshakeReplies;
    std::deque<std::optional<QJsonObject>> m_completions;
    std::function<std::optional<QString>(const QByteArray&)> m_tokenCheck;
    bool m_silent = false;
    int m_refusedUpgrades = 0;
    int m_negotiations = 0;
};

} // namespace QuorvelStandin
