// Time away: idle stretches and sleeps longer than the limit (5 minutes),
// the question's texts, and what each answer does to the running entry on
// the stateful stand-in.
#include "integration/Services/Desktop/DesktopHarness.h"

#include "standin/StandinWorkspace.h"

#include <QSignalSpy>

namespace {

using namespace DesktopTesting;
using Quorvel::TimeAwayPrompt;

// Feeds the controller a fake clock, idle seconds and sleep signals, then checks when it asks
// about time away and what the answers do to the running entry. Two paths lead to the question:
// ticks, which note the start of an idle stretch and ask once input resumes, and the pair of
// willSleep and didWake. Tests about texts or answers skip both and call askAboutTimeAway()
// directly. An entry that should already be running is seeded before start(), and answers go
// through answer(), because carrying them out may involve the server.
class DesktopTimeAwayTest : public DesktopHarness {
protected:
    // A tick at `when` with `seconds` since the last input.
    void tickAt(Instant when, double seconds)
    {
        now = when;
        idle->seconds = seconds;
        desktop->tick();
    }
    TimeAwayPrompt& prompt() const { return *desktop->timeAwayPrompt(); }
    // Answers and waits until the answer was carried out.
    void answer(TimeAwayPrompt::Answer given)
    {
        // The spy must exist before the answer is given. An answer that needs no server call can
        // finish inside the call, so the count is looked at first and the wait of up to ten
        // seconds is only for the others.
        QSignalSpy done(desktop.get(), &Desktop::timeAwayAnswered);
        prompt().answer(given);
        ASSERT_TRUE(done.count() == 1 || done.wait(10000));
    }
};

// Fixes both thresholds: the limit is inclusive, with 299 seconds not away and 300 away, and the
// user is back only below 5 seconds of idle time.
TEST_F(DesktopTimeAwayTest, IdleTimeFromTheLimitOnIsAskedAboutWhenTheUserIsBack)
{
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();

    tickAt(at(9, 0), 299);
    EXPECT_FALSE(desktop->awaySince());
    tickAt(at(9, 0, 0) , 300);
    // The start of the absence is the tick minus the idle time: 09:00 less 300 seconds is 08:55.
    // The next tick, 09:05 less 600 seconds, gives the same moment.
    EXPECT_EQ(desktop->awaySince(), at(8, 55));
    tickAt(at(9, 5), 600);
    EXPECT_EQ(desktop->awaySince(), at(8, 55)) << "still away";
    tickAt(at(9, 10), 5);
    EXPECT_FALSE(prompt().shown()) << "5 seconds is not back yet";
    EXPECT_EQ(presented, 0);

    tickAt(at(9, 10), 4);
    // The noted start is cleared as soon as the question takes over. From 08:55 to 09:10 makes the
    // 15 minutes in the message.
    EXPECT_FALSE(desktop->awaySince());
    EXPECT_TRUE(desktop->asking());
    EXPECT_TRUE(prompt().shown());
    EXPECT_EQ(presented, 1);
    EXPECT_FALSE(activation->activations.isEmpty());
    EXPECT_EQ(prompt().message(), QStringLiteral("You were away for 15m"));
    EXPECT_EQ(prompt().informative(),
              QStringLiteral("Since 08:55, while “Write docs” was running. What should happen to that time?"));

    // A second question while one is on screen is not asked.
    desktop->askAboutTimeAway(at(9, 0), *running());
    EXPECT_EQ(prompt().message(), QStringLiteral("You were away for 15m"));

    answer(TimeAwayPrompt::Answer::keep);
    EXPECT_FALSE(desktop->asking());
    EXPECT_FALSE(prompt().shown());
    EXPECT_EQ(running()->id, QStringLiteral("e1"));
}

TEST_F(DesktopTimeAwayTest, AnEntryStartedWhileAwayCountsFromItsStart)
{
    start();
    now = at(9, 8);
    const QString id = startTimer();
    // 600 idle seconds reach back to 09:00, before the entry began at 09:08. The later moment
    // wins, so the question covers 2 minutes and not 10.
    tickAt(at(9, 10), 600);
    EXPECT_EQ(desktop->awaySince(), at(9, 8));
    tickAt(at(9, 10), 1);
    EXPECT_EQ(prompt().message(), QStringLiteral("You were away for 2m"));
    // An entry with an empty description is named by a placeholder text.
    EXPECT_EQ(prompt().informative(),
              QStringLiteral("Since 09:08, while “No description” was running. What should happen to that time?"));
    EXPECT_EQ(running()->id, id);
}

// Two ways to drop a noted absence before the user returns: the entry stops, or idle detection is
// switched off. In both the next tick clears the start, and coming back asks nothing.
TEST_F(DesktopTimeAwayTest, StoppingOrSwitchingOffWhileAwayAsksNothing)
{
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    tickAt(at(9, 0), 400);
    ASSERT_TRUE(desktop->awaySince());
    ASSERT_TRUE(QuorvelTest::waitFor(model->stopTimer(at(9, 1))));
    tickAt(at(9, 2), 600);
    EXPECT_FALSE(desktop->awaySince());
    tickAt(at(9, 3), 1);
    EXPECT_FALSE(prompt().shown());

    now = at(9, 4);
    startTimer();
    // 09:20 less 600 seconds is 09:10, after the new timer's start at 09:04, so a fresh absence is
    // noted before the setting changes.
    tickAt(at(9, 20), 600);
    ASSERT_TRUE(desktop->awaySince());
    settings.setDetectIdle(false);
    tickAt(at(9, 21), 1);
    EXPECT_FALSE(desktop->awaySince());
    EXPECT_FALSE(prompt().shown());
}

// The cases show the five-minute limit applied to sleep and the cut at the entry's start: asleep
// from 07:00 but tracked from 08:00, the user is asked about 1h 40m up to 09:40.
TEST_F(DesktopTimeAwayTest, ALongSleepIsAskedAboutOnWake)
{
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    struct Case {
        const char* name;
        Instant asleep;
        Instant awake;
        std::optional<QString> message; // none: nothing asked
        std::optional<QString> since;
    };
    const Case cases[] = {
        {"four minutes", at(9, 0), at(9, 4), std::nullopt, std::nullopt},
        {"half an hour", at(9, 10), at(9, 40), QStringLiteral("You were away for 30m"), QStringLiteral("09:10")},
        {"from before the start", at(7, 0), at(9, 40), QStringLiteral("You were away for 1h 40m"),
         QStringLiteral("08:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is set before each signal because the controller takes the time of falling
        // asleep and waking from it.
        now = c.asleep;
        emit sleep->willSleep();
        // This is the raw time of falling asleep. The cut at the entry's start shows only in the
        // question.
        EXPECT_EQ(desktop->asleepSince(), c.asleep);
        now = c.awake;
        emit sleep->didWake();
        EXPECT_FALSE(desktop->asleepSince());
        EXPECT_EQ(prompt().shown(), c.message.has_value());
        if (!c.message) continue;
        EXPECT_EQ(prompt().message(), *c.message);
        EXPECT_TRUE(prompt().informative().startsWith(QStringLiteral("Since ") + *c.since + QStringLiteral(", ")));
        // The question has to be closed before the next case, since a second one is not asked
        // while the first is on screen.
        answer(TimeAwayPrompt::Answer::keep);
    }

    // Without a running entry a wake asks nothing (and keeps the sleep).
    ASSERT_TRUE(QuorvelTest::waitFor(model->stopTimer(at(9, 41))));
    now = at(10, 0);
    emit sleep->willSleep();
    now = at(11, 0);
    emit sleep->didWake();
    EXPECT_FALSE(prompt().shown());
    EXPECT_EQ(desktop->asleepSince(), at(10, 0));
}

TEST_F(DesktopTimeAwayTest, ClockTimesFollowTheUsersClock)
{
    // Set before start(), so the preference is there when the account is loaded; the check on
    // hour12() below confirms it arrived.
    setPreferences({{QStringLiteral("timeFormat"), QStringLiteral("12h")}});
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    ASSERT_TRUE(model->tracker()->time().hour12());
    now = at(15, 10);
    desktop->askAboutTimeAway(at(14, 5), *running());
    // The expected time comes from the tracker's own formatter, and only its beginning, 2:05, is
    // fixed here.
    const QString twelve = model->tracker()->time().formatDate(at(14, 5), QStringLiteral("h:mm a"));
    EXPECT_TRUE(twelve.startsWith(QStringLiteral("2:05"))) << twelve.toStdString();
    EXPECT_EQ(prompt().message(), QStringLiteral("You were away for 1h 05m"));
    EXPECT_EQ(prompt().informative(), QStringLiteral("Since ") + twelve
                                          + QStringLiteral(", while “Write docs” was running. What should happen to that time?"));
}

// The last input was at 09:10 less 400 seconds, which is 09:03:20. The entry must end there, not
// at the tick that noticed the absence or at the return at 09:12.
TEST_F(DesktopTimeAwayTest, DiscardStopsTheEntryOnTheServerAtTheLastInput)
{
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    tickAt(at(9, 0), 0);
    tickAt(at(9, 10), 400);
    tickAt(at(9, 12), 2);
    ASSERT_TRUE(prompt().shown());
    EXPECT_EQ(presented, 1);
    answer(TimeAwayPrompt::Answer::discard);
    EXPECT_FALSE(running());
    const auto stop = serverStop(QStringLiteral("e1"));
    ASSERT_TRUE(stop);
    EXPECT_EQ(*stop, isoText(at(9, 10).addingSeconds(-400).value()));
}

// The old entry ends at 09:00 and the new one starts at 09:30, the time of the answer, so the half
// hour away belongs to neither.
TEST_F(DesktopTimeAwayTest, DiscardAndContinueStartsTheSameDetailsAfterTheStop)
{
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    now = at(9, 30);
    desktop->askAboutTimeAway(at(9, 0), *running());
    answer(TimeAwayPrompt::Answer::discardAndContinue);
    ASSERT_TRUE(running());
    EXPECT_NE(running()->id, QStringLiteral("e1"));
    EXPECT_EQ(running()->description, QStringLiteral("Write docs"));
    EXPECT_EQ(running()->start, at(9, 30));
    const auto stop = serverStop(QStringLiteral("e1"));
    ASSERT_TRUE(stop);
    EXPECT_EQ(*stop, isoText(at(9, 0)));
}

TEST_F(DesktopTimeAwayTest, DiscardAndContinueWhereAProjectIsRequiredOpensTheEditorAndStartsNothing)
{
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
    // Starts from the default settings and changes one rule, which e1, seeded without a project,
    // does not meet.
    QJsonObject rules = QuorvelStandin::StandinWorkspace::defaultSettings();
    rules.insert(QStringLiteral("requireProject"), true);
    server.workspace().setSettings(workspace, rules);
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    now = at(9, 30);
    desktop->askAboutTimeAway(at(9, 0), *running());
    answer(TimeAwayPrompt::Answer::discardAndContinue);
    EXPECT_TRUE(model->isEditing());
    ASSERT_TRUE(running());
    // The old entry is not stopped either: as its details cannot be started again, the answer
    // leaves it running and opens the editor.
    EXPECT_EQ(running()->id, QStringLiteral("e1"));
    EXPECT_EQ(model->tracker()->entries().size(), 1u);
}

TEST_F(DesktopTimeAwayTest, AnAnswerAfterTheRunningEntryChangedIsDropped)
{
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    now = at(9, 30);
    desktop->askAboutTimeAway(at(9, 0), *running());
    const QString second = startTimer(QStringLiteral("Review"));
    // The question was about e1, which is no longer the running entry. The answer must not stop
    // the new one, yet timeAwayAnswered still comes, or this helper would time out.
    answer(TimeAwayPrompt::Answer::discard);
    ASSERT_TRUE(running());
    EXPECT_EQ(running()->id, second);
    EXPECT_FALSE(desktop->asking());
}

} // namespace
