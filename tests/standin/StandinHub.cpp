/*
 * Answers hub negotiations, takes upgrade requests over from the HTTP side and then speaks the hub
 * protocol on the resulting web sockets. handle() hands out a token, takeUpgrade() passes the
 * socket to a web socket server that does not listen itself, and onNewConnection() makes the log
 * entry that ties the two together. From there messages go through onMessage() to onFrame(), which
 * keeps the watched workspaces that publish() reads. Entries stay in m_connections after a close,
 * so an index remains valid and the log can still be read.
 */
#include "standin/StandinHub.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

namespace QuorvelStandin {

namespace {

const QByteArray hubSuffix = "/api/hubs/sync";

QByteArray frame(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + StandinHub::separator;
}

std::optional<QByteArray> bearer(const RecordedRequest& request)
{
    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ")) return std::nullopt;
    return authorization.mid(7);
}

} // namespace

StandinHub::StandinHub(QObject* parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("standin-hub"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &StandinHub::onNewConnection);
}

StandinHub::~StandinHub()
{
    // The signals are cut before abort(), since the disconnected handler would otherwise run
    // during destruction and clear the pointer that is deleted next.
    for (auto& c : m_connections)
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
            delete c->socket;
        }
}

std::optional<Answer> StandinHub::handle(const RecordedRequest& request)
{
    if (request.method != "POST" || !request.path.endsWith(hubSuffix + "/negotiate")) return std::nullopt;
    if (m_tokenCheck) {
        const auto token = bearer(request);
        if (!token || !m_tokenCheck(*token)) return Answer::empty(401);
    }
    // Counted after the token check, so a 401 uses up no number. The first accepted request gets
    // conn-1 and token-1, and the token later leads back to the connection id.
    ++m_negotiations;
    const QString id = QStringLiteral("conn-%1").arg(m_negotiations);
    const QString token = QStringLiteral("token-%1").arg(m_negotiations);
    m_tokens.insert(token, id);
    const QJsonObject body{{QStringLiteral("negotiateVersion"), 1},
                           {QStringLiteral("connectionId"), id},
                           {QStringLiteral("connectionToken"), token},
                           {QStringLiteral("availableTransports"), QJsonArray()}};
    return Answer::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

bool StandinHub::takeUpgrade(QTcpSocket* socket)
{
    // Peeking leaves the bytes in the socket, so whichever side ends up with it still reads the
    // whole request. Without a complete request line yet the answer is false.
    const QByteArray head = socket->peek(8 * 1024);
    const qsizetype lineEnd = head.indexOf("\r\n");
    if (lineEnd < 0) return false;
    const QList<QByteArray> parts = head.left(lineEnd).split(' ');
    if (parts.size() != 3 || parts[0] != "GET") return false;
    const QByteArray path = parts[1].left(parts[1].indexOf('?') < 0 ? parts[1].size() : parts[1].indexOf('?'));
    if (!path.endsWith(hubSuffix)) return false;
    // Reached only by a GET for the hub's path, so other requests do not use up a refusal.
    if (m_refusedUpgrades > 0) {
        --m_refusedUpgrades;
        return false;
    }
    // Queued before the handover, because onNewConnection() takes target and socket from the front
    // of these queues to fill in the new entry.
    m_upgradeTargets.push_back(parts[1]);
    m_upgradeSockets.push_back(socket);
    // The HTTP side lets go of the socket before the hub reads from it.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    // Without a parent the socket is no longer deleted together with the object that owned it on
    // the HTTP side.
    socket->setParent(nullptr);
    m_server->handleConnection(socket);
    return true;
}

void StandinHub::onNewConnection()
{
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        auto c = std::make_unique<HubConnection>();
        // The index is the entry's position in m_connections, and it is what the send methods
        // take.
        c->index = int(m_connections.size());
        c->socket = socket;
        if (!m_upgradeTargets.empty()) {
            c->requestTarget = m_upgradeTargets.front();
            m_upgradeTargets.pop_front();
        }
        if (!m_upgradeSockets.empty()) {
            c->tcp = m_upgradeSockets.front();
            m_upgradeSockets.pop_front();
        }
        for (const auto& item : QUrlQuery(socket->requestUrl()).queryItems(QUrl::FullyDecoded))
            if (item.first == QLatin1String("id")) c->connectionId = m_tokens.value(item.second);
        // The handlers below keep this pointer. It survives growth of the vector because the entry
        // itself sits behind a unique_ptr.
        HubConnection* raw = c.get();
        m_connections.push_back(std::move(c));
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, raw](const QString& text) { onMessage(raw, text.toUtf8()); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, raw](const QByteArray& data) { onMessage(raw, data); });
        // The close code is read while the socket still exists. Deletion is deferred because this
        // runs inside the socket's own signal, and the null pointer makes later sends do nothing.
        connect(socket, &QWebSocket::disconnected, this, [raw] {
            raw->open = false;
            raw->closeCode = int(raw->socket->closeCode());
            raw->socket->deleteLater();
            raw->socket = nullptr;
        });
    }
}

void StandinHub::onMessage(HubConnection* c, const QByteArray& message)
{
    c->messages.append(message);
    // The first message counts as the handshake whatever it holds, and frames batched into it are
    // logged but not handled.
    if (!c->handshaken) {
        c->handshaken = true;
        QByteArray reply = QByteArray("{}") + separator;
        if (!m_handshakeReplies.empty()) {
            reply = m_handshakeReplies.front();
            m_handshakeReplies.pop_front();
        }
        sendText(c->index, reply);
        return;
    }
    // One message may carry several frames. The separator also ends the last one, which leaves an
    // empty piece to skip; pieces that are not JSON objects are ignored.
    for (const QByteArray& piece : message.split(separator)) {
        if (piece.isEmpty()) continue;
        const QJsonDocument document = QJsonDocument::fromJson(piece);
        if (document.isObject()) onFrame(c, document.object());
    }
}

void StandinHub::onFrame(HubConnection* c, const QJsonObject& f)
{
    const int type = f.value(QStringLiteral("type")).toInt();
    // Type 6 is a ping, answered with a ping unless the hub is silent. Type 1 is an invocation,
    // and other types get no answer.
    if (type == 6) {
        if (!m_silent) sendText(c->index, frame({{QStringLiteral("type"), 6}}));
        return;
    }
    if (type != 1) return;
    const QString target = f.value(QStringLiteral("target")).toString();
    const QString workspace = f.value(QStringLiteral("arguments")).toArray().first().toString();
    if (target == QLatin1String("Unwatch")) {
        c->watched.remove(workspace);
        return;
    }
    if (target != QLatin1String("Watch")) return;
    std::optional<QJsonObject> completion = QJsonObject{{QStringLiteral("result"), true}};
    if (!m_completions.empty()) {
        completion = m_completions.front();
        m_completions.pop_front();
    }
    // A scripted nullopt leaves the invocation unanswered and the workspace unwatched. An error or
    // a result of false is sent, but does not add the workspace either.
    if (!completion) return;
    if (!completion->contains(QStringLiteral("error"))
        && completion->value(QStringLiteral("result")) != QJsonValue(false))
        c->watched.insert(workspace);
    QJsonObject reply = *completion;
    // Set last, so these two keys override whatever the script put there.
    reply.insert(QStringLiteral("type"), 3);
    reply.insert(QStringLiteral("invocationId"), f.value(QStringLiteral("invocationId")));
    sendText(c->index, frame(reply));
}

void StandinHub::sendText(int connection, const QByteArray& message)
{
    // An index out of range or a closed connection is ignored without notice.
    if (connection < 0 || connection >= int(m_connections.size())) return;
    if (QWebSocket* socket = m_connections[connection]->socket) socket->sendTextMessage(QString::fromUtf8(message));
}

void StandinHub::sendBinary(int connection, const QByteArray& message)
{
    if (connection < 0 || connection >= int(m_connections.size())) return;
    if (QWebSocket* socket = m_connections[connection]->socket) socket->sendBinaryMessage(message);
}

void StandinHub::sendRaw(int connection, const QByteArray& bytes)
{
    if (connection < 0 || connection >= int(m_connections.size())) return;
    if (QTcpSocket* tcp = m_connections[connection]->tcp) {
        tcp->write(bytes);
        tcp->flush();
    }
}

QByteArray StandinHub::frameHeader(quint64 length, bool final, bool continuation)
{
    // A length of 5 gives 0x81 0x05. 300 needs the 16-bit form, 0x81 126 0x01 0x2c, and 70000 the
    // 64-bit form, 127 followed by eight bytes with the highest first.
    QByteArray header;
    // FIN, then the opcode (text or continuation); unmasked, as a server sends.
    header.append(char((final ? 0x80 : 0x00) | (continuation ? 0x00 : 0x01)));
    if (length < 126) {
        header.append(char(length));
    } else if (length <= 0xffff) {
        header.append(char(126));
        header.append(char(length >> 8)).append(char(length & 0xff));
    } else {
        header.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8) header.append(char((length >> shift) & 0xff));
    }
    return header;
}

void StandinHub::drop(int connection)
{
    if (connection < 0 || connection >= int(m_connections.size())) return;
    if (QWebSocket* socket = m_connections[connection]->socket) socket->abort();
}

void StandinHub::publish(const QString& topic, const QString& workspaceId, const std::optional<QString>& userId)
{
    // The userId key is left out when no user is given, rather than sent as null.
    QJsonObject change{{QStringLiteral("topic"), topic}, {QStringLiteral("workspaceId"), workspaceId}};
    if (userId) change.insert(QStringLiteral("userId"), *userId);
    const QByteArray message = frame({{QStringLiteral("type"), 1},
                                      {QStringLiteral("target"), QStringLiteral("Changed")},
                                      {QStringLiteral("arguments"), QJsonArray{change}}});
    for (const auto& c : m_connections)
        if (c->open && c->socket && c->watched.contains(workspaceId)) sendText(c->index, message);
}

void StandinHub::noticeAnswer(const RecordedRequest& request, const Answer& answer)
{
    if (answer.status < 200 || answer.status > 299) return;
    if (request.method != "POST" && request.method != "PUT" && request.method != "PATCH" && request.method != "DELETE")
        return;
    static const QByteArray prefix = "/api/workspaces/";
    const qsizetype at = request.path.indexOf(prefix);
    if (at < 0) return;
    // "/api/workspaces/w1/time-entries/e1" gives w1, time-entries and e1. The prefix may follow a
    // base path, and other resources are not announced.
    const QList<QByteArray> segments = request.path.mid(at + prefix.size()).split('/');
    if (segments.size() < 2 || segments[1] != "time-entries") return;
    const QString workspace = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[0]));
    std::optional<QString> user;
    // The answer's body names the user first. An answer without a userId, such as an empty one,
    // falls back to the owner of the request's bearer token.
    const QJsonValue fromBody = QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("userId"));
    if (fromBody.isString()) user = fromBody.toString();
    else if (m_tokenCheck)
        if (const auto token = bearer(request)) user = m_tokenCheck(*token);
    publish(QStringLiteral("entries"), workspace, user);
}

int StandinHub::openCount() const
{
    int n = 0;
    for (const auto& c : m_connections) n += c->open ? 1 : 0;
    return n;
}

QList<QByteArray> StandinHub::messagesAfterHandshake(int connection) const
{
    if (connection < 0 || connection >= int(m_connections.size())) return {};
    // Drops the handshake, which onMessage() logs first; with nothing logged the result is empty.
    return m_connections[connection]->messages.mid(1);
}

bool StandinHub::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // Asked once more, so a condition that comes true in the last pass still counts.
    return done();
}

} // namespace QuorvelStandin

#include "moc_StandinHub.cpp"
