// The agent connector over fake "claude" and "codex" tools in a temporary
// home: bash as the login shell (its /etc/profile resets PATH), the tools in
// the home's .local/bin, the pseudo-terminal helper from the build.
#include "AgentConnections/AgentConnections.h"
#include "Services/AgentConnector/AgentConnector.h"
#include "Support/UnicodeCharacters.h"

#include "support/Async.h"
#include "support/Paths.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using Quorvel::AgentConnector;
using Agent = AgentConnector::Agent;
using Step = AgentConnector::Step;
using Working = AgentConnector::Working;
using namespace std::chrono_literals;

namespace {

// Runs AgentConnector against real child processes and checks what was launched, which states it
// announced and what outcome it left. The fixture copies one fake tool under each agent's name,
// scripts its answers through files in the agents directory, and reads its log back as Call
// records. A test installs and scripts the tools first, builds the connector from seams(), then
// waits for the task of connect, signIn or refresh. The home directory, the agents directory and
// the server URL are shared between the fixture and the connector.
struct Call {
    bool tty = false;
    QStringList argv; // the tool's name, then its arguments
};

class AgentConnectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on missing
        // directories.
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + QStringLiteral("/home");
        agents = dir.path() + QStringLiteral("/agents");
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.local/bin")));
        ASSERT_TRUE(QDir().mkpath(agents));
    }

    // QFile::copy doesn't overwrite, so a tool can be installed only once in a test. A failed
    // assertion here leaves just this helper; the test goes on.
    void install(const QString& tool)
    {
        const QString target = home + QStringLiteral("/.local/bin/") + tool;
        ASSERT_TRUE(QFile::copy(QuorvelTest::fixturesDir() + QStringLiteral("/agents/fake-tool"), target));
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The tool's answer to a step: printed text, a status and a wait.
    void script(const QString& tool, const QString& step, const QByteArray& out, int status = 0, int sleep = 0)
    {
        // For example, script("claude", "login", "no browser\n", 1) writes claude-login.out with
        // the text and claude-login.status with "1".
        const QString base = agents + u'/' + tool + u'-' + step;
        writeFile(base + QStringLiteral(".out"), out);
        writeFile(base + QStringLiteral(".status"), QByteArray::number(status));
        // Without a wait no file is written, and one from an earlier call stays, so a test that
        // wants the wait gone must remove the .sleep file itself.
        if (sleep > 0) writeFile(base + QStringLiteral(".sleep"), QByteArray::number(sleep));
    }

    // Opening for writing truncates, so scripting a step again replaces its answer. The file
    // closes when the method returns, which flushes the bytes before a tool can read them. The
    // parent directory must exist.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QProcessEnvironment environment(bool withShell = true) const
    {
        // Starts from an empty environment, so nothing set on the machine that runs the tests
        // leaks in. PATH leaves out the tools' directory, which the login shell script has to
        // supply.
        QProcessEnvironment e;
        e.insert(QStringLiteral("HOME"), home);
        e.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        e.insert(QStringLiteral("QUORVEL_FAKE_AGENTS"), agents);
        if (withShell) e.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
        return e;
    }

    AgentConnector::Seams seams(bool withShell = true)
    {
        AgentConnector::Seams s;
        // Reads the member at each call, so a test can assign another URL to server after the
        // connector was made.
        s.server = [this] { return server; };
        s.environment = environment(withShell);
        s.home = home;
        s.ptyHelper = QStringLiteral(QUORVEL_PTY_BINARY);
        s.timings.command.killDelay = 500ms;
        s.timings.command.drain = 300ms;
        return s;
    }

    AgentConnector& make(AgentConnector::Seams s)
    {
        // A second call destroys the previous connector, and references to it with it.
        connector = std::make_unique<AgentConnector>(std::move(s));
        return *connector;
    }

    // Reads the log afresh at each call, so it can be polled while a tool runs. A log that can't
    // be opened gives an empty list, which the tests take as no tool having run.
    QList<Call> calls() const
    {
        QFile file(agents + QStringLiteral("/calls.log"));
        QList<Call> found;
        if (!file.open(QIODevice::ReadOnly)) return found;
        // Records end with the byte 036 and their fields with a zero byte. The fields tty, claude,
        // mcp, login, quorvel become a Call with tty set and four words in argv.
        for (const QByteArray& record : file.readAll().split('\036')) {
            if (record.isEmpty()) continue;
            QList<QByteArray> fields = record.split('\0');
            // The zero byte after the last field leaves one empty piece behind. Only that one is
            // dropped, so an empty last argument would still show.
            if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
            Call call;
            call.tty = fields.value(0) == "tty";
            for (qsizetype i = 1; i < fields.size(); ++i) call.argv.append(QString::fromUtf8(fields[i]));
            found.append(call);
        }
        return found;
    }

    QStringList steps() const
    {
        QStringList names;
        // Takes the words at 0 and 2 and skips "mcp" between them: "claude mcp login quorvel"
        // becomes "claude login". A word that isn't there reads as empty.
        for (const Call& call : calls()) names.append(call.argv.value(0) + u' ' + call.argv.value(2));
        return names;
    }

    QString endpointText() const
    {
        return QuorvelKit::AgentConnections::endpointText(QuorvelKit::AgentConnections::mcpEndpoint(server));
    }

    // An absent outcome fails the test but still returns a default one, so callers can read its
    // fields without touching an empty optional.
    static AgentConnector::Outcome outcomeOf(const AgentConnector& c)
    {
        EXPECT_TRUE(c.outcome());
        return c.outcome().value_or(AgentConnector::Outcome{});
    }

    QTemporaryDir dir;
    QString home;
    QString agents;
    QUrl server = QUrl(QStringLiteral("https://q.example/base/"));
    // Declared last and so destroyed first, while the directory and the server URL that its seams
    // use still exist.
    std::unique_ptr<AgentConnector> connector;
};

} // namespace

TEST_F(AgentConnectorTest, ClaudeCodeAddsThenSignsIn)
{
    install(QStringLiteral("claude"));
    AgentConnector& c = make(seams());
    QList<std::optional<Working>> states;
    // Notes the state at each signal, so the list shows the order of the steps and also a signal
    // too many.
    QObject::connect(&c, &AgentConnector::workingChanged, [&] { states.append(c.working()); });

    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);

    EXPECT_EQ(steps(), (QStringList{"claude add", "claude login"}));
    const QList<Call> made = calls();
    ASSERT_EQ(made.size(), 2);
    // The add runs without a terminal; the sign-in below gets one through the helper.
    EXPECT_FALSE(made[0].tty);
    EXPECT_EQ(made[0].argv, (QStringList{"claude", "mcp", "add", "--transport", "http", "--scope", "user", "quorvel",
                                         "https://q.example/base/mcp"}));
    EXPECT_TRUE(made[1].tty);
    EXPECT_EQ(made[1].argv, (QStringList{"claude", "mcp", "login", "quorvel"}));
    // One signal for each step, then an empty state once the attempt is over.
    EXPECT_EQ(states, (QList<std::optional<Working>>{Working{Agent::claude, Step::adding},
                                                     Working{Agent::claude, Step::signingIn}, std::nullopt}));
    const auto outcome = outcomeOf(c);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Connected. Start a new session in Claude Code to use Quorvel."));
    EXPECT_EQ(c.connected(), (std::set<Agent>{Agent::claude}));
    EXPECT_EQ(c.property("connected").toStringList(), (QStringList{"claude"}));
}

TEST_F(AgentConnectorTest, WithoutAShellAndWithoutZshTheLoginShellStillFindsTheTool)
{
    // SHELL unset: /bin/zsh when there, else the account's login shell. The
    // tool sits only in the home's .local/bin, which the script appends to
    // PATH again after the profiles reset it.
    install(QStringLiteral("claude"));
    AgentConnector& c = make(seams(false));
    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    EXPECT_EQ(steps(), (QStringList{"claude add", "claude login"}));
    EXPECT_TRUE(outcomeOf(c).ok) << outcomeOf(c).message.toStdString();
}

TEST_F(AgentConnectorTest, AMissingToolOffersTheCommandsAndSkipsTheSignIn)
{
    AgentConnector& c = make(seams());
    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    // The shell didn't find the tool, so nothing was logged, neither for the add nor for the
    // sign-in.
    EXPECT_TRUE(calls().isEmpty());
    const auto outcome = outcomeOf(c);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.agent, Agent::claude);
    EXPECT_EQ(outcome.message, QStringLiteral("Claude Code isn't installed, or its command isn't on the shell's path. "
                                              "Copy the commands instead."));
    EXPECT_FALSE(c.working());

    // The user runs the copied commands in a terminal: once the app finds the
    // server added, the failure no longer tells what the row shows.
    QuorvelTest::waitFor(c.refresh(), 60s);
    EXPECT_TRUE(c.outcome()) << "nothing changed; the failure stays";
    // Stands for what the user's own commands would have written: an entry named quorvel with
    // exactly this server's endpoint.
    writeFile(home + QStringLiteral("/.claude.json"),
              R"({"mcpServers":{"quorvel":{"type":"http","url":"https://q.example/base/mcp"}}})");
    QuorvelTest::waitFor(c.refresh(), 60s);
    EXPECT_EQ(c.connected(), (std::set<Agent>{Agent::claude}));
    EXPECT_EQ(c.outcome(), std::nullopt);
}

// A sign-in that fails after the add leaves its failure, also after the
// Agents tab reads the files again: the agent is added, and the sign-in
// failed all the same.
TEST_F(AgentConnectorTest, ASignInFailureAfterTheAddStays)
{
    install(QStringLiteral("claude"));
    script(QStringLiteral("claude"), QStringLiteral("login"), "no browser\n", 1);
    AgentConnector& c = make(seams());
    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    EXPECT_EQ(steps(), (QStringList{"claude add", "claude login"}));
    // The agent is in the set before the refresh, unlike in the missing-tool test, where the
    // refresh is what puts it there and clears the failure.
    EXPECT_EQ(c.connected(), (std::set<Agent>{Agent::claude}));
    ASSERT_TRUE(c.outcome());
    EXPECT_FALSE(c.outcome()->ok);
    const QString failure = c.outcome()->message;
    QuorvelTest::waitFor(c.refresh(), 60s);
    ASSERT_TRUE(c.outcome());
    EXPECT_EQ(c.outcome()->message, failure);
}

TEST_F(AgentConnectorTest, AnExistingEntryIsReplaced)
{
    install(QStringLiteral("claude"));
    // An entry with the right name but another server's URL. The refresh below must not count it
    // as connected.
    writeFile(home + QStringLiteral("/.claude.json"),
              R"({"mcpServers":{"quorvel":{"type":"http","url":"https://old.example/mcp"}}})");
    AgentConnector& c = make(seams());
    QuorvelTest::waitFor(c.refresh(), 60s);
    EXPECT_TRUE(c.connected().empty());

    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    // With the old entry in place the first add isn't enough: the connector removes the entry,
    // adds again and only then signs in.
    EXPECT_EQ(steps(), (QStringList{"claude add", "claude remove", "claude add", "claude login"}));
    EXPECT_TRUE(outcomeOf(c).ok);
    EXPECT_EQ(c.connected(), (std::set<Agent>{Agent::claude}));
}

TEST_F(AgentConnectorTest, AClaudeCodeWithoutSignInExplainsTheMcpCommand)
{
    install(QStringLiteral("claude"));
    // The same status 1 as in the failed sign-in above; the printed text makes the difference. An
    // unknown login command counts as success, with instructions for signing in by hand.
    script(QStringLiteral("claude"), QStringLiteral("login"), "error: unknown command 'login'\n", 1);
    AgentConnector& c = make(seams());
    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    const auto outcome = outcomeOf(c);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Added to Claude Code. To sign in, run /mcp in Claude Code, choose "
                                              "quorvel, then Authenticate."));
    EXPECT_EQ(c.connected(), (std::set<Agent>{Agent::claude}));
}

TEST_F(AgentConnectorTest, CodexIsOneCommandOnATerminal)
{
    install(QStringLiteral("codex"));
    AgentConnector& c = make(seams());
    QList<std::optional<Working>> states;
    QObject::connect(&c, &AgentConnector::workingChanged, [&] { states.append(c.working()); });

    auto task = c.connect(Agent::codex);
    // Checked before any waiting: connect has set the state by the time it returns its task. Codex
    // has no adding step, as its one command also signs in.
    EXPECT_EQ(c.working(), (Working{Agent::codex, Step::signingIn}));
    QuorvelTest::waitFor(std::move(task), 60s);

    const QList<Call> made = calls();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].tty);
    EXPECT_EQ(made[0].argv, (QStringList{"codex", "mcp", "add", "quorvel", "--url", "https://q.example/base/mcp"}));
    EXPECT_EQ(states, (QList<std::optional<Working>>{Working{Agent::codex, Step::signingIn}, std::nullopt}));
    const auto outcome = outcomeOf(c);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Connected. Start a new session in Codex to use Quorvel."));
    EXPECT_EQ(c.connected(), (std::set<Agent>{Agent::codex}));
}

TEST_F(AgentConnectorTest, ACancelDuringTheAddEndsTheAttempt)
{
    install(QStringLiteral("claude"));
    script(QStringLiteral("claude"), QStringLiteral("add"), "adding\n", 0, 30);
    AgentConnector& c = make(seams());
    QElapsedTimer clock;
    clock.start();
    auto task = c.connect(Agent::claude);
    // Waits until the log shows the add, so the cancel hits a running tool that still has most of
    // its 30 seconds to sleep.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls().isEmpty(); }, 30'000));
    c.cancel();
    QuorvelTest::waitFor(std::move(task), 30s);
    // Less than the tool's 30 seconds, so the attempt ended through the cancel and not because the
    // tool finished.
    EXPECT_LT(clock.elapsed(), 20'000);
    EXPECT_EQ(steps(), (QStringList{"claude add"}));
    const auto outcome = outcomeOf(c);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message,
              QStringLiteral("Not signed in. Connect again when you're ready, or sign in from Claude Code."));

    // The next attempt starts afresh.
    QFile::remove(agents + QStringLiteral("/claude-add.sleep"));
    // A cancel with nothing running must not carry over and stop the next connect.
    c.cancel();
    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    // The log keeps growing over both attempts: the first "claude add" is the cancelled one.
    EXPECT_EQ(steps(), (QStringList{"claude add", "claude add", "claude login"}));
    EXPECT_TRUE(outcomeOf(c).ok);
}

TEST_F(AgentConnectorTest, ACancelBeforeTheLaunchStopsTheToolAtOnce)
{
    // The cancel arrives on the main thread after the command's thread has
    // started and before it launched the shell.
    install(QStringLiteral("claude"));
    script(QStringLiteral("claude"), QStringLiteral("add"), "adding\n", 0, 30);
    AgentConnector::Seams s = seams();
    std::atomic<int> launches{0};
    AgentConnector* target = nullptr;
    // Runs on the command's thread, hence the atomic counter, and only the first launch cancels.
    // The blocking call holds that thread until the main thread has run cancel(); on the main
    // thread itself it would deadlock.
    s.beforeLaunch = [&] {
        if (launches++ == 0)
            QMetaObject::invokeMethod(target, [&] { target->cancel(); }, Qt::BlockingQueuedConnection);
    };
    AgentConnector& c = make(std::move(s));
    // The hook needs the connector, which exists only after make() has taken the seams. It
    // captures the pointer by reference, so setting it before connect is early enough.
    target = &c;
    QElapsedTimer clock;
    clock.start();
    QuorvelTest::waitFor(c.connect(Agent::claude), 30s);
    EXPECT_LT(clock.elapsed(), 10'000);
    EXPECT_EQ(outcomeOf(c).message,
              QStringLiteral("Not signed in. Connect again when you're ready, or sign in from Claude Code."));
    // Whether the tool got to log its add is left open, so the list may be empty. A sign-in must
    // not appear in it.
    for (const QString& step : steps()) EXPECT_EQ(step, QStringLiteral("claude add"));
}

TEST_F(AgentConnectorTest, AnotherConnectWhileSigningInIsIgnored)
{
    install(QStringLiteral("claude"));
    install(QStringLiteral("codex"));
    script(QStringLiteral("claude"), QStringLiteral("login"), "Waiting for the browser…\n", 0, 30);
    AgentConnector& c = make(seams());
    auto task = c.connect(Agent::claude);
    // Two logged steps mean that the add is done and the sign-in has started, which then sleeps
    // for 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps().size() == 2; }, 30'000));
    EXPECT_EQ(c.working(), (Working{Agent::claude, Step::signingIn}));
    auto ignored = c.connect(Agent::codex);
    EXPECT_EQ(c.working(), (Working{Agent::claude, Step::signingIn}));
    // The ignored call's task finishes within a second, while the first attempt is still signing
    // in.
    QuorvelTest::waitFor(std::move(ignored), 1s);
    c.cancel();
    QuorvelTest::waitFor(std::move(task), 30s);
    EXPECT_EQ(steps(), (QStringList{"claude add", "claude login"}));
    EXPECT_EQ(outcomeOf(c).message,
              QStringLiteral("Not signed in. Connect again when you're ready, or sign in from Claude Code."));
}

TEST_F(AgentConnectorTest, FailuresShowTheToolsLastVisibleCharacters)
{
    install(QStringLiteral("claude"));
    // 1,000 characters, each in its own colour, some of them clusters of
    // several code points.
    QString visible;
    QByteArray coloured;
    for (int i = 0; i < 1000; ++i) {
        // Each seventh character is an e with a combining accent, two code points that show as
        // one. For i = 1 it is a plain b, sent as the escape for colour 1, the b and the reset.
        const QString character = i % 7 == 0 ? QStringLiteral("e\u0301") : QString(QChar(u'a' + i % 26));
        visible += character;
        coloured += "\x1b[3" + QByteArray::number(i % 8) + "m" + character.toUtf8() + "\x1b[0m";
    }
    script(QStringLiteral("claude"), QStringLiteral("add"), coloured + "\r\n\r\n", 1);
    // An interactive shell without a terminal says so on its stderr, and
    // that text would be the tool's; this "dash" keeps quiet (no job control).
    const QString quiet = dir.path() + QStringLiteral("/shell/dash");
    QDir().mkpath(QFileInfo(quiet).path());
    // The wrapper replaces itself with the real dash and passes its arguments on; +m turns job
    // control off.
    writeFile(quiet, "#!/bin/sh\nexec /bin/dash +m \"$@\"\n");
    QFile(quiet).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    AgentConnector::Seams s = seams();
    s.environment.insert(QStringLiteral("SHELL"), quiet);
    AgentConnector& c = make(std::move(s));
    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    // The expected text is cut from the plain characters, so the colours and the blank lines at
    // the end must be gone before the connector takes the last 300.
    EXPECT_EQ(outcomeOf(c).message, QuorvelKit::UnicodeCharacters::lastCharacters(visible, 300));
    EXPECT_EQ(steps(), (QStringList{"claude add"}));

    // Only a colour reset, a window title and white space. The title's "claude" isn't visible
    // text, so nothing is left to show and the fixed sentence takes over.
    script(QStringLiteral("claude"), QStringLiteral("add"), "\x1b[0m\r\n\x1b]0;claude\x07\n  \n", 1);
    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    EXPECT_EQ(outcomeOf(c).message, QStringLiteral("Claude Code didn't connect."));
}

TEST_F(AgentConnectorTest, ASilentToolRunsOutOfTime)
{
    install(QStringLiteral("claude"));
    script(QStringLiteral("claude"), QStringLiteral("add"), QByteArray(), 0, 30);
    AgentConnector::Seams s = seams();
    // The limit passes long before the tool's 30 seconds do. The message then offers the commands,
    // unlike the one after a cancel.
    s.timings.add = 200ms;
    AgentConnector& c = make(std::move(s));
    QuorvelTest::waitFor(c.connect(Agent::claude), 30s);
    EXPECT_EQ(outcomeOf(c).message, QStringLiteral("Claude Code didn't answer. Copy the commands instead."));
}

TEST_F(AgentConnectorTest, DetectionFollowsTheLoginShellsVariables)
{
    // A profile moves Codex's home; the app's own environment does not know.
    writeFile(home + QStringLiteral("/.bash_profile"),
              "export CODEX_HOME=\"$HOME/elsewhere\"\nexport CLAUDE_CONFIG_DIR=\"$HOME/claude-config\"\n");
    QDir().mkpath(home + QStringLiteral("/elsewhere"));
    QDir().mkpath(home + QStringLiteral("/claude-config"));
    writeFile(home + QStringLiteral("/elsewhere/config.toml"),
              "mcp_servers = { quorvel = { url = \"https://q.example/base/mcp\" } }\n");
    writeFile(home + QStringLiteral("/claude-config/.claude.json"),
              R"({"mcpServers":{"quorvel":{"url":"https://Q.example/base/mcp/"}}})");
    AgentConnector& c = make(seams());
    QSignalSpy changes(&c, &AgentConnector::connectedChanged);
    QuorvelTest::waitFor(c.refresh(), 60s);
    EXPECT_EQ(c.connected(), (std::set<Agent>{Agent::claude, Agent::codex}));
    // Both agents were found in one refresh, which gives one signal and not one for each agent.
    EXPECT_EQ(changes.size(), 1);
    QuorvelTest::waitFor(c.refresh(), 60s);
    EXPECT_EQ(changes.size(), 1); // told only of a change

    // The files stay as they are; only the server changes, so both entries now point elsewhere and
    // must drop out.
    server = QUrl(QStringLiteral("https://other.example"));
    QuorvelTest::waitFor(c.refresh(), 60s);
    EXPECT_TRUE(c.connected().empty());
}

TEST_F(AgentConnectorTest, AnEndpointNoShellParses)
{
    install(QStringLiteral("claude"));
    install(QStringLiteral("codex"));
    const QString pwned = dir.path() + QStringLiteral("/pwned");
    // Mixes a quote, separators, command substitutions and $IFS in place of spaces. A shell that
    // parsed any of the touch commands would leave a file named pwned, at the absolute path or in
    // its working directory.
    server = QUrl::fromEncoded("https://h.example/x';&$(touch$IFS" + pwned.toUtf8() + ")&`touch$IFS" +
                               pwned.toUtf8() + "`/$(touch${IFS}pwned)/");
    ASSERT_TRUE(server.isValid());
    const QString endpoint = endpointText();
    // Makes sure the characters reach the endpoint unencoded; otherwise the checks below would
    // prove nothing.
    ASSERT_TRUE(endpoint.contains(QStringLiteral("';&$(touch$IFS"))) << endpoint.toStdString();

    AgentConnector& c = make(seams());
    QuorvelTest::waitFor(c.connect(Agent::claude), 60s);
    QuorvelTest::waitFor(c.connect(Agent::codex), 60s);
    EXPECT_FALSE(QFile::exists(pwned));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    const QList<Call> made = calls();
    // Claude's add and login, then Codex's single add, so the endpoint is the last word of calls 0
    // and 2.
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[0].argv.last(), endpoint);
    EXPECT_EQ(made[2].argv.last(), endpoint);

    // The copy text quotes it; /bin/sh splits each line into the words that ran.
    const QUrl url = connector->endpoint();
    const QString claudeText = AgentConnector::copyCommands(url, Agent::claude);
    const QString codexText = AgentConnector::copyCommands(url, Agent::codex);
    // A quote inside single quotes has to be written as close, escaped quote, reopen.
    EXPECT_TRUE(claudeText.contains(QStringLiteral("'\\''")));
    const QStringList claudeLines = claudeText.split(u'\n');
    ASSERT_EQ(claudeLines.size(), 2);
    ASSERT_EQ(codexText.split(u'\n').size(), 1);
    EXPECT_FALSE(claudeText.endsWith(u'\n'));
    EXPECT_FALSE(codexText.endsWith(u'\n'));
    // printf repeats its format for each argument, so the shell splits the line and prints every
    // word followed by a zero byte. The piece after the last zero byte is empty and is removed.
    const auto words = [](const QString& line) {
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + line});
        EXPECT_TRUE(sh.waitForFinished(10'000));
        QStringList split;
        for (const QByteArray& word : sh.readAllStandardOutput().split('\0')) split.append(QString::fromUtf8(word));
        split.removeLast();
        return split;
    };
    EXPECT_EQ(words(claudeLines[0]), made[0].argv);
    EXPECT_EQ(words(claudeLines[1]), made[1].argv);
    EXPECT_EQ(words(codexText), made[2].argv);
    // Checked again because /bin/sh has now parsed the copy text as well.
    EXPECT_FALSE(QFile::exists(pwned));
}

TEST_F(AgentConnectorTest, SignInAloneRunsOnlyTheSignIn)
{
    install(QStringLiteral("codex"));
    AgentConnector& c = make(seams());
    QuorvelTest::waitFor(c.signIn(Agent::codex), 60s);
    const QList<Call> made = calls();
    ASSERT_EQ(made.size(), 1);
    // For Codex, signIn runs login, whereas connect runs add and no login.
    EXPECT_EQ(made[0].argv, (QStringList{"codex", "mcp", "login", "quorvel"}));
    EXPECT_TRUE(made[0].tty);
    EXPECT_TRUE(outcomeOf(c).ok);
}
