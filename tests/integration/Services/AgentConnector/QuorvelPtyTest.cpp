// The pseudo-terminal helper as the connector runs it: a terminal for the
// tool, the tool's status, the forwarded SIGTERM and the one-second cap.
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>

namespace {

// Starts the built helper around small shell commands and compares what comes back through it:
// output, exit status and time taken. Each test calls runHelper, which returns an Ended once the
// helper has exited.
struct Ended {
    QString output;
    int status = -1;
    bool normal = false;
};

Ended runHelper(const QStringList& tool, const std::function<void(QProcess&)>& meanwhile = {})
{
    QProcess helper;
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.start(QStringLiteral(QUORVEL_PTY_BINARY), QStringList{QStringLiteral("--")} + tool);
    EXPECT_TRUE(helper.waitForStarted(10'000));
    // Runs between start and end; output it reads is missing from Ended.
    if (meanwhile) meanwhile(helper);
    EXPECT_TRUE(helper.waitForFinished(30'000));
    Ended ended;
    ended.output = QString::fromUtf8(helper.readAll());
    ended.status = helper.exitCode();
    ended.normal = helper.exitStatus() == QProcess::NormalExit;
    return ended;
}

} // namespace

TEST(QuorvelPty, TheToolWritesToATerminal)
{
    const Ended ended = runHelper({"sh", "-c", "test -t 0 && test -t 1 && test -t 2 && echo tty"});
    EXPECT_TRUE(ended.normal);
    EXPECT_EQ(ended.status, 0);
    // The terminal turns the newline into a carriage return and a newline.
    EXPECT_EQ(ended.output, QStringLiteral("tty\r\n"));
}

TEST(QuorvelPty, ExitsWithTheToolsStatus)
{
    EXPECT_EQ(runHelper({"sh", "-c", "exit 5"}).status, 5);
    // Death by a signal shows as 128 plus its number, here 128 + 2 = 130.
    EXPECT_EQ(runHelper({"sh", "-c", "kill -INT $$"}).status, 128 + SIGINT);
    // A tool that cannot be started.
    const Ended missing = runHelper({"/nonexistent/tool"});
    EXPECT_EQ(missing.status, 127);
    EXPECT_EQ(missing.output, QString());
}

TEST(QuorvelPty, ForwardsSIGTERMToTheToolsGroup)
{
    QElapsedTimer clock;
    clock.start();
    // Waits for "ready", so the signal arrives once the shell is running.
    const Ended ended = runHelper({"sh", "-c", "echo ready; sleep 30; echo late"}, [](QProcess& helper) {
        QByteArray seen;
        while (!seen.contains("ready") && helper.waitForReadyRead(10'000)) seen += helper.readAllStandardOutput();
        ::kill(pid_t(helper.processId()), SIGTERM);
    });
    EXPECT_TRUE(ended.normal);
    EXPECT_EQ(ended.status, 128 + SIGTERM);
    EXPECT_LT(clock.elapsed(), 10'000);
}

TEST(QuorvelPty, StopsReadingASecondAfterTheToolExited)
{
    // A background process keeps the terminal open.
    QElapsedTimer clock;
    clock.start();
    // The shell exits at once, but its background sleep would hold the terminal for 30 seconds;
    // the limit below is five.
    const Ended ended = runHelper({"sh", "-c", "sleep 30 & echo left"});
    EXPECT_EQ(ended.status, 0);
    EXPECT_TRUE(ended.output.contains(QStringLiteral("left")));
    EXPECT_LT(clock.elapsed(), 5'000);
}
