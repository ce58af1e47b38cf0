// The real Claude Code and Codex command-line tools, installed from npm into
// a cache folder of the build tree and run offline through the connector:
// a temporary home and Codex home, and an endpoint on a loopback port that
// nothing listens on. Skips with a message when npm or the packages are not
// to be had. Labelled "agent-cli".
#include "AgentConnections/AgentConnections.h"
#include "Services/AgentConnector/AgentConnector.h"

#include "support/Async.h"
#include "support/Paths.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
