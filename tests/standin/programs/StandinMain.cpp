// quorvel-standin: the stand-in server as a program of its own, for trying
// the app by hand (scripts/run). It listens on 127.0.0.1 only.
//
//   quorvel-standin [--port N] [--state FILE] [--user EMAIL:PASSWORD] [--empty]
//                   [--entries N]
//
// --port: the port to take (a free one when it is taken; 0: a free one).
// --state: loads the file at start and writes it anew, by atomic replace,
//          after each change it accepted.
// --user: makes the user (with one workspace, "Demo") unless it exists; the
//         workspace starts with a few clients, projects, tags and two weeks
//         of entries (StandinDemo.h).
// --empty: the users it makes start with an empty workspace.
// --entries: the users it makes start with a workspace of years of use
//            instead: N entries over three years, 300 projects, 50 clients
//            and 100 tags (StandinDemo.h).
// Every module the app uses is served, and the agents' MCP endpoint at /mcp
// with its browser sign-in (StandinMcp.h); the user's sign-ins list this
// device, and each agent once it signed in.
// Prints "listening http://127.0.0.1:<port>" once it listens.

#include "standin/StandinAccount.h"
#include "standin/StandinAuth.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinDemo.h"
#include "standin/StandinHub.h"
#include "standin/StandinMcp.h"
#include "standin/StandinServer.h"
#include "standin/StandinSessions.h"
#include "standin/StandinState.h"
#include "standin/StandinTimeEntries.h"
#include "standin/StandinWorkspace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to take."), QStringLiteral("port"),
                                        QStringLiteral("0"));
    const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("State file."), QStringLiteral("file"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("A user to make."),
                                       QStringLiteral("email:password"));
    const QCommandLineOption emptyOption(QStringLiteral("empty"), QStringLiteral("Start new users without demo data."));
    const QCommandLineOption entriesOption(QStringLiteral("entries"),
                                           QStringLiteral("Start new users with a workspace of this many entries."),
                                           QStringLiteral("count"));
    parser.addOptions({portOption, stateOption, userOption, emptyOption, entriesOption});
    parser.process(app);
    std::optional<QuorvelStandin::LargeWorkspace> large;
    if (parser.isSet(entriesOption)) {
        bool entriesOk = false;
        const int entries = parser.value(entriesOption).toInt(&entriesOk);
        if (!entriesOk || entries < 0 || entries > 1000000) {
            std::fprintf(stderr, "quorvel-standin: --entries takes a number up to 1000000\n");
            return 2;
        }
        large.emplace();
        large->entries = entries;
    }

    QuorvelStandin::StandinServer server;
    // The stateful parts, made before the state is read into them.
    server.account();
    server.timeEntries();
    server.catalog();
    server.workspace();
    server.hub();
    server.reports();
    server.savedReports();
    server.sessions();
    server.agentActivity();
    server.proposals();
    server.mcp();

    const QString statePath = parser.value(stateOption);
    if (!statePath.isEmpty()) QuorvelStandin::restore(server, QuorvelStandin::loadState(statePath));

    for (const QString& user : parser.values(userOption)) {
        const qsizetype colon = user.indexOf(u':');
        if (colon <= 0) {
            std::fprintf(stderr, "quorvel-standin: --user takes EMAIL:PASSWORD\n");
            return 2;
        }
        const QString email = user.left(colon);
        // This device, signed in now (sign-ins are not kept between runs),
        // named as its sign-in named it.
        QuorvelStandin::StandinSessions::Session device;
        device.lastActiveAt = QDateTime::currentDateTimeUtc();
        device.isCurrent = true;
        server.sessions().addSession(email, device);
        if (server.auth().fullName(email)) continue; // kept from an earlier run
        server.auth().addUser(email, user.mid(colon + 1), QStringLiteral("Demo User"));
        server.account().setWorkspaces(email, {{QStringLiteral("demo"), QStringLiteral("Demo")}});
        if (parser.isSet(emptyOption)) continue;
        if (large)
            QuorvelStandin::seedLargeWorkspace(server, email, QStringLiteral("demo"), *large,
                                               QDateTime::currentDateTimeUtc());
        else
            QuorvelStandin::seedDemoWorkspace(server, email, QStringLiteral("demo"), QDateTime::currentDateTimeUtc());
    }

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "quorvel-standin: --port takes a number up to 65535\n");
        return 2;
    }
    if (!server.listen(quint16(port)) && !server.listen(0)) {
        std::fprintf(stderr, "quorvel-standin: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("listening %s\n", qPrintable(server.url().toString()));
    std::fflush(stdout);

    // Keeps the state: after requests came, writes it when it changed.
    QJsonObject saved = QuorvelStandin::snapshot(server);
    if (!statePath.isEmpty()) QuorvelStandin::saveState(statePath, saved);
    int seen = 0;
    QTimer keeper;
    QObject::connect(&keeper, &QTimer::timeout, &server, [&] {
        if (statePath.isEmpty() || server.requestCount() == seen) return;
        seen = server.requestCount();
        const QJsonObject now = QuorvelStandin::snapshot(server);
        if (now == saved) return;
        if (QuorvelStandin::saveState(statePath, now))
            saved = now;
        else
            std::fprintf(stderr, "quorvel-standin: cannot write the state file\n");
    });
    keeper.start(200);
    // The request log grows with every request; a long session keeps only a count.
    QTimer trimmer;
    QObject::connect(&trimmer, &QTimer::timeout, &server, [&] {
        if (server.requestCount() > 10000) {
            server.clearRequests();
            seen = -1;
        }
    });
    trimmer.start(60000);

    // Ended by a signal: the state is already written.
    return QCoreApplication::exec();
}
