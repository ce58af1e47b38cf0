// Pomodoro intervals from the user's server-side preferences: each completed
// focus interval announced once, the auto-stop at the interval's end, the
// break and its end, and lengths that make no sense.
#include "integration/Services/Desktop/DesktopHarness.h"

#include <QSignalSpy>

namespace {

using namespace DesktopTesting;

class DesktopPomodoroTest : public DesktopHarness {
protected:
    // Writes the preferences on the server only. Call it before start(), or reload the user
    // afterwards, since a running app keeps working with the values it loaded.
    void pomodoro(int minutes, int breakMinutes, bool autoStop, bool enabled = true)
    {
        setPreferences({{QStringLiteral("pomodoroEnabled"), enabled},
                        {QStringLiteral("pomodoroMinutes"), minutes},
                        {QStringLiteral("pomodoroBreakMinutes"), breakMinutes},
                        {QStringLiteral("pomodoroAutoStop"), autoStop}});
    }
    // There is no pause after the tick: what the tests check right after it has to be in place
    // when tick() returns.
    void tickAt(Instant when)
    {
        now = when;
        desktop->tick();
    }
    QList<NotificationRequest> focusDone() const { return added(QStringLiteral("focusDone")); }
    QList<NotificationRequest> breakOver() const { return added(QStringLiteral("breakOver")); }
};

TEST_F(DesktopPomodoroTest, EachIntervalIsAnnouncedOnceEvenAcrossARestart)
{
    pomodoro(25, 5, false);
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(9, 0), std::nullopt);
    now = at(9, 24);
    start();
    // 24 minutes do not fill an interval of 25.
    EXPECT_TRUE(focusDone().isEmpty());
    tickAt(at(9, 25));
    ASSERT_EQ(focusDone().size(), 1);
    EXPECT_EQ(focusDone().last().title, QStringLiteral("Time for a break"));
    EXPECT_EQ(focusDone().last().body, QStringLiteral("25 minutes of focus done. Take 5 minutes off."));
    EXPECT_EQ(focusDone().last().categoryIdentifier, QStringLiteral("focusDone"));
    EXPECT_TRUE(focusDone().last().sound);
    EXPECT_EQ(sound->played, QStringList{QStringLiteral("Glass")});
    // The entry's id and the number of completed intervals are stored together. At 09:25 that
    // number is 25 / 25 = 1.
    EXPECT_EQ(defaults->value(QStringLiteral("pomodoroLast")).toString(), QStringLiteral("e1:1"));
    EXPECT_FALSE(desktop->breakEnds()) << "no break without auto-stop";
    // After 26 minutes the number is still 1 and matches the stored value, so nothing is announced
    // again.
    tickAt(at(9, 26));
    EXPECT_EQ(focusDone().size(), 1);

    // The app starts again at 09:30.
    desktop.reset();
    now = at(9, 30);
    makeDesktop(true);
    // At least one tick must have run, or the empty list below would say nothing. 30 minutes still
    // make one interval, which the stored value marks as announced.
    ASSERT_TRUE(runUntil([&] { return desktop->ticks() >= 1; }));
    EXPECT_TRUE(focusDone().isEmpty());
    // 50 / 25 = 2 is a new number. The list was empty after the restart, so one request is the
    // whole count.
    tickAt(at(9, 50));
    ASSERT_EQ(focusDone().size(), 1);
    EXPECT_EQ(defaults->value(QStringLiteral("pomodoroLast")).toString(), QStringLiteral("e1:2"));
}

TEST_F(DesktopPomodoroTest, AutoStopEndsTheEntryAtTheIntervalAndRunsABreak)
{
    pomodoro(25, 5, true);
    // Reminders are on, so their absence at 10:03 is due to the break and not to the setting.
    settings.setRemindToTrack(true);
    seed(QStringLiteral("e1"), QString(), minuteAt(9, 0), std::nullopt);
    now = at(9, 20);
    start();
    QSignalSpy breaks(desktop.get(), &Desktop::breakEndsChanged);

    // The app did not run from 09:20 to 10:00: only the second interval.
    tickAt(at(10, 0));
    ASSERT_EQ(focusDone().size(), 1);
    EXPECT_EQ(focusDone().last().body,
              QStringLiteral("25 minutes of focus done. The timer stopped; take 5 minutes off."));
    // 60 minutes hold two full intervals. The first, which ended at 09:25, is passed over and only
    // the latest is announced.
    EXPECT_EQ(defaults->value(QStringLiteral("pomodoroLast")).toString(), QStringLiteral("e1:2"));
    // The break counts from the moment it is noticed: 10:00 plus 5 minutes, not 09:50 plus 5,
    // which would already be over.
    EXPECT_EQ(desktop->breakEnds(), at(10, 5));
    EXPECT_EQ(breaks.count(), 1);
    ASSERT_TRUE(desktop->pausedEntry());
    EXPECT_EQ(desktop->pausedEntry()->id, QStringLiteral("e1"));
    const auto stop = serverStop(QStringLiteral("e1"));
    ASSERT_TRUE(stop);
    // The entry ends with the second interval at 09:50, so the ten minutes until the app noticed
    // are not counted as work.
    EXPECT_EQ(*stop, isoText(at(9, 50)));

    // No reminder during the break, though nothing runs.
    tickAt(at(10, 3));
    EXPECT_TRUE(added(QStringLiteral("reminder")).isEmpty());
    EXPECT_TRUE(breakOver().isEmpty());

    tickAt(at(10, 5));
    EXPECT_FALSE(desktop->breakEnds());
    ASSERT_EQ(breakOver().size(), 1);
    EXPECT_EQ(breakOver().last().title, QStringLiteral("Break's over"));
    EXPECT_EQ(breakOver().last().body, QStringLiteral("Ready to continue “No description”?"));
    EXPECT_EQ(breakOver().last().categoryIdentifier, QStringLiteral("breakOver"));
    EXPECT_TRUE(desktop->pausedEntry()) << "kept for the Continue button";
}

TEST_F(DesktopPomodoroTest, StartingATimerDuringABreakEndsItAndRemovesTheReminder)
{
    pomodoro(25, 5, true);
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(9, 0), std::nullopt);
    now = at(9, 20);
    start();
    // The break starts here and would end at 09:30.
    tickAt(at(9, 25));
    ASSERT_TRUE(desktop->breakEnds());
    // The stop has to reach the store before a new timer is started.
    ASSERT_TRUE(runUntil([&] { return !running(); }));
    // Posted by hand, as the break itself holds reminders back. The test needs one on show to see
    // it removed.
    desktop->notifier().post(Quorvel::Notifier::Kind::reminder, QStringLiteral("Are you tracking your time?"),
                             QString(), true);
    ASSERT_TRUE(center->shown.contains(QStringLiteral("reminder")));

    now = at(9, 27);
    startTimer(QStringLiteral("Write docs"));
    // The tick is what notices the new timer; it then drops the break, the paused entry and the
    // reminder together.
    tickAt(at(9, 27));
    EXPECT_FALSE(desktop->breakEnds());
    EXPECT_FALSE(desktop->pausedEntry());
    EXPECT_FALSE(center->shown.contains(QStringLiteral("reminder")));
    // One minute past the planned end at 09:30: the cancelled break must not announce itself late.
    tickAt(at(9, 31));
    EXPECT_TRUE(breakOver().isEmpty());
}

TEST_F(DesktopPomodoroTest, TurningPomodoroOffEndsTheBreakSilently)
{
    pomodoro(25, 5, true);
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(9, 0), std::nullopt);
    now = at(9, 20);
    start();
    tickAt(at(9, 25));
    ASSERT_TRUE(desktop->breakEnds());
    pomodoro(25, 5, true, false);
    // The app still holds the old preferences, so without the reload the next tick would carry on
    // with the break.
    QuorvelTest::waitFor(model->reloadMe());
    tickAt(at(9, 26));
    EXPECT_FALSE(desktop->breakEnds());
    // Well past 09:30, when the break would have ended.
    tickAt(at(9, 40));
    EXPECT_TRUE(breakOver().isEmpty());
}

TEST_F(DesktopPomodoroTest, LengthsThatMakeNoSenseAnnounceNothingOrBreakForNothing)
{
    struct Case {
        const char* name;
        int minutes;
        int breakMinutes;
        qsizetype announced;
        QString body;
        std::optional<Instant> breakEnds;
    };
    // A focus length of zero or less never completes an interval. A negative break counts as 0
    // minutes and ends at the very moment it starts, 09:25. The huge break is multiplied as a
    // double, because 2147483647 * 60 does not fit a 32-bit int.
    const Case cases[] = {
        {"no focus length", 0, 5, 0, {}, std::nullopt},
        {"a negative focus length", -25, 5, 0, {}, std::nullopt},
        {"no focus length and a negative break", 0, -5, 0, {}, std::nullopt},
        {"a negative break", 25, -5, 1,
         QStringLiteral("25 minutes of focus done. The timer stopped; take 0 minutes off."), at(9, 25)},
        {"a huge break", 25, 2147483647, 1,
         QStringLiteral("25 minutes of focus done. The timer stopped; take 2147483647 minutes off."),
         at(9, 25).addingSeconds(2147483647.0 * 60)},
    };
    // Each case gets an entry id of its own, so a stored interval of one case cannot pass for one
    // of the next.
    int entry = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pomodoro(c.minutes, c.breakMinutes, true);
        const QString id = QStringLiteral("c%1").arg(++entry);
        seed(id, QString(), minuteAt(9, 0), std::nullopt);
        now = at(9, 0);
        start();
        // The store may still show the last case's entry until the server's answer lands.
        ASSERT_TRUE(runUntil([&] { return running() && running()->id == id; }));
        tickAt(at(9, 25));
        EXPECT_EQ(focusDone().size(), c.announced);
        if (c.announced) { EXPECT_EQ(focusDone().last().body, c.body); }
        // This also covers the cases without an announcement, where no break may have started.
        EXPECT_EQ(desktop->breakEnds(), c.breakEnds);
        // An announced interval stopped the entry where it ended.
        if (c.announced) { EXPECT_EQ(serverStop(id), isoText(at(9, 25))); }
        // The desktop works on the model, so it goes first. The next case then builds both again
        // and loads its own preferences.
        desktop.reset();
        model.reset();
        // The next case starts from a server without a running entry.
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (!e.contains(QStringLiteral("stop"))) {
                // Cases that announce nothing leave their entry running, so it is stopped directly
                // on the server. Otherwise two entries would run at once in the next case.
                QJsonObject stopped = e;
                stopped.insert(QStringLiteral("stop"), isoText(at(9, 1)));
                server.timeEntries().put(workspace, stopped);
            }
    }
}

} // namespace
