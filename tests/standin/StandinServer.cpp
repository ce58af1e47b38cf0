/*
 * Accepts loopback connections and plays the server side of HTTP/1.1 for tests. Bytes from a
 * socket gather in that connection's buffer, process() cuts complete requests out of it and logs
 * them, and respond() lets a fault step in before answerFor() picks the answer. send() then
 * applies closing, hanging or delay, and writeAnswer() and pumpFiller() put the bytes on the
 * socket. A connection's busy flag holds back its next request until the current one is finished,
 * so answers keep the order of the requests. The stateful parts are made by their accessors on
 * first use, and a part not yet made takes no share in answering. Nothing here blocks: sockets and
 * timers need a running event loop.
 */
#include "standin/StandinServer.h"

#include <limits>

#include "standin/StandinAccount.h"
#include "standin/StandinAgentActivity.h"
#include "standin/StandinAuth.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinFaults.h"
#include "standin/StandinHub.h"
#include "standin/StandinMcp.h"
#include "standin/StandinProposals.h"
#include "standin/StandinReports.h"
#include "standin/StandinSavedReports.h"
#include "standin/StandinSessions.h"
#include "standin/StandinTimeEntries.h"
#include "standin/StandinWorkspace.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace QuorvelStandin {

namespace {

// The user a "Changed" message names for a signed-in e-mail: while the
// account part answers /api/me, the id of the user's record there (what the
// app compares with), else the e-mail.
std::optional<QString> changeUser(StandinAccount* account, const std::optional<QString>& email)
{
    // A missing e-mail passes through as an empty optional, and a null account leaves the e-mail
    // as it is.
    if (email && account) return account->userId(*email);
    return email;
}

} // namespace


namespace {

// Serves both as the size of one write and as the backlog above which pumpFiller() waits, so
// roughly two chunks at most sit in the socket's buffer.
constexpr qint64 fillerChunk = 64 * 1024;

// A status without a phrase of its own still gets a word, so the status line keeps its three
// parts. A reason set in the Answer takes precedence.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 418: return "I'm a teapot";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool hasHeader(const HeaderLines& headers, QByteArrayView name)
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

// ---- Answer ----

Answer Answer::json(int status, QByteArray body, QByteArray contentType)
{
    // problem() and text() come through here as well, so Content-Type is the first header of all
    // three; those added later with header() follow it.
    Answer a;
    a.status = status;
    a.headers.append({"Content-Type", std::move(contentType)});
    a.body = std::move(body);
    return a;
}

Answer Answer::problem(int status, QByteArray body)
{
    return json(status, std::move(body), "application/problem+json");
}

Answer Answer::text(int status, QByteArray body, QByteArray contentType)
{
    return json(status, std::move(body), std::move(contentType));
}

// Adds no header itself: writeAnswer() supplies the zero length, except for statuses that carry no
// body, such as 204.
Answer Answer::empty(int status)
{
    Answer a;
    a.status = status;
    return a;
}

// The status keeps its default but is not sent, because send() looks at this flag before anything
// else.
Answer Answer::close()
{
    Answer a;
    a.closeWithoutAnswer = true;
    return a;
}

// The connection stays busy, so further requests on it are read into the buffer but not handled.
Answer Answer::hanging()
{
    Answer a;
    a.hang = true;
    return a;
}

Answer Answer::endlessHeadOf(int status)
{
    Answer a;
    a.status = status;
    a.endlessHead = true;
    return a;
}

// ---- RecordedRequest ----

std::optional<QByteArray> RecordedRequest::header(QByteArrayView name) const
{
    // An empty optional means the header is absent; a header sent without a value gives an empty
    // byte array. process() relies on this when the mere presence of a header matters.
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

// Counts repeated lines under any spelling of the name: "X-A" and "x-a" together give 2.
int RecordedRequest::headerCount(QByteArrayView name) const
{
    int count = 0;
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) ++count;
    return count;
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& [n, v] : headers) names.append(n);
    return names;
}

// ---- StandinServer ----

struct StandinServer::Connection {
    // Number in order of acceptance from 0, copied into RecordedRequest::connection.
    int index = 0;
    // Null once the client is gone or the hub has taken the socket. The Connection itself stays in
    // m_connections until the server is destroyed, so raw pointers to it in callbacks and in
    // m_held remain valid.
    QTcpSocket* socket = nullptr;
    // Bytes received but not yet cut into a request; they may hold part of one request or several
    // in a row.
    QByteArray buffer;
    bool busy = false;          // answering a request (delay, hang or filler)
    // Set as soon as closing begins, before the socket has finished, so that no more input is
    // handled.
    bool closing = false;
    qint64 fillerLeft = 0;
    char fillerByte = ' ';
    bool closeAfterFiller = false;
    bool fillsHead = false;     // the filler is header lines, for ever
    int trickleMs = 0;          // the filler goes out one byte at a time
    bool trickleDue = false;    // the next byte may go
    // Numbers the endless header lines, which gives each a different name.
    qint64 headLines = 0;
};

StandinServer::StandinServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &StandinServer::onNewConnection);
}

StandinServer::~StandinServer()
{
    // The hub goes first, while the parts its token check reads still exist. Each socket is then
    // cut off from this object before abort(), which can emit disconnected at once and would
    // otherwise clear c->socket in the middle of this loop.
    m_hub.reset();
    for (auto& c : m_connections)
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
        }
}

bool StandinServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port)) return false;
    // With port 0 the system picks the number, so it is read back here. It is kept for
    // setRefusingConnections(), which must listen on the same port again.
    m_port = m_server->serverPort();
    return true;
}

quint16 StandinServer::port() const
{
    // The remembered number, which stays the same while the port refuses connections.
    return m_port;
}

QUrl StandinServer::url(const QString& path) const
{
    // The path is filled in last, so percent escapes in it, as in "/a%20b", are not taken for
    // placeholders.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void StandinServer::script(const QByteArray& method, const QByteArray& path, Answer answer)
{
    // The key is the method, a space and the path, for example "GET /health". answerFor() builds
    // the same key from the path without its query, so a path given here with "?" would not match.
    m_scripts[method + ' ' + path].push_back(std::move(answer));
}

int StandinServer::pendingAnswers(const QByteArray& method, const QByteArray& path) const
{
    const auto found = m_scripts.constFind(method + ' ' + path);
    // A queue that has been used up stays in the hash and counts as 0.
    return found == m_scripts.constEnd() ? 0 : int(found->size());
}

StandinAuth& StandinServer::auth()
{
    // Calling an accessor is what switches a part on, along with the parts it needs: answerFor()
    // passes over those still null. The same object is returned from then on, so its state lasts
    // as long as the server.
    if (!m_auth) m_auth = std::make_unique<StandinAuth>();
    return *m_auth;
}

StandinAccount& StandinServer::account()
{
    if (!m_account) {
        m_account = std::make_unique<StandinAccount>(auth());
        // Making the account also brings the time entries and agent activity into play. The
        // password callback goes through sessions(), so it works even if that part was not made
        // before.
        m_account->setTimeEntries(&timeEntries());
        m_account->setAgentActivity(&agentActivity());
        // A password change signs the user's other devices out.
        m_account->setOnPasswordChanged([this](const QString& email, const QByteArray&) { sessions().revokeOthers(email); });
    }
    return *m_account;
}

StandinHub& StandinServer::hub()
{
    if (!m_hub) {
        m_hub = std::make_unique<StandinHub>();
        // With stateful sign-in, only live access tokens open the hub.
        m_hub->setTokenCheck([this](const QByteArray& token) -> std::optional<QString> {
            // The pointers are read at each check, so an auth or account part made after the hub
            // counts too. Without an auth part, every token gets a value rather than an empty
            // optional.
            if (!m_auth) return QString();
            return changeUser(m_account.get(), m_auth->userForAccessToken(token));
        });
    }
    return *m_hub;
}

StandinTimeEntries& StandinServer::timeEntries()
{
    if (!m_timeEntries) m_timeEntries = std::make_unique<StandinTimeEntries>(auth());
    return *m_timeEntries;
}

StandinFaults& StandinServer::faults()
{
    if (!m_faults) m_faults = std::make_unique<StandinFaults>();
    return *m_faults;
}

void StandinServer::release(const QByteArray& method, const QByteArray& path)
{
    // The rule must end first: process() below may find another request for this route in the
    // buffer, and respond() would hold it again.
    faults().clear(method, path);
    // Matching entries leave m_held before any is answered, because handling a following request
    // can add to m_held and invalidate the iterators.
    std::vector<Held> released;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it->request.method == method && it->request.path == path) {
            released.push_back(std::move(*it));
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    for (Held& held : released) {
        Connection* c = held.connection;
        // The client has closed meanwhile. A request held without an answer is then never applied;
        // one held with its answer took effect on arrival.
        if (!held.socket || c->socket != held.socket) continue;
        // Cleared before sending, since a delay, a hang or filler sets it again.
        c->busy = false;
        // A stored answer goes out as computed on arrival, and the hub was told of it then.
        // Otherwise the answer is worked out now, from the current state.
        if (held.answer)
            send(c, held.request, *held.answer);
        else
            answer(c, held.request);
        // Picks up requests that arrived while this one was held; it does nothing if the
        // connection is busy again or closing.
        process(c);
    }
}

int StandinServer::heldCount() const
{
    int count = 0;
    // The same test for a live connection as in release().
    for (const Held& held : m_held)
        if (held.socket && held.connection->socket == held.socket) ++count;
    return count;
}

bool StandinServer::setRefusingConnections(bool refusing)
{
    // Returns true if the port is already open; false means that listening on it again failed.
    if (!refusing) return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, m_port);
    m_server->close();
    for (auto& c : m_connections)
        if (c->socket && !c->closing) {
            // Connections already closing are left to finish, so an answer written just before can
            // still go out. The others are cut off without flushing.
            c->closing = true;
            c->socket->abort();
        }
    // The hub's sockets left the HTTP side at their upgrade; they close too.
    if (m_hub)
        for (int i = 0; i < m_hub->connectionCount(); ++i) m_hub->drop(i);
    return true;
}

StandinCatalog& StandinServer::catalog()
{
    if (!m_catalog) {
        m_catalog = std::make_unique<StandinCatalog>(auth());
        m_catalog->setTimeEntries(&timeEntries());
    }
    return *m_catalog;
}

StandinProposals& StandinServer::proposals()
{
    if (!m_proposals) {
        m_proposals = std::make_unique<StandinProposals>(
            auth(), timeEntries(),
            [this](const QString& topic, const QString& workspaceId, const std::optional<QString>& userId) {
                // Tests the pointer instead of calling hub(), so an announcement does not create a
                // hub; without one it is dropped.
                if (m_hub) m_hub->publish(topic, workspaceId, changeUser(m_account.get(), userId));
            });
        // The catalog as it stands when a proposal names a project.
        m_proposals->setCatalog([this] { return static_cast<const StandinCatalog*>(m_catalog.get()); });
    }
    return *m_proposals;
}

StandinAgentActivity& StandinServer::agentActivity()
{
    if (!m_agentActivity) m_agentActivity = std::make_unique<StandinAgentActivity>(auth(), timeEntries());
    return *m_agentActivity;
}

StandinReports& StandinServer::reports()
{
    // Also makes the account, time entries and catalog, which from then on answer requests of
    // their own.
    if (!m_reports) m_reports = std::make_unique<StandinReports>(auth(), account(), timeEntries(), catalog());
    return *m_reports;
}

StandinSavedReports& StandinServer::savedReports()
{
    if (!m_savedReports) m_savedReports = std::make_unique<StandinSavedReports>(auth());
    return *m_savedReports;
}

StandinMcp& StandinServer::mcp()
{
    // Brings in the account, sessions and proposals as well, and through them the parts those
    // need.
    if (!m_mcp) m_mcp = std::make_unique<StandinMcp>(auth(), account(), sessions(), proposals());
    return *m_mcp;
}

StandinSessions& StandinServer::sessions()
{
    if (!m_sessions) m_sessions = std::make_unique<StandinSessions>(auth());
    return *m_sessions;
}

StandinWorkspace& StandinServer::workspace()
{
    if (!m_workspace) m_workspace = std::make_unique<StandinWorkspace>(auth(), timeEntries());
    return *m_workspace;
}

int StandinServer::requestCount(const QByteArray& method, const QByteArray& path) const
{
    // The query is left out of the comparison: a request for "/x?a=1" counts under "/x".
    return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const RecordedRequest& r) {
        return r.method == method && r.path == path;
    }));
}

bool StandinServer::waitForRequests(int count, int timeoutMs)
{
    // The count is the total since the last clearRequests(), not the number of new requests: with
    // 2 logged, waiting for one more takes 3. A request is logged before it is answered, so its
    // answer may still be on the way when this returns.
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return requestCount() >= count;
}

void StandinServer::settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

int StandinServer::activeConnectionCount() const
{
    // A partly received request counts through its buffered bytes, and a held, delayed or hanging
    // one through busy.
    int active = int(std::count_if(m_connections.begin(), m_connections.end(), [](const std::unique_ptr<Connection>& c) {
        return c->socket && (c->busy || !c->buffer.isEmpty() || c->socket->bytesAvailable() > 0);
    }));
    // A socket the hub has taken is null in m_connections, so it is counted here and not twice.
    if (m_hub)
        for (const auto& c : m_hub->connections())
            if (c->socket) ++active;
    return active;
}

void StandinServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->index = m_connectionCount++;
        c->socket = socket;
        // The vector may move its unique_ptrs as it grows, but the Connection behind one stays in
        // place, so the callbacks can keep this pointer.
        Connection* raw = c.get();
        m_connections.push_back(std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] { pumpFiller(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [raw] {
            // The socket is the sender of this signal, so its deletion waits for the event loop.
            // Clearing the pointer makes timers and held requests see that the client has gone.
            raw->closing = true;
            raw->socket->deleteLater();
            raw->socket = nullptr;
        });
    }
}

void StandinServer::onReadyRead(Connection* c)
{
    if (!c->socket || c->closing) return;
    // The hub must be asked before readAll() takes the bytes off the socket, and only at the start
    // of a request, when nothing is buffered. If it takes the socket, this Connection lets go of
    // it for good.
    if (m_hub && c->buffer.isEmpty() && m_hub->takeUpgrade(c->socket)) {
        c->socket = nullptr;
        c->closing = true;
        return;
    }
    c->buffer.append(c->socket->readAll());
    process(c);
}

void StandinServer::closeConnection(Connection* c)
{
    c->closing = true;
    // Unlike abort(), this lets data already written go out first, so an error answer followed by
    // a close still reaches the client.
    if (c->socket) c->socket->disconnectFromHost();
}

void StandinServer::process(Connection* c)
{
    // Goes round once per complete request in the buffer. respond() may set busy or closing, which
    // ends the loop; whoever clears busy must see that process() runs again.
    while (!c->busy && !c->closing && c->socket) {
        const qsizetype headerEnd = c->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            // Without this check, a head that never ends would make the buffer grow without bound.
            if (c->buffer.size() > m_limits.headerBytes) {
                writeAnswer(c, Answer::empty(431), true);
                c->buffer.clear();
            }
            return;
        }
        // The error answers from here on bypass scripts, faults and the request log. They close
        // the connection, since the rest of the buffer can't be relied on to start a new request.
        if (headerEnd > m_limits.headerBytes) {
            writeAnswer(c, Answer::empty(431), true);
            return;
        }

        RecordedRequest request;
        request.connection = c->index;
        const QList<QByteArray> lines = c->buffer.left(headerEnd).split('\n');
        request.requestLine = lines.value(0).chopped(lines.value(0).endsWith('\r') ? 1 : 0);
        const QList<QByteArray> parts = request.requestLine.split(' ');
        // Exactly three parts are accepted: "GET /a b HTTP/1.1" splits into four and gets 400.
        if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.")) {
            writeAnswer(c, Answer::empty(400), true);
            return;
        }
        request.method = parts[0];
        request.target = parts[1];
        const qsizetype q = request.target.indexOf('?');
        // Tells "/x?" from "/x", which both have an empty query.
        request.hasQuery = q >= 0;
        request.path = q >= 0 ? request.target.left(q) : request.target;
        request.query = q >= 0 ? request.target.mid(q + 1) : QByteArray();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.endsWith('\r')) line.chop(1);
            const qsizetype colon = line.indexOf(':');
            // Covers a line without a colon as well as one with an empty name.
            if (colon <= 0) {
                writeAnswer(c, Answer::empty(400), true);
                return;
            }
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }

        // Bodies are measured by Content-Length alone, so any transfer encoding is refused.
        if (request.header("Transfer-Encoding")) {
            writeAnswer(c, Answer::empty(501), true);
            return;
        }
        qint64 length = 0;
        if (const auto cl = request.header("Content-Length")) {
            bool ok = false;
            // Text that is not a number, or one too large for 64 bits, leaves ok false and ends in
            // 400.
            length = cl->toLongLong(&ok);
            if (!ok || length < 0) {
                writeAnswer(c, Answer::empty(400), true);
                return;
            }
            // Judged by the announced length, so the refusal goes out without waiting for the
            // body.
            if (length > m_limits.bodyBytes) {
                writeAnswer(c, Answer::empty(413), true);
                return;
            }
        }
        // The 4 skips the blank line's "\r\n\r\n". With the head ending at 100 and a length of 20,
        // the body starts at 104 and 124 bytes are needed. Until they are there the buffer is left
        // untouched, and the head is parsed afresh on the next read.
        const qint64 bodyStart = headerEnd + 4;
        if (c->buffer.size() < bodyStart + length) return; // wait for the rest
        request.body = c->buffer.mid(bodyStart, length);
        c->buffer.remove(0, bodyStart + length);

        // Logged before responding, so requests that a fault drops or holds are counted too. The
        // bytes left in the buffer belong to the next request.
        m_requests.append(request);
        respond(c, request);
    }
}

Answer StandinServer::answerFor(const RecordedRequest& request)
{
    // A script wins over everything below and is used up by one request. After that the parts are
    // asked in a fixed order and the first to return a value decides, so moving a line changes
    // which part serves a route both know.
    auto found = m_scripts.find(request.method + ' ' + request.path);
    if (found != m_scripts.end() && !found->empty()) {
        Answer answer = std::move(found->front());
        found->pop_front();
        return answer;
    }
    // The health check answers in every mode.
    if (request.method == "GET" && request.path == "/health")
        return Answer::text(200, "Healthy", "text/plain; charset=utf-8");
    if (m_auth)
        if (auto answer = m_auth->handle(request)) return *answer;
    if (m_sessions)
        if (auto answer = m_sessions->handle(request)) return *answer;
    if (m_account)
        if (auto answer = m_account->handle(request)) return *answer;
    if (m_mcp)
        if (auto answer = m_mcp->handle(request)) return *answer;
    if (m_hub)
        if (auto answer = m_hub->handle(request)) return *answer;
    if (m_agentActivity)
        if (auto answer = m_agentActivity->handle(request)) return *answer;
    if (m_proposals)
        if (auto answer = m_proposals->handle(request)) return *answer;
    if (m_workspace)
        if (auto answer = m_workspace->handle(request)) return *answer;
    if (m_timeEntries)
        if (auto answer = m_timeEntries->handle(request)) return *answer;
    if (m_catalog)
        if (auto answer = m_catalog->handle(request)) return *answer;
    if (m_savedReports)
        if (auto answer = m_savedReports->handle(request)) return *answer;
    if (m_reports)
        if (auto answer = m_reports->handle(request)) return *answer;
    if (m_fallback)
        if (auto answer = m_fallback(request)) return *answer;
    // Names the route, so a failing test shows which answer was lacking.
    return Answer::text(501, "stand-in: no answer for " + request.method + ' ' + request.path,
                        "text/plain; charset=utf-8");
}

void StandinServer::respond(Connection* c, const RecordedRequest& request)
{
    if (m_faults)
        if (const auto fault = m_faults->take(request)) {
            using Kind = StandinFaults::Fault::Kind;
            switch (fault->kind) {
            case Kind::status:
                // The request reaches no part and uses up no script. Being written directly, the
                // answer skips the delay and hang handling in send().
                writeAnswer(c, fault->answer, false);
                return;
            case Kind::drop:
                closeConnection(c);
                return;
            case Kind::applyThenClose: {
                // The request takes full effect, and the hub is told, but the client sees nothing
                // except the closed connection.
                const Answer applied = answerFor(request);
                if (m_hub) m_hub->noticeAnswer(request, applied);
                closeConnection(c);
                return;
            }
            case Kind::hold:
                c->busy = true;
                // The socket is kept beside the connection so that release() can tell whether the
                // client is still there. No answer is stored, so the request takes effect only on
                // release.
                m_held.push_back({c, c->socket, request, std::nullopt});
                return;
            case Kind::holdAnswer: {
                // Here the request takes effect now and only the sending waits.
                Answer given = answerFor(request);
                if (m_hub) m_hub->noticeAnswer(request, given);
                c->busy = true;
                m_held.push_back({c, c->socket, request, std::move(given)});
                return;
            }
            }
        }
    answer(c, request);
}

void StandinServer::answer(Connection* c, const RecordedRequest& request)
{
    Answer given = answerFor(request);
    if (m_hub) m_hub->noticeAnswer(request, given);
    send(c, request, given);
}

void StandinServer::send(Connection* c, const RecordedRequest& request, const Answer& answer)
{
    // Worked out before any delay, because the timer's callback doesn't keep the request.
    const bool clientCloses =
        request.header("Connection").value_or(QByteArray()).compare("close", Qt::CaseInsensitive) == 0;

    // Closing is checked first, then hanging, then the delay, so an answer with several of these
    // set follows the first.
    if (answer.closeWithoutAnswer) {
        closeConnection(c);
        return;
    }
    if (answer.hang) {
        c->busy = true;
        return;
    }
    if (answer.delayMs > 0) {
        c->busy = true;
        // The client may leave during the delay. The guarded pointer and the comparison make the
        // timer do nothing then. The answer is copied into the callback because the caller's may
        // be gone by that time.
        QPointer<QTcpSocket> socket = c->socket;
        QTimer::singleShot(answer.delayMs, this, [this, c, socket, answer, clientCloses] {
            if (!socket || c->socket != socket) return;
            // Cleared before writing, as filler may set it again; process() then returns at once
            // and the filler's end resumes the work.
            c->busy = false;
            writeAnswer(c, answer, clientCloses);
            process(c);
        });
        return;
    }
    writeAnswer(c, answer, clientCloses);
}

void StandinServer::writeAnswer(Connection* c, const Answer& answer, bool closeAfter)
{
    if (!c->socket) return;
    const QByteArray reason = answer.reason.isEmpty() ? reasonPhrase(answer.status) : answer.reason;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason + "\r\n";
    // Sends the status line but none of the answer's headers or body. The huge count is not
    // reduced, so the lines go on until the connection closes.
    if (answer.endlessHead) {
        c->socket->write(head);
        c->busy = true;
        c->fillsHead = true;
        c->fillerLeft = std::numeric_limits<qint64>::max();
        pumpFiller(c);
        return;
    }
    for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
    // These statuses carry no body: a body or filler set in the answer is not sent, and no length
    // is added.
    const bool noBody = answer.status == 204 || answer.status == 304 || answer.status < 200;
    // The filler counts as body: 10 bytes of body and 90 of filler announce 100.
    const qint64 length = noBody ? 0 : answer.body.size() + answer.fillerLength;
    if (answer.sendContentLength && !noBody && !hasHeader(answer.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    // An answer that announces "Connection: close" is also acted on, whatever the caller asked
    // for.
    for (const auto& [name, value] : answer.headers)
        if (name.compare("Connection", Qt::CaseInsensitive) == 0
            && value.compare("close", Qt::CaseInsensitive) == 0)
            closeAfter = true;
    head += "\r\n";
    c->socket->write(head);
    if (!noBody) c->socket->write(answer.body);

    if (!noBody && answer.fillerLength > 0) {
        c->busy = true;
        c->fillerLeft = answer.fillerLength;
        c->fillerByte = answer.fillerByte;
        // Closing has to wait until the last filler byte is written, so the wish is kept for
        // pumpFiller().
        c->closeAfterFiller = closeAfter;
        c->trickleMs = answer.trickleMs;
        // Lets the first trickled byte go without waiting.
        c->trickleDue = true;
        pumpFiller(c);
        return;
    }
    if (closeAfter) closeConnection(c);
}

void StandinServer::pumpFiller(Connection* c)
{
    // Called for every bytesWritten signal, so for ordinary answers, which have no filler, it must
    // end here.
    if (!c->socket || c->fillerLeft <= 0) return;
    // Keep only a little in the socket's buffer: the body is streamed.
    if (c->socket->bytesToWrite() > fillerChunk) return;
    if (c->fillsHead) {
        QByteArray lines;
        // A line such as "X-Filler-1: " with its 1000 letters and line end is 1014 bytes, so a
        // first batch is 65 lines, slightly over the chunk size.
        while (lines.size() < fillerChunk)
            lines += "X-Filler-" + QByteArray::number(++c->headLines) + ": " + QByteArray(1000, 'h') + "\r\n";
        c->socket->write(lines);
        return;
    }
    if (c->trickleMs > 0) {
        // Sending a byte itself triggers bytesWritten, which leads back here; without this flag
        // the next byte would follow at once instead of after the pause.
        if (!c->trickleDue) return; // the timer below sends the next byte
        c->trickleDue = false;
        c->socket->write(QByteArray(1, c->fillerByte));
        c->fillerLeft -= 1;
        if (c->fillerLeft > 0) {
            QTimer::singleShot(c->trickleMs, this, [this, c, socket = QPointer<QTcpSocket>(c->socket)] {
                if (!socket || c->socket != socket) return;
                c->trickleDue = true;
                pumpFiller(c);
            });
            return;
        }
    } else {
        // 100000 bytes go out as 65536 and then 34464; bytesWritten brings the next call.
        const qint64 n = std::min(fillerChunk, c->fillerLeft);
        c->socket->write(QByteArray(n, c->fillerByte));
        c->fillerLeft -= n;
    }
    if (c->fillerLeft > 0) return;
    // Reached once the last filler byte has been handed to the socket, for chunks and trickle
    // alike.
    c->busy = false;
    if (c->closeAfterFiller) {
        closeConnection(c);
        return;
    }
    // This may be running inside process() by way of writeAnswer(), so the next request is taken
    // up from the event loop instead of by a nested call.
    QTimer::singleShot(0, this, [this, c, socket = QPointer<QTcpSocket>(c->socket)] {
        if (socket && c->socket == socket) process(c);
    });
}

} // namespace QuorvelStandin

#include "moc_StandinServer.cpp"
