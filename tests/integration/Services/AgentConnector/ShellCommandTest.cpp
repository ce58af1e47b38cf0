// Shell commands as real processes: bash as the login shell in a temporary
// home, the one pipe, the null input, the time-out, the kill and the drain.
#include "Services/AgentConnector/ShellCommand.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <thread>

using Quorvel::ShellCommand;
using namespace std::chrono_literals;

namespace {

// Launches real shell processes and checks their exit status, merged output, time-out flag and
// duration. The fixture gives each test its own temporary home, from which options() builds the
// whole environment and run() a command for a single use. Tests that need the command object
// itself, to pass arguments, shorten timings, stop it or count its signals, build it by hand from
// options(). Output is mostly compared at its end, so text a login shell prints before the script
// does no harm. Durations have upper bounds well below the sleeps or time-outs involved, which
// tells an early end from a wait that ran out.
class ShellCommandTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    ShellCommand::Options options(const QString& shell = QStringLiteral("/bin/bash")) const
    {
        // Starts empty, so the script sees nothing of the test runner's own environment beyond
        // what is inserted here.
        QProcessEnvironment e;
        e.insert(QStringLiteral("HOME"), home.path());
        e.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        // Only a null string leaves SHELL out; an empty one that is not null would still be
        // inserted, as an empty value.
        if (!shell.isNull()) e.insert(QStringLiteral("SHELL"), shell);
        ShellCommand::Options o;
        o.environment = e;
        o.home = home.path();
        return o;
    }

    ShellCommand::Result run(const QString& script, std::chrono::milliseconds timeout = 30s,
                             const QString& shell = QStringLiteral("/bin/bash"))
    {
        ShellCommand command(script, {}, options(shell));
        return command.run(timeout);
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(ShellCommandTest, OutputStreamsShareOnePipe)
{
    const auto result = run(QStringLiteral("echo out; echo e >&2"));
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.output.endsWith(QStringLiteral("out\ne\n"))) << result.output.toStdString();
}

TEST_F(ShellCommandTest, InputIsEmpty)
{
    QElapsedTimer clock;
    clock.start();
    const auto result = run(QStringLiteral("read x; echo \"[$x]\""));
    EXPECT_TRUE(result.output.endsWith(QStringLiteral("[]\n"))) << result.output.toStdString();
    // The run may last 30 s, so ending within 10 s shows that read met the end of its input at
    // once instead of waiting for the time-out.
    EXPECT_LT(clock.elapsed(), 10'000);
}

TEST_F(ShellCommandTest, StatusAndInvalidUTF8)
{
    EXPECT_EQ(run(QStringLiteral("exit 5")).status, 5);
    // The shell's printf turns the octal escape into the byte 0xFF, which no valid UTF-8 contains;
    // it must become one U+FFFD and leave the letter after it whole.
    const auto result = run(QStringLiteral("printf '\\377a'"));
    EXPECT_TRUE(result.output.endsWith(QStringLiteral("\uFFFDa"))) << result.output.toStdString();
}

TEST_F(ShellCommandTest, PositionalArgumentsAreNeverParsed)
{
    // Pasted into a script between single quotes, this would close the quote and run touch; passed
    // as an argument it must come back character for character.
    const QString evil = QStringLiteral("'; touch ") + home.path() + QStringLiteral("/pwned; echo '$(touch x)`y`&");
    // The first argument becomes $0, as with sh -c, so "$@" begins at the second and "name" is
    // missing from the expected output.
    ShellCommand command(QStringLiteral("printf '<%s>' \"$@\""), {QStringLiteral("name"), evil, QStringLiteral("b")},
                         options());
    const auto result = command.run(30s);
    EXPECT_TRUE(result.output.endsWith("<" + evil + "><b>")) << result.output.toStdString();
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/pwned")));
}

TEST_F(ShellCommandTest, AShellThatCannotLaunchGivesTheSystemsText)
{
    const auto result = run(QStringLiteral("echo hi"), 30s, QStringLiteral("/nonexistent"));
    EXPECT_EQ(result.status, -1);
    // The expected text comes from the same call in the same process, so the comparison holds in
    // whatever language the system reports errors.
    EXPECT_EQ(result.output, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_FALSE(result.timedOut);
}

TEST_F(ShellCommandTest, WithoutAShellTheLoginShellRuns)
{
    // SHELL unset: /bin/zsh, else the account's shell, else /bin/sh; either
    // way the script runs.
    const auto result = run(QStringLiteral("echo \"ran $0\""), 30s, QString());
    EXPECT_EQ(result.status, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("ran "))) << result.output.toStdString();
}

TEST_F(ShellCommandTest, TimeOutTerminatesThenKills)
{
    QElapsedTimer clock;
    clock.start();
    // An ignored signal stays ignored in the programs a shell starts, so the sleep shrugs off
    // SIGTERM as well and only SIGKILL ends the run.
    const auto result = run(QStringLiteral("trap '' TERM; sleep 40"), 1s);
    EXPECT_TRUE(result.timedOut);
    // A death by signal is reported the way shells do it, 128 plus the number: 128 + 9 = 137.
    EXPECT_EQ(result.status, 128 + SIGKILL);
    EXPECT_LT(clock.elapsed(), 5'000);
}

TEST_F(ShellCommandTest, AnEndBeforeTheTimeOutIsNotTimedOut)
{
    ShellCommand::Options o = options();
    ShellCommand command(QStringLiteral("echo quick"), {}, o);
    const auto result = command.run(10s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0);
    // A process that ends by itself must never be signalled, since its id may already belong to
    // another one.
    EXPECT_EQ(command.signalsSent(), 0);
}

TEST_F(ShellCommandTest, ABackgroundChildHoldingThePipeDelaysByTheDrainOnly)
{
    QElapsedTimer clock;
    clock.start();
    // The background sleep inherits the pipe's writing end, so end-of-file would come only after
    // 30 s; once the shell has exited, the run may wait no longer than its drain.
    const auto result = run(QStringLiteral("sleep 30 & echo done"));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.output.endsWith(QStringLiteral("done\n"))) << result.output.toStdString();
    EXPECT_LT(clock.elapsed(), 4'000);
}

TEST_F(ShellCommandTest, TerminateOutsideTheRunSendsNothing)
{
    ShellCommand command(QStringLiteral("echo ok"), {}, options());
    // A call before the launch is not remembered: the run below still ends with status 0.
    command.terminate();
    const auto result = command.run(30s);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.output.endsWith(QStringLiteral("ok\n")));
    command.terminate();
    EXPECT_EQ(command.signalsSent(), 0);
}

TEST_F(ShellCommandTest, TerminateFromAnotherThreadStopsTheRun)
{
    ShellCommand::Options o = options();
    o.timings.killDelay = 500ms;
    o.timings.drain = 200ms;
    // With exec the sleep takes the shell's place, so the launched process is the one to be
    // stopped and no child is left holding the pipe.
    ShellCommand command(QStringLiteral("echo started; exec sleep 30"), {}, o);
    QElapsedTimer clock;
    clock.start();
    std::thread stopper([&] {
        // Asks until the process runs and a signal went out.
        for (int i = 0; i < 1000 && command.signalsSent() == 0; ++i) {
            // Calls made before the launch have no effect, hence the repetition; 1000 rounds of 10
            // ms bound it to about 10 s, so the join below cannot hang.
            std::this_thread::sleep_for(10ms);
            command.terminate();
        }
    });
    const auto result = command.run(30s);
    stopper.join();
    EXPECT_FALSE(result.timedOut);
    EXPECT_NE(result.status, 0);
    EXPECT_LT(clock.elapsed(), 5'000);
}

TEST_F(ShellCommandTest, AStopAlreadyRequestedEndsTheProcessRightAfterLaunch)
{
    ShellCommand::Options o = options();
    o.timings.killDelay = 500ms;
    o.timings.drain = 200ms;
    ShellCommand command(QStringLiteral("exec sleep 30"), {}, o);
    QuorvelKit::CancelToken stop;
    // Cancelled before the run begins. Unlike an early terminate(), the token still counts: the
    // process is launched and then signalled.
    stop.cancel();
    QElapsedTimer clock;
    clock.start();
    const auto result = command.run(30s, stop);
    EXPECT_GE(command.signalsSent(), 1);
    EXPECT_NE(result.status, 0);
    EXPECT_LT(clock.elapsed(), 5'000);
}

TEST_F(ShellCommandTest, OnlyTheLastOutputIsKept)
{
    // 10 MB, then a last line; and output that never ends until the time-out.
    const auto result = run(QStringLiteral("head -c 10000000 /dev/zero | tr '\\0' x; echo; echo the end"));
    EXPECT_EQ(result.status, 0);
    EXPECT_LE(result.output.toUtf8().size(), ShellCommand::outputLimit);
    // A UTF-8 character has at most 4 bytes, so moving the cut to the start of a whole one drops 3
    // bytes at the most.
    EXPECT_GE(result.output.toUtf8().size(), ShellCommand::outputLimit - 3);
    EXPECT_TRUE(result.output.endsWith(QStringLiteral("xxx\nthe end\n"))) << result.output.right(40).toStdString();

    // Each line has 9 bytes, four letters of 2 bytes and a line feed, so a cut at a fixed byte
    // count can fall inside a letter.
    const auto endless = run(QStringLiteral("yes 'ääää'"), 1500ms);
    EXPECT_TRUE(endless.timedOut);
    EXPECT_LE(endless.output.toUtf8().size(), ShellCommand::outputLimit);
    // Cut at the start of a whole character: no replacement character.
    EXPECT_FALSE(endless.output.contains(QChar(0xFFFD)));
    EXPECT_TRUE(endless.output.contains(QStringLiteral("ääää\n")));
}
