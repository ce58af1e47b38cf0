// The real Claude Code and Codex command-line tools, installed from npm into
// a cache folder of the build tree and run offline through the connector:
// a temporary home and Codex home, and an endpoint on a loopback port that
// nothing listens on; then Claude Code against the stand-in's MCP endpoint,
// signing in through a browser that answers the stand-in's page and
// proposing an entry when its model (scripted on the same port, since no
// model runs here) asks for the tool. Skips with a message when npm or the
// packages are not to be had. Labelled "agent-cli".
#include "AgentConnections/AgentConnections.h"
#include "Services/AgentConnector/AgentConnector.h"

#include "standin/StandinAccount.h"
#include "standin/StandinAuth.h"
#include "standin/StandinMcp.h"
#include "standin/StandinProposals.h"
#include "standin/StandinServer.h"
#include "standin/StandinSessions.h"
#include "support/Async.h"
#include "support/Paths.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <iostream>

using Quorvel::AgentConnector;
using Agent = AgentConnector::Agent;
namespace AC = QuorvelKit::AgentConnections;
using namespace std::chrono_literals;

namespace {

// The versions under test: the one place they are named.
const QStringList pinnedPackages = {QStringLiteral("@anthropic-ai/claude-code@2.1.351"),
                                    QStringLiteral("@openai/codex@0.177.3")};

// The folder of the installed commands, or why there is none.
struct Installed {
    QString bin;
    QString problem;
};

// Runs an installed command with `--version` in a home of its own; whether
// it printed `version`.
bool answersVersion(const QString& command, const QString& version)
{
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(command, {QStringLiteral("--version")});
    return process.waitForFinished(60'000) && process.exitCode() == 0 &&
           QString::fromUtf8(process.readAll()).contains(version);
}

Installed install()
{
    const QString cache = QuorvelTest::buildDir() + QStringLiteral("/agent-cli/") +
                          QString(pinnedPackages.join(u'_')).replace(u'/', u'-').replace(u'@', QString());
    const QString bin = cache + QStringLiteral("/node_modules/.bin");
    // Written once both commands answered with their versions.
    const QString stamp = cache + QStringLiteral("/installed");
    if (QFile::exists(stamp)) return {bin, {}};
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
    if (npm.isEmpty()) return {{}, QStringLiteral("npm is not installed")};
    if (!QDir().mkpath(cache)) return {{}, QStringLiteral("cannot make ") + cache};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The exact versions; npm checks each package against the registry's
    // integrity data. Claude Code's install step puts its native program in place.
    process.start(npm, QStringList{QStringLiteral("install"), QStringLiteral("--prefix"), cache,
                                   QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                                   QStringLiteral("--save-exact"), QStringLiteral("--fetch-retries=1"),
                                   QStringLiteral("--fetch-timeout=60000")} +
                          pinnedPackages);
    if (!process.waitForFinished(600'000)) {
        process.kill();
        process.waitForFinished();
        return {{}, QStringLiteral("npm did not finish installing the packages")};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("npm could not install the packages: ") +
                        QString::fromUtf8(process.readAll().right(600))};
    for (const QString& package : pinnedPackages) {
        const QString version = package.section(u'@', -1);
        const QString command = package.contains(QStringLiteral("claude")) ? QStringLiteral("claude")
                                                                            : QStringLiteral("codex");
        if (!answersVersion(bin + u'/' + command, version))
            return {{}, command + QStringLiteral(" ") + version + QStringLiteral(" does not run here")};
    }
    QFile(stamp).open(QIODevice::WriteOnly);
    return {bin, {}};
}

// An address on the loopback interface where nothing listens.
QUrl closedServer()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

bool isCleaned(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t') return false;
    return !text.isEmpty();
}

} // namespace

TEST(AgentCli, TheRealToolsConnectOffline)
{
    const Installed installed = install();
    if (installed.bin.isEmpty()) GTEST_SKIP() << installed.problem.toStdString();
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) GTEST_SKIP() << "node is not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path() + QStringLiteral("/home");
    const QString codexHome = dir.path() + QStringLiteral("/codex-home");
    const QString localBin = home + QStringLiteral("/.local/bin");
    ASSERT_TRUE(QDir().mkpath(localBin));
    ASSERT_TRUE(QDir().mkpath(codexHome));
    // The tools, and node for Codex, in the home's own folder of commands.
    for (const auto& [name, target] : {std::pair{QStringLiteral("claude"), installed.bin + QStringLiteral("/claude")},
                                       std::pair{QStringLiteral("codex"), installed.bin + QStringLiteral("/codex")},
                                       std::pair{QStringLiteral("node"), node}})
        ASSERT_TRUE(QFile::link(QFileInfo(target).canonicalFilePath(), localBin + u'/' + name));

    QUrl server = closedServer();
    AgentConnector::Seams seams;
    seams.server = [&] { return server; };
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    environment.insert(QStringLiteral("CODEX_HOME"), codexHome);
    environment.insert(QStringLiteral("BROWSER"), QStringLiteral("/bin/true"));
    seams.environment = environment;
    seams.home = home;
    seams.ptyHelper = QStringLiteral(QUORVEL_PTY_BINARY);
    seams.timings.signIn = 120s;
    AgentConnector connector(std::move(seams));

    // Claude Code: the add works without the server; the sign-in fails on
    // the pseudo-terminal and its coloured text reaches the user cleaned.
    QuorvelTest::waitFor(connector.connect(Agent::claude), 240s);
    ASSERT_TRUE(connector.outcome());
    EXPECT_FALSE(connector.outcome()->ok);
    EXPECT_TRUE(isCleaned(connector.outcome()->message)) << connector.outcome()->message.toStdString();
    EXPECT_FALSE(connector.outcome()->message.contains(QStringLiteral("isn't installed")));
    std::cout << "Claude Code's failed sign-in, as shown: " << connector.outcome()->message.toStdString() << '\n';
    EXPECT_TRUE(connector.connected().count(Agent::claude)) << connector.outcome()->message.toStdString();
    const QString claudeFile = home + QStringLiteral("/.claude.json");
    QFile first(claudeFile);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_TRUE(AC::sameEndpoint(AC::claudeURL(first.readAll()), connector.endpoint()));

    // A second connect, to another address, replaces the entry.
    server = closedServer();
    QuorvelTest::waitFor(connector.connect(Agent::claude), 240s);
    QFile second(claudeFile);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(AC::claudeURL(second.readAll()), AC::endpointText(connector.endpoint()));
    EXPECT_TRUE(connector.connected().count(Agent::claude));

    // Codex: one command on a terminal; with nothing answering it still
    // adds the server to CODEX_HOME and ends well.
    QuorvelTest::waitFor(connector.connect(Agent::codex), 240s);
    ASSERT_TRUE(connector.outcome());
    EXPECT_TRUE(connector.outcome()->ok) << connector.outcome()->message.toStdString();
    EXPECT_EQ(connector.outcome()->message, QStringLiteral("Connected. Start a new session in Codex to use Quorvel."));
    EXPECT_TRUE(QFile::exists(codexHome + QStringLiteral("/config.toml")));
    EXPECT_EQ(connector.connected(), (std::set<Agent>{Agent::claude, Agent::codex}));
}

namespace {

using QuorvelStandin::Answer;
using QuorvelStandin::RecordedRequest;

// One server-sent event of the model's stream.
QByteArray event(const char* name, const QJsonObject& data)
{
    return "event: " + QByteArray(name) + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// The model's answer: a text, or a call of `tool` with `input`; streamed when
// the request asked for a stream.
Answer modelAnswer(bool stream, const QString& text, const QString& tool = {}, const QJsonObject& input = {})
{
    const QJsonObject block = tool.isEmpty()
                                ? QJsonObject{{"type", "text"}, {"text", text}}
                                : QJsonObject{{"type", "tool_use"}, {"id", "toolu_quorvel_1"}, {"name", tool}, {"input", input}};
    const QString stop = tool.isEmpty() ? QStringLiteral("end_turn") : QStringLiteral("tool_use");
    const QJsonObject usage{{"input_tokens", 10}, {"output_tokens", 5}};
    if (!stream)
        return Answer::json(200, QJsonDocument(QJsonObject{{"id", "msg_1"}, {"type", "message"}, {"role", "assistant"},
                                                           {"model", "claude-sonnet-4-5"}, {"content", QJsonArray{block}},
                                                           {"stop_reason", stop}, {"stop_sequence", QJsonValue()},
                                                           {"usage", usage}})
                                     .toJson(QJsonDocument::Compact));
    QByteArray body = event("message_start", {{"type", "message_start"},
                                              {"message", QJsonObject{{"id", "msg_1"}, {"type", "message"}, {"role", "assistant"},
                                                                      {"model", "claude-sonnet-4-5"}, {"content", QJsonArray()},
                                                                      {"stop_reason", QJsonValue()}, {"stop_sequence", QJsonValue()},
                                                                      {"usage", usage}}}});
    QJsonObject started = block;
    if (tool.isEmpty()) started.insert("text", "");
    else started.insert("input", QJsonObject());
    body += event("content_block_start", {{"type", "content_block_start"}, {"index", 0}, {"content_block", started}});
    body += event("content_block_delta",
                  {{"type", "content_block_delta"},
                   {"index", 0},
                   {"delta", tool.isEmpty() ? QJsonObject{{"type", "text_delta"}, {"text", text}}
                                            : QJsonObject{{"type", "input_json_delta"},
                                                          {"partial_json", QString::fromUtf8(QJsonDocument(input).toJson(
                                                                               QJsonDocument::Compact))}}}});
    body += event("content_block_stop", {{"type", "content_block_stop"}, {"index", 0}});
    body += event("message_delta", {{"type", "message_delta"},
                                    {"delta", QJsonObject{{"stop_reason", stop}, {"stop_sequence", QJsonValue()}}},
                                    {"usage", QJsonObject{{"output_tokens", 5}}}});
    body += event("message_stop", {{"type", "message_stop"}});
    return Answer::text(200, body, "text/event-stream");
}

// The text of the tool's result in a request of the conversation, if any.
std::optional<QString> toolResult(const QJsonObject& request)
{
    for (const QJsonValue& message : request.value("messages").toArray())
        for (const QJsonValue& block : message.toObject().value("content").toArray())
            if (block.toObject().value("type") == QLatin1String("tool_result")
                && block.toObject().value("tool_use_id") == QLatin1String("toolu_quorvel_1")) {
                const QJsonValue content = block.toObject().value("content");
                if (content.isString()) return content.toString();
                QString text;
                for (const QJsonValue& part : content.toArray()) text += part.toObject().value("text").toString();
                return text;
            }
    return std::nullopt;
}

bool offersTool(const QJsonObject& request, const QString& tool)
{
    for (const QJsonValue& t : request.value("tools").toArray())
        if (t.toObject().value("name").toString() == tool) return true;
    return false;
}

} // namespace

TEST(AgentCli, ClaudeCodeSignsInAtTheStandinAndProposesAnEntry)
{
    const Installed installed = install();
    if (installed.bin.isEmpty()) GTEST_SKIP() << installed.problem.toStdString();
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (node.isEmpty() || curl.isEmpty()) GTEST_SKIP() << "node or curl is not installed";

    const QString email = QStringLiteral("demo@quorvel.test");
    const QString password = QStringLiteral("quorvel demo&pw");
    QuorvelStandin::StandinServer server;
    server.auth().addUser(email, password, QStringLiteral("Demo"));
    server.account().setWorkspaces(email, {{QStringLiteral("demo"), QStringLiteral("Demo")}});
    server.proposals();
    server.mcp();
    ASSERT_TRUE(server.listen());

    // The model: asked with the tool on offer, it proposes the entry; given
    // the tool's result, it ends the turn; any other question gets a word.
    const QString tool = QStringLiteral("mcp__quorvel__") + QuorvelStandin::StandinMcp::proposeTool();
    const QJsonObject proposal{{"entries", QJsonArray{QJsonObject{{"start", "2026-12-28T09:00:00Z"},
                                                                  {"stop", "2026-12-28T10:30:00Z"},
                                                                  {"description", "Review the <b>login</b> flow"},
                                                                  {"reason", "The session's work."}}}}};
    QStringList results;
    int asked = 0;
    server.setFallback([&](const RecordedRequest& request) -> std::optional<Answer> {
        if (request.method != "POST" || !request.path.startsWith("/v1/messages")) return std::nullopt;
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const bool stream = body.value("stream").toBool();
        if (request.path == "/v1/messages/count_tokens") return Answer::json(200, R"({"input_tokens":10})");
        if (const auto result = toolResult(body)) {
            results.append(*result);
            return modelAnswer(stream, QStringLiteral("Proposed."));
        }
        if (offersTool(body, tool)) {
            ++asked;
            return modelAnswer(stream, {}, tool, proposal);
        }
        return modelAnswer(stream, QStringLiteral("OK"));
    });

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path() + QStringLiteral("/home");
    const QString localBin = home + QStringLiteral("/.local/bin");
    ASSERT_TRUE(QDir().mkpath(localBin));
    for (const auto& [name, target] : {std::pair{QStringLiteral("claude"), installed.bin + QStringLiteral("/claude")},
                                       std::pair{QStringLiteral("node"), node}})
        ASSERT_TRUE(QFile::link(QFileInfo(target).canonicalFilePath(), localBin + u'/' + name));
    // The user's browser: it answers the stand-in's page as the user would
    // and follows the redirect back to the tool.
    const QString browser = dir.path() + QStringLiteral("/browser");
    {
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "back=$(\"$CURL\" -s -o /dev/null -w '%{redirect_url}' --data-urlencode \"email=$AGENT_EMAIL\" "
                     "--data-urlencode \"password=$AGENT_PASSWORD\" -d workspaceId=demo -d allowWrite=on -d decision=allow \"$1\")\n"
                     "echo \"$back\" >> \"$0.log\"\n"
                     "exec \"$CURL\" -s -o /dev/null \"$back\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    AgentConnector::Seams seams;
    seams.server = [&] { return server.url(); };
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    environment.insert(QStringLiteral("BROWSER"), browser);
    environment.insert(QStringLiteral("CURL"), curl);
    environment.insert(QStringLiteral("AGENT_EMAIL"), email);
    environment.insert(QStringLiteral("AGENT_PASSWORD"), password);
    environment.insert(QStringLiteral("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISABLE_AUTOUPDATER"), QStringLiteral("1"));
    seams.environment = environment;
    seams.home = home;
    seams.ptyHelper = QStringLiteral(QUORVEL_PTY_BINARY);
    seams.timings.signIn = 120s;
    AgentConnector connector(std::move(seams));

    // Connect: the tool adds the server and signs in through the browser.
    QuorvelTest::waitFor(connector.connect(Agent::claude), 240s);
    ASSERT_TRUE(connector.outcome());
    std::cout << "Claude Code's sign-in at the stand-in, as shown: " << connector.outcome()->message.toStdString() << '\n';
    EXPECT_TRUE(connector.connected().count(Agent::claude));
    QStringList agents;
    for (const auto& session : server.sessions().sessions(email))
        if (session.agent) agents.append(session.deviceName.value_or(QString()));
    ASSERT_EQ(agents.size(), 1) << connector.outcome()->message.toStdString();
    EXPECT_TRUE(connector.outcome()->ok) << connector.outcome()->message.toStdString();

    // A turn in which the model calls the tool: the proposal waits.
    QProcess claude;
    QProcessEnvironment turn = environment;
    turn.insert(QStringLiteral("PATH"), localBin + QStringLiteral(":/usr/bin:/bin"));
    turn.insert(QStringLiteral("ANTHROPIC_BASE_URL"), server.url().toString());
    turn.insert(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-ant-test-key"));
    // The server's tools are offered at once, not behind a search first.
    turn.insert(QStringLiteral("ENABLE_TOOL_SEARCH"), QStringLiteral("false"));
    claude.setProcessEnvironment(turn);
    claude.setWorkingDirectory(home);
    claude.setProcessChannelMode(QProcess::MergedChannels);
    claude.setStandardInputFile(QProcess::nullDevice());
    claude.start(localBin + QStringLiteral("/claude"),
                 {QStringLiteral("-p"), QStringLiteral("Propose this morning's work as an entry."),
                  QStringLiteral("--allowedTools"), tool, QStringLiteral("--model"), QStringLiteral("claude-sonnet-4-5")});
    // The stand-in answers on this thread: the loop runs while the tool does.
    {
        QEventLoop loop;
        QObject::connect(&claude, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(180'000, &loop, &QEventLoop::quit);
        if (claude.state() != QProcess::NotRunning) loop.exec();
    }
    ASSERT_EQ(claude.state(), QProcess::NotRunning) << "Claude Code did not finish the turn";
    const QString output = QString::fromUtf8(claude.readAll());
    EXPECT_EQ(claude.exitCode(), 0) << output.toStdString();
    EXPECT_GE(asked, 1) << output.toStdString();
    ASSERT_EQ(results.size(), 1) << output.toStdString();
    const QJsonArray pending = server.proposals().listing(QStringLiteral("demo")).value("pending").toArray();
    ASSERT_EQ(pending.size(), 1);
    const QJsonObject stored = pending.first().toObject();
    // The tool's answer reached the model: the plan with the proposal.
    EXPECT_TRUE(results.front().contains(stored.value("id").toString())) << results.front().toStdString();
    EXPECT_EQ(stored.value("client").toString(), agents.front());
    EXPECT_EQ(stored.value("fields").toObject().value("description").toString(), QStringLiteral("Review the <b>login</b> flow"));
    EXPECT_EQ(stored.value("fields").toObject().value("start").toString(), QStringLiteral("2026-12-28T09:00:00.000Z"));
}
