/*
 * Keeps a web socket to the server's sync hub open and opens it again after a failure, until
 * stopped. run() loops over connect(), which negotiates, opens the socket, exchanges the handshake
 * and then reads frames until an exception returns control to the backoff. Signal handlers record
 * their news in a Run, Connection or Waiter and then notify it; the waiting coroutine wakes and
 * tests its condition again. The coroutines hold the LiveSync only through a QPointer, so it has
 * to be tested after a suspension or a signal. Completion frames settle the waiters in
 * m_invocations, which is how invoke() gets its answer.
 */
#include "Sync/LiveSync.h"

#include "Client/RequestBuilder.h"
#include "Coding/DecodingError.h"
#include "Connection/APIError.h"
#include "Connection/AuthSession.h"
#include "Support/Async.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>

#include <cmath>
#include <coroutine>
#include <deque>

namespace QuorvelKit {

namespace {

// Ends a frame. One socket message may carry several frames, and framesOf() splits it here.
constexpr char16_t recordSeparator = u'\x1e';
const QByteArray handshakeFrame = QByteArrayLiteral("{\"protocol\":\"json\",\"version\":1}\x1e");
const QByteArray pingFrame = QByteArrayLiteral("{\"type\":6}\x1e");

// Ends an attempt whose run was stopped or whose owner is gone.
class Stopped : public std::exception {
public:
    const char* what() const noexcept override { return "Live sync stopped."; }
};

// The server's path with exactly one "/" at its end.
QByteArray basePath(const QUrl& server)
{
    QByteArray path = server.path(QUrl::FullyEncoded).toUtf8();
    if (!path.endsWith('/')) path += '/';
    return path;
}

QByteArray authority(const QUrl& server)
{
    return server.authority(QUrl::FullyEncoded).toUtf8();
}

std::optional<qint64> integerOf(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // The bound lies just below 2^53, so doubles within it hold whole numbers exactly and the cast
    // cannot overflow. 6.0 gives 6, while 6.5 gives no value.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) return std::nullopt;
    return qint64(d);
}

// An invocation frame; without an id it awaits no completion.
QByteArray invocationFrame(const QString& target, const QStringList& arguments, const std::optional<QString>& id)
{
    QJsonObject frame;
    frame.insert(QStringLiteral("type"), 1);
    if (id) frame.insert(QStringLiteral("invocationId"), *id);
    frame.insert(QStringLiteral("target"), target);
    frame.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    return LiveSync::encodeFrame(frame);
}

} // namespace

namespace LiveSyncDetail {

using QuorvelKit::Notifier;

// One run of the loop, from start() to stop().
class Run : public Notifier {
public:
    // Set by stop() or the destructor and never cleared. A later start() makes a new Run, so a
    // coroutine still unwinding from the old one cannot take itself for current.
    bool cancelled = false;
    bool waiting = false;   // in a backoff wait
    bool woken = false;     // the backoff wait is over
};

// One web socket of one attempt, with the queue of messages it received.
class Connection : public Notifier {
public:
    // The socket gets no parent and is not a direct member, because closing it may take longer
    // than this object lives; the destructor arranges its deletion.
    Connection()
        : socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest))
    {
        socket->setMaxAllowedIncomingFrameSize(quint64(LiveSync::maxMessageSize));
        socket->setMaxAllowedIncomingMessageSize(quint64(LiveSync::maxMessageSize));
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            // The message is queued before the notification, so the woken receiver finds it.
            messages.push_back(text);
            notify();
        });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) {
            messages.push_back(QString::fromUtf8(data));
            notify();
        });
        QObject::connect(socket, &QWebSocket::connected, this, [this] { notify(); });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this] {
            // The first reason is kept: an error text recorded earlier is not replaced by this
            // general one.
            if (error.isEmpty()) error = QStringLiteral("The connection closed.");
            closed = true;
            notify();
        });
        QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
            // Qt's text can name the address, token and all.
            if (error.isEmpty()) error = LiveSync::redacted(socket->errorString());
            closed = true;
            notify();
        });
        keepAlive.setSingleShot(false);
    }

    ~Connection() override
    {
        keepAlive.stop();
        // The handlers above use this object, so they are cut off before its members go away.
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
            return;
        }
        // Let the close handshake finish before the socket goes.
        socket->setParent(QCoreApplication::instance());
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // If the close has not finished after two seconds, the socket is aborted. The socket is
        // also the timer's context, so nothing runs here once it has been deleted.
        QTimer::singleShot(2000, socket, [s = socket] {
            s->abort();
            s->deleteLater();
        });
    }

    // Both tests are needed: cancel() and the opening time-out set closed on their own, whatever
    // state the socket is still in.
    bool isOpen() const { return !closed && socket->state() == QAbstractSocket::ConnectedState; }

    bool send(const QByteArray& text)
    {
        if (!isOpen()) return false;
        return socket->sendTextMessage(QString::fromUtf8(text)) > 0;
    }

    // Closes with "going away" and no reason; a pending receive fails.
    void cancel()
    {
        keepAlive.stop();
        if (closed) return;
        // The flag and the error text are set before the socket is closed, so signals that the
        // close sets off find them in place and keep this reason.
        closed = true;
        // receiveFrames() fails only when the queue is empty, so leftover messages are dropped to
        // end a pending receive at once.
        messages.clear();
        if (error.isEmpty()) error = QStringLiteral("The connection was closed.");
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        notify();
    }

    QWebSocket* socket;
    std::deque<QString> messages;
    bool closed = false;
    QString error;
    QTimer keepAlive;
};

// An invocation waiting for its completion.
class Waiter : public Notifier {
public:
    std::optional<bool> result;
    void settle(bool value)
    {
        // The first result stands. A waiter is settled by its completion frame or by a disconnect,
        // and a later call changes nothing.
        if (result) return;
        result = value;
        notify();
    }
};

} // namespace LiveSyncDetail

// ---- SyncChange, LiveSyncError ----

std::optional<SyncChange> SyncChange::fromJson(const QJsonObject& object)
{
    // The topic is required. The two ids may be missing or null, but an id of another kind, such
    // as a number, rejects the whole change.
    const QJsonValue topic = object.value(QStringLiteral("topic"));
    if (!topic.isString()) return std::nullopt;
    SyncChange change{topic.toString(), std::nullopt, std::nullopt};
    const QJsonValue workspace = object.value(QStringLiteral("workspaceId"));
    if (workspace.isString()) change.workspaceId = workspace.toString();
    else if (!workspace.isUndefined() && !workspace.isNull()) return std::nullopt;
    const QJsonValue user = object.value(QStringLiteral("userId"));
    if (user.isString()) change.userId = user.toString();
    else if (!user.isUndefined() && !user.isNull()) return std::nullopt;
    return change;
}

// The parameter has been moved from by the time m_what is built, hence the explicit this->message.
// This relies on message being declared before m_what.
LiveSyncError::LiveSyncError(QString message)
    : message(std::move(message))
    , m_what(this->message.toStdString())
{
}

// ---- LiveSync ----

LiveSync::LiveSync(AuthSession* session, std::shared_ptr<SyncConnection> syncConnection,
                   QNetworkAccessManager* urlSession, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_syncConnection(std::move(syncConnection))
    , m_urlSession(urlSession)
    , m_jitter([] { return 0.8 + QRandomGenerator::global()->generateDouble() * 0.4; })
    , m_wallClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_lastHeard = now();
}

LiveSync::~LiveSync()
{
    // Every wait is woken; the tasks see their run cancelled and end
    // without touching this object.
    if (m_run) {
        m_run->cancelled = true;
        m_run->notify();
        m_run.reset();
    }
    if (m_negotiation) m_negotiation->abort();
    if (m_connection) m_connection->cancel();
    m_connection.reset();
    if (m_syncConnection) m_syncConnection->setConnectionId(std::nullopt);
    const auto waiting = std::exchange(m_invocations, {});
    for (const auto& waiter : waiting) waiter->settle(false);
}

QUrl LiveSync::socketURL(const QUrl& server, const QString& connectionToken, const QString& accessToken)
{
    // An https server gives wss, any other scheme ws. A server path of "/app" or "/app/" leads to
    // "/app/api/hubs/sync".
    const QByteArray scheme = server.scheme() == QLatin1String("https") ? "wss" : "ws";
    const QByteArray text = scheme + "://" + authority(server) + basePath(server) + "api/hubs/sync?id="
        + QuorvelAPI::escapeComponent(connectionToken) + "&access_token=" + QuorvelAPI::escapeComponent(accessToken);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QUrl LiveSync::negotiationURL(const QUrl& server)
{
    const QByteArray text = server.scheme().toUtf8() + "://" + authority(server) + basePath(server)
        + "api/hubs/sync/negotiate?negotiateVersion=1";
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QByteArray LiveSync::encodeFrame(const QJsonObject& object)
{
    // Compact JSON writes control characters inside strings as escapes, so a separator in the data
    // cannot split the frame.
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (text.isEmpty()) text = "{}";
    if (!text.endsWith('\x1e')) text += '\x1e';
    return text;
}

std::vector<QJsonObject> LiveSync::framesOf(const QString& message)
{
    std::vector<QJsonObject> frames;
    for (const QString& piece : message.split(QChar(recordSeparator), Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(piece.toUtf8(), &error);
        // A piece that is not a JSON object is skipped, and the others in the message still count.
        // An empty object "{}" is kept as a frame, which matters for the handshake reply.
        if (error.error != QJsonParseError::NoError || !document.isObject()) continue;
        frames.push_back(document.object());
    }
    return frames;
}

QString LiveSync::redacted(QString text)
{
    // The match ends at "&", "#", white space, a quote or an angle bracket, so
    // "access_token=abc&x=1" becomes "access_token=<hidden>&x=1" and the rest of the message stays
    // readable.
    static const QRegularExpression token(QStringLiteral("(access_token=)[^&#\\s\"'<>]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    return text.replace(token, QStringLiteral("\\1<hidden>"));
}

void LiveSync::setState(State state)
{
    if (m_state == state) return;
    // The state is stored before the signal, so a slot that reads it sees the new one.
    m_state = state;
    emit stateChanged(state);
}

void LiveSync::sendText(const QByteArray& text)
{
    if (m_connection) m_connection->send(text);  // a failure is ignored
}

void LiveSync::start()
{
    if (m_run) return;
    m_run = std::make_shared<Run>();
    // The returned task is dropped on purpose: a QCoro task starts at once and continues without
    // its handle. The loop ends through the shared Run, which is why m_run is set first.
    run(QPointer<LiveSync>(this), m_run);
}

void LiveSync::stop()
{
    if (m_run) {
        // The flag must be set before the notification, since the woken coroutine tests it. The
        // coroutine keeps its own share of the Run, so the reset below does not destroy it and
        // start() can be called again.
        m_run->cancelled = true;
        m_run->notify();
        m_run.reset();
    }
    if (m_negotiation) m_negotiation->abort();
    disconnect();
}

void LiveSync::watch(const QString& workspaceId)
{
    // The wish is remembered in any state. Without a connection nothing is sent now; connect()
    // queues syncWatch() once it has one.
    m_wanted = workspaceId;
    if (m_state == State::connected && m_watched != workspaceId)
        QMetaObject::invokeMethod(this, [self = QPointer<LiveSync>(this)] { syncWatch(self); }, Qt::QueuedConnection);
}

void LiveSync::reconnectNow()
{
    if (m_run && m_run->waiting) {
        // Ends the backoff early by the same flag that its timer sets.
        m_run->woken = true;
        m_run->notify();
    }
    if (m_state == State::connected && m_connection) sendText(pingFrame);
}

void LiveSync::disconnect()
{
    if (m_connection) {
        m_connection->cancel();
        // Only this object's share is dropped; a coroutine still waiting on the connection holds
        // another and wakes to find it closed.
        m_connection.reset();
    }
    if (m_syncConnection) m_syncConnection->setConnectionId(std::nullopt);
    // A watch belongs to one connection, so it is forgotten here and requested again on the next.
    m_watched.reset();
    // The table is emptied before the waiters are settled, so whatever a settled waiter sets off
    // cannot alter the collection being walked.
    const auto waiting = std::exchange(m_invocations, {});
    for (const auto& waiter : waiting) waiter->settle(false);
    setState(State::disconnected);
}

QCoro::Task<void> LiveSync::run(QPointer<LiveSync> self, std::shared_ptr<Run> run)
{
    int counter = 0;
    for (;;) {
        if (run->cancelled || !self) co_return;
        std::exception_ptr failure;
        try {
            // This does not return normally: its read loop ends only by an exception, so a lost
            // connection and a failed attempt both continue below.
            co_await connect(self, run, counter > 0);
        } catch (...) {
            // Every failure of an attempt leads to the backoff; none is shown.
            failure = std::current_exception();
        }
        if (run->cancelled || !self) co_return;
        emit self->attemptEnded(failure);
        // A slot of the signal just emitted may have stopped the run or deleted the object, so
        // both are tested again.
        if (run->cancelled || !self) co_return;
        // There are five steps: the first attempt to end uses delays[0], the fifth and later ones
        // delays[4].
        const int index = std::min(counter, 4);
        ++counter;
        // Clears the socket, the connection id and the pending invocations of the ended attempt
        // before the wait begins.
        self->disconnect();
        if (run->cancelled) co_return;
        const double factor = self->m_jitter ? self->m_jitter() : 1.0;
        // With the default jitter the factor lies between 0.8 and 1.2, so a delay of 1000 ms
        // becomes about 800 to 1200 ms. Without a jitter function the delay is used as it is.
        const auto delay = std::chrono::milliseconds(std::llround(double(self->m_timings.delays[index].count()) * factor));
        emit self->backoffScheduled(delay);
        if (run->cancelled || !self) co_return;
        co_await waitToReconnect(run, delay);
    }
}

QCoro::Task<void> LiveSync::waitToReconnect(std::shared_ptr<Run> run, std::chrono::milliseconds delay)
{
    run->waiting = true;
    // Cleared before the timer starts, so a wake-up from an earlier wait does not end this one.
    run->woken = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, run.get(), [r = run.get()] {
        r->woken = true;
        r->notify();
    });
    timer.start(delay);
    while (!run->woken && !run->cancelled) co_await run->next();
    run->waiting = false;
}

QCoro::Task<void> LiveSync::connect(QPointer<LiveSync> self, std::shared_ptr<Run> run, bool reconnection)
{
    // Called after suspensions and after signals, since either can let the run be stopped or the
    // object deleted. Throwing unwinds the attempt, and run() then sees the same condition and
    // returns.
    const auto check = [&] {
        if (run->cancelled || !self) throw Stopped();
    };
    self->setState(State::connecting);
    const QPointer<AuthSession> session = self->m_session;
    if (!session) throw APIError::sessionEnded();
    const QUrl server = session->server();
    const QString token = co_await session->validAccessToken();
    check();

    const Negotiation negotiation = co_await negotiate(self, run, token);
    check();

    auto connection = std::make_shared<Connection>();
    // The member lets disconnect() and sendText() reach the connection, while the local share
    // keeps it alive until this coroutine is done with it.
    self->m_connection = connection;
    // Qt reads the upgrade answer's header fields without limit: the time
    // the opening may take is what bounds them.
    QTimer opening;
    opening.setSingleShot(true);
    QObject::connect(&opening, &QTimer::timeout, connection.get(), [c = connection.get()] {
        if (c->closed) return;
        // The reason is recorded before abort(), so the handlers that abort() triggers do not
        // replace it.
        c->error = QStringLiteral("The server did not open live sync in time.");
        c->closed = true;
        c->socket->abort();
        c->notify();
    });
    // The timer runs on past the socket's opening until the handshake reply has arrived, so it
    // limits both together.
    opening.start(self->m_timings.openTimeout);
    connection->socket->open(socketURL(server, negotiation.connectionToken, token));
    while (!connection->isOpen() && !connection->closed) co_await connection->next();
    check();
    if (!connection->isOpen()) throw LiveSyncError(connection->error);
    if (!connection->send(handshakeFrame)) throw LiveSyncError(QStringLiteral("The handshake could not be sent."));

    std::vector<QJsonObject> frames = co_await receiveFrames(run, connection);
    opening.stop();
    check();
    // An object without an "error" text, such as "{}", accepts the connection, and so does a reply
    // with no readable frame.
    if (!frames.empty()) {
        const QJsonValue refusal = frames.front().value(QStringLiteral("error"));
        if (refusal.isString())
            throw LiveSyncError(QStringLiteral("The server turned the connection down: ") + refusal.toString());
    }

    // Set-up.
    self->setState(State::connected);
    self->m_lastHeard = self->now();
    if (self->m_syncConnection) self->m_syncConnection->setConnectionId(negotiation.connectionId);
    self->m_watched.reset();
    // The call is queued because syncWatch() waits for a completion frame that only the loop below
    // can read. It runs once this coroutine has given control back to the event loop.
    QMetaObject::invokeMethod(self, [self] { syncWatch(self); }, Qt::QueuedConnection);
    if (reconnection) emit self->reconnected();
    check();
    // The timer is a member of the connection, so a shared pointer captured here would make the
    // connection keep itself alive.
    QObject::connect(&connection->keepAlive, &QTimer::timeout, self,
                     [self = self.data(), weak = std::weak_ptr<Connection>(connection)] {
                         if (const auto c = weak.lock()) self->keepAliveTick(c);
                     });
    connection->keepAlive.start(self->m_timings.keepAlive);
    // Stops the timer however the scope is left; in practice that is by an exception.
    struct StopKeepAlive {
        std::shared_ptr<Connection> connection;
        ~StopKeepAlive() { connection->keepAlive.stop(); }
    } stopKeepAlive{connection};

    // Frames that came with the handshake reply are handled like later ones.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        self->m_lastHeard = self->now();
        self->handleMessage(frames[i]);
        check();
    }
    // Left only by throwing: receiveFrames() when the connection has closed, handleMessage() on a
    // close frame, or check() when the run has stopped.
    for (;;) {
        frames = co_await receiveFrames(run, connection);
        check();
        for (const QJsonObject& frame : frames) {
            // A frame of any type counts as a sign of life, including those that handleMessage()
            // ignores.
            self->m_lastHeard = self->now();
            self->handleMessage(frame);
            check();
        }
    }
}

QCoro::Task<LiveSync::Negotiation> LiveSync::negotiate(QPointer<LiveSync> self, std::shared_ptr<Run> run,
                                                       QString token)
{
    const QPointer<QNetworkAccessManager> urlSession = self->m_urlSession;
    const QPointer<AuthSession> session = self->m_session;
    if (!urlSession || !session) throw Stopped();

    QNetworkRequest request(negotiationURL(session->server()));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // This limit concerns a transfer that makes no progress. The deadline timer below bounds the
    // total time.
    request.setTransferTimeout(int(self->m_timings.negotiationTimeout.count()));
    // A redirect must not carry the token elsewhere: a 3xx is an answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Without a device: no body and no Content-Length.
    QPointer<QNetworkReply> reply = urlSession->sendCustomRequest(request, "POST");
    // Releases the reply on every way out, exceptions included. deleteLater() is used because
    // control may be inside one of the reply's own signals.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(), [](QNetworkReply* r) {
        r->deleteLater();
    });
    // Lets stop() and the destructor abort the request while this coroutine is suspended.
    self->m_negotiation = reply;
    // The answer is read as it arrives and only up to its limit.
    struct Answer {
        QByteArray bytes;
        bool tooLong = false;
    };
    const auto answer = std::make_shared<Answer>();
    const auto take = [answer](QNetworkReply* from) {
        if (answer->tooLong) return;
        // Reads at most one byte past the limit, enough to tell a full answer from one that is too
        // long. With a limit of 65536 and 65000 bytes held, at most 537 more are read.
        answer->bytes += from->read(maxNegotiationSize + 1 - answer->bytes.size());
        if (answer->bytes.size() > maxNegotiationSize) {
            // Set before abort(), whose signals may lead back here; the test at the top then
            // returns at once.
            answer->tooLong = true;
            answer->bytes.clear();
            from->abort();
        }
    };
    // Also limits what Qt itself buffers between two reads.
    reply->setReadBufferSize(maxNegotiationSize + 1);
    QObject::connect(reply, &QNetworkReply::readyRead, run.get(), [take, r = reply.data()] { take(r); });
    // The wait below is on the Run, so a finished reply and a call to stop() both wake it.
    QObject::connect(reply, &QNetworkReply::finished, run.get(), [r = run.get()] { r->notify(); });
    // However slowly the answer trickles, it ends within the time-out.
    QTimer deadline;
    deadline.setSingleShot(true);
    bool expired = false;
    QObject::connect(&deadline, &QTimer::timeout, reply.data(), [&expired, r = reply.data()] {
        // Marks the abort as a time-out, since the reply itself would report only a cancelled
        // operation.
        expired = true;
        if (!r->isFinished()) r->abort();
    });
    deadline.start(self->m_timings.negotiationTimeout);
    while (reply && !reply->isFinished() && !run->cancelled) co_await run->next();
    deadline.stop();
    // Tested before the reply is looked at, because stopping also aborts it and that must not pass
    // for a network failure.
    if (run->cancelled || !self || !reply) throw Stopped();
    if (expired) throw ConnectionError(QStringLiteral("The server did not answer the negotiation in time."));
    // Fetches bytes that were still unread when the reply finished.
    take(reply);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer arrived, so this is a connection failure. With a status, the
    // code decides, and a redirect is refused like any other answer but 200.
    if (!status.isValid() && reply->error() != QNetworkReply::NoError)
        throw ConnectionError(redacted(reply->errorString()));
    if (status.toInt() != 200)
        throw APIError(status.isValid() ? status.toInt() : 0, QStringLiteral("The server wouldn't open live sync."));

    if (answer->tooLong)
        throw QuorvelAPI::DecodingError(QuorvelAPI::DecodingError::Kind::dataCorrupted, QString(),
                                        QStringLiteral("The negotiation answer is larger than 64 KiB."));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer->bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw QuorvelAPI::DecodingError(QuorvelAPI::DecodingError::Kind::dataCorrupted, QString(),
                                        QStringLiteral("The negotiation answer is not a JSON object."));
    const QJsonObject object = document.object();
    Negotiation negotiation;
    // Both fields pass the same checks. A missing key and a value that is not text raise different
    // errors; an empty text is accepted.
    for (auto [key, field] : {std::pair{QStringLiteral("connectionId"), &negotiation.connectionId},
                              std::pair{QStringLiteral("connectionToken"), &negotiation.connectionToken}}) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            throw QuorvelAPI::DecodingError(QuorvelAPI::DecodingError::Kind::keyNotFound, key,
                                            QStringLiteral("No value for the key."));
        if (!value.isString())
            throw QuorvelAPI::DecodingError(QuorvelAPI::DecodingError::Kind::typeMismatch, key,
                                            QStringLiteral("Expected text."));
        *field = value.toString();
    }
    co_return negotiation;
}

QCoro::Task<std::vector<QJsonObject>> LiveSync::receiveFrames(std::shared_ptr<Run> run,
                                                              std::shared_ptr<Connection> connection)
{
    // stop() notifies the Run, not this connection; the wait wakes because stop() also cancels the
    // connection through disconnect().
    while (connection->messages.empty() && !connection->closed && !run->cancelled)
        co_await connection->next();
    // Messages that arrived before the socket closed are still handed out, and the error follows
    // once the queue is empty.
    if (connection->messages.empty()) throw LiveSyncError(connection->error);
    const QString message = connection->messages.front();
    connection->messages.pop_front();
    co_return framesOf(message);
}

void LiveSync::handleMessage(const QJsonObject& frame)
{
    const std::optional<qint64> type = integerOf(frame.value(QStringLiteral("type")));
    if (!type) return;
    switch (*type) {
    case 7: {
        const QJsonValue error = frame.value(QStringLiteral("error"));
        // The exception leaves the read loop in connect() and takes run() into its backoff.
        throw LiveSyncError(QStringLiteral("The server closed the connection: ")
                            + (error.isString() ? error.toString() : QStringLiteral("no reason given")) + u'.');
    }
    case 3: {
        const QJsonValue id = frame.value(QStringLiteral("invocationId"));
        if (!id.isString()) return;
        // Taking the waiter out of the table means a second completion with the same id finds none
        // and is ignored.
        const auto waiter = m_invocations.take(id.toString());
        if (!waiter) return;
        if (frame.contains(QStringLiteral("error"))) {
            waiter->settle(false);
            return;
        }
        const QJsonValue result = frame.value(QStringLiteral("result"));
        // A completion without an error counts as success unless its result is the Boolean false.
        waiter->settle(result.isBool() ? result.toBool() : true);
        return;
    }
    case 1: {
        // Only "Changed" is acted on, and only its first argument is read. A call of another shape
        // is ignored and does not end the connection.
        if (frame.value(QStringLiteral("target")) != QJsonValue(QStringLiteral("Changed"))) return;
        const QJsonValue arguments = frame.value(QStringLiteral("arguments"));
        if (!arguments.isArray() || arguments.toArray().isEmpty()) return;
        const QJsonValue first = arguments.toArray().first();
        if (!first.isObject()) return;
        if (const auto change = SyncChange::fromJson(first.toObject())) emit changed(*change);
        return;
    }
    default:
        return;
    }
}

void LiveSync::keepAliveTick(const std::shared_ptr<Connection>& connection)
{
    if (connection->closed) return;
    if (now() - m_lastHeard > qint64(m_timings.silence.count())) {
        // Cancelling makes the pending receive throw, so a silent connection goes through the same
        // backoff as a closed one.
        connection->cancel();
        return;
    }
    connection->send(pingFrame);
}

QCoro::Task<bool> LiveSync::invoke(QPointer<LiveSync> self, QString target, QStringList arguments)
{
    if (!self) co_return false;
    const QString id = QString::number(++self->m_nextInvocation);
    auto waiter = std::make_shared<Waiter>();
    // Registered before the frame is sent, so the completion cannot arrive without a waiter. If
    // the connection ends first, disconnect() settles it with false.
    self->m_invocations.insert(id, waiter);
    self->sendText(invocationFrame(target, arguments, id));
    while (!waiter->result) co_await waiter->next();
    co_return *waiter->result;
}

QCoro::Task<void> LiveSync::syncWatch(QPointer<LiveSync> self)
{
    if (!self) co_return;
    // A copy, because watch() may change m_wanted while the answer is awaited; the id recorded at
    // the end must be the one that was sent.
    const std::optional<QString> id = self->m_wanted;
    if (!id) co_return;
    if (self->m_watched == id) co_return;
    if (self->m_watched) {
        // Sent without an id, so no completion is awaited. The old watch is forgotten at once, and
        // m_watched stays empty until the server confirms the new one.
        self->sendText(invocationFrame(QStringLiteral("Unwatch"), QStringList(*self->m_watched), std::nullopt));
        self->m_watched.reset();
    }
    const bool confirmed = co_await invoke(self, QStringLiteral("Watch"), QStringList(*id));
    if (!self) co_return;
    if (confirmed) self->m_watched = *id;
}

} // namespace QuorvelKit


#include "moc_LiveSync.cpp"
