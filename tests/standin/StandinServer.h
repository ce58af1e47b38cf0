#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace QuorvelStandin {

using HeaderLines = QList<QPair<QByteArray, QByteArray>>;

class StandinAuth;
class StandinAccount;
class StandinAgentActivity;
class StandinFaults;
class StandinCatalog;
class StandinHub;
class StandinMcp;
class StandinProposals;
class StandinReports;
class StandinSavedReports;
class StandinSessions;
class StandinTimeEntries;
class StandinWorkspace;

// One scripted answer. Headers go out in the order given; a Content-Length
// is added when none is given (unless `sendContentLength` is false).
struct Answer {
    int status = 200;
    QByteArray reason;            // empty: a standard phrase
    HeaderLines headers;
    QByteArray body;
    qint64 fillerLength = 0;      // bytes of `fillerByte` streamed after `body`
    char fillerByte = ' ';
    int delayMs = 0;              // wait before answering
    bool hang = false;            // read the request, never answer
    bool closeWithoutAnswer = false;
    bool sendContentLength = true;
    // Header lines of about 1 KiB after the status line, without end: a head
    // that never finishes.
    bool endlessHead = false;
    // When positive, `fillerLength` trickles: one byte every this many
    // milliseconds.
    int trickleMs = 0;

    static Answer json(int status, QByteArray body,
                       QByteArray contentType = "application/json; charset=utf-8");
    static Answer problem(int status, QByteArray body);
    static Answer text(int status, QByteArray body, QByteArray contentType);
    static Answer empty(int status);   // Content-Length: 0
    static Answer close();
    static Answer hanging();
    static Answer endlessHeadOf(int status);

    Answer& header(QByteArray name, QByteArray value)
    {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }
};

// A request as it came off the wire.
struct RecordedRequest {
    QByteArray requestLine;   // "POST /api/auth/login HTTP/1.1"
    QByteArray method;
    QByteArray target;        // encoded path and query as received
    QByteArray path;          // target before "?"
    QByteArray query;         // target after "?", empty when none
    bool hasQuery = false;
    HeaderLines headers;      // as sent: order, case and duplicates kept
    QByteArray body;
    int connection = 0;       // index of the TCP connection it came on

    // First value of a header, by name without regard to case.
    std::optional<QByteArray> header(QByteArrayView name) const;
    int headerCount(QByteArrayView name) const;
    QList<QByteArray> headerNames() const;
};

// Our own HTTP/1.1 server for tests, on 127.0.0.1 only.
//
// Scripted mode: answers queued per method and encoded path are given out in
// order. Stateful mode (see StandinAuth) serves requests that have no
// scripted answer. GET /health answers 200 "Healthy" (text/plain) unless a
// script says otherwise. Every request is logged exactly as it arrived.
class StandinServer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 headerBytes = 64 * 1024;
        qint64 bodyBytes = 16 * 1024 * 1024;
    };

    explicit StandinServer(QObject* parent = nullptr);
    ~StandinServer() override;

    // Listens on the loopback port; 0: a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString& path = {}) const;

    void setLimits(Limits limits) { m_limits = limits; }

    // Queues an answer for the method and encoded path (without query).
    void script(const QByteArray& method, const QByteArray& path, Answer answer);
    // Scripted answers still queued for the method and path.
    int pendingAnswers(const QByteArray& method, const QByteArray& path) const;

    // Sign-in and tokens served from memory for requests without a scripted answer.
    StandinAuth& auth();
    // The signed-in user's record, workspaces and running entry (StandinAccount).
    StandinAccount& account();
    // The live-sync hub on this port (negotiation and web-socket upgrade).
    StandinHub& hub();
    // Time entries per workspace, behind auth()'s tokens.
    StandinTimeEntries& timeEntries();
    // Settings, bulk edits and suggestions per workspace, behind auth()'s
    // tokens, over timeEntries().
    StandinWorkspace& workspace();
    // Injected faults per route, checked before any other answer.
    StandinFaults& faults();
    // Ends the route's fault rule and handles the requests it held, in the
    // order they came, as if they had just arrived (a held answer is sent as
    // it was). A held request whose connection the client closed meanwhile
    // is dropped unapplied.
    void release(const QByteArray& method, const QByteArray& path);
    // Requests held now, on connections still open.
    int heldCount() const;
    // While true, the port refuses every new connection and open ones are
    // closed; false listens again on the same port.
    bool setRefusingConnections(bool refusing);
    // Projects, clients and tags per workspace, behind auth()'s tokens.
    StandinCatalog& catalog();
    // Agent proposals per workspace, behind auth()'s tokens, saving through
    // timeEntries() and announcing through hub() while one is in use.
    StandinProposals& proposals();
    // Reports computed from timeEntries() and catalog(), and the saved
    // reports, groups and members lists, behind auth()'s tokens.
    StandinReports& reports();
    // Saved reports kept per workspace, and report and export fixtures per
    // tab, behind auth()'s tokens; ahead of reports() once made.
    StandinSavedReports& savedReports();
    // The agent-activity settings (in the user's record), uploaded sessions,
    // ignored repositories, repository links and dismissed split suggestions,
    // behind auth()'s tokens.
    StandinAgentActivity& agentActivity();
    // The user's sign-ins (devices and agents) that the account lists and
    // revokes, behind auth()'s tokens.
    StandinSessions& sessions();
    // The agents' MCP endpoint and its OAuth sign-in, proposing through
    // proposals() and listing each agent among sessions().
    StandinMcp& mcp();

    // Answers what no part of the stand-in serves, before the 501: a test's
    // own service on the same port (none: the 501).
    void setFallback(std::function<std::optional<Answer>(const RecordedRequest&)> fallback)
    {
        m_fallback = std::move(fallback);
    }

    QList<RecordedRequest> requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    // Requests logged for the method and encoded path (without query).
    int requestCount(const QByteArray& method, const QByteArray& path) const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until `count` requests are logged or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Runs the event loop for a while (to see that nothing more arrives).
    void settle(int ms = 100);

    int connectionCount() const { return m_connectionCount; }
    // Connections with a request under way: bytes not yet read or handled,
    // a request held or being answered, and hub sockets the client has not
    // closed.
    int activeConnectionCount() const;

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection* c);
    void process(Connection* c);
    void respond(Connection* c, const RecordedRequest& request);
    void answer(Connection* c, const RecordedRequest& request);
    void send(Connection* c, const RecordedRequest& request, const Answer& answer);
    void writeAnswer(Connection* c, const Answer& answer, bool closeAfter);
    void pumpFiller(Connection* c);
    void closeConnection(Connection* c);
    Answer answerFor(const RecordedRequest& request);

    QTcpServer* m_server = nullptr;
    Limits m_limits;
    QHash<QByteArray, std::deque<Answer>> m_scripts;
    QList<RecordedRequest> m_requests;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::unique_ptr<StandinAuth> m_auth;
    std::unique_ptr<StandinAccount> m_account;
    std::unique_ptr<StandinHub> m_hub;
    std::unique_ptr<StandinTimeEntries> m_timeEntries;
    std::unique_ptr<StandinFaults> m_faults;
    struct Held {
        Connection* connection;
        QPointer<QTcpSocket> socket;
        RecordedRequest request;
        // The answer given when the request came (Fault::holdAnswer).
        std::optional<Answer> answer;
    };
    std::vector<Held> m_held;
    quint16 m_port = 0;
    std::unique_ptr<StandinCatalog> m_catalog;
    std::unique_ptr<StandinWorkspace> m_workspace;
    std::unique_ptr<StandinProposals> m_proposals;
    std::unique_ptr<StandinReports> m_reports;
    std::unique_ptr<StandinSavedReports> m_savedReports;
    std::unique_ptr<StandinAgentActivity> m_agentActivity;
    std::unique_ptr<StandinSessions> m_sessions;
    std::unique_ptr<StandinMcp> m_mcp;
    std::function<std::optional<Answer>(const RecordedRequest&)> m_fallback;
    int m_connectionCount = 0;
};

} // namespace QuorvelStandin
