// Tracking reminders on the default schedule (Monday to Friday, 09:00 to
// 17:00, every 30 minutes): when they come, when they do not, and the agent
// reminder that names the project of untracked agent work.
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopHarness.h"

#include "Activity/ActivityRepository.h"

#include "standin/StandinCatalog.h"

namespace {

using namespace DesktopTesting;
using QuorvelPlatform::NotificationAction;
using QuorvelStandin::StandinCatalog;

// A project name from the server that would be markup.
const QString betaName = QStringLiteral("<b>Beta</b> & co");

class DesktopRemindersTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        server.catalog().setProjects(workspace,
                                     QJsonArray{StandinCatalog::project(QStringLiteral("p1"), QStringLiteral("Acme")),
                                                StandinCatalog::project(QStringLiteral("p2"), betaName)});
        settings.setRemindToTrack(true);
        now = at(8, 0); // start-up's tick lies before the reminder hours
    }
    // Clock and idle time are set before the tick, which judges the moment by both. The default of
    // 0 seconds means the user has just touched the machine, so the idle rule cannot hold a
    // reminder back.
    void tickAt(Instant when, double seconds = 0)
    {
        now = when;
        idle->seconds = seconds;
        desktop->tick();
    }
    // Counts reminders ever posted, not those still on screen, so expected numbers only grow
    // within a test even after a shown reminder is withdrawn.
    qsizetype reminders() const { return added(QStringLiteral("reminder")).size(); }
    // Buttons belong to the registered category and not to the posted request, so this reads the
    // category as it is now. An unregistered category gives an empty list, which makes the size
    // checks fail instead of crashing.
    QList<NotificationAction> buttons() const
    {
        const auto* category = center->category(QStringLiteral("reminder"));
        return category ? category->actions : QList<NotificationAction>{};
    }

    // The desktop's own advisor reads the agents' logs in `logs`, web's work
    // going to Acme and api's to Beta; before start().
    void readAgentLogs()
    {
        agentLogs = logs.logs();
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
    }
    // After start(): the checkouts linked and the logs read.
    void linkAndRead()
    {
        splitAdvisor->linkRepository(QuorvelKit::ActivityRepository(logs.web, QStringLiteral("web"),
                                                                     QStringLiteral("https://example.com/acme/web.git"), true),
                                     QStringLiteral("p1"));
        splitAdvisor->linkRepository(QuorvelKit::ActivityRepository(logs.api, AgentLogFolders::apiName,
                                                                     QStringLiteral("https://example.com/acme/api.git"), true),
                                     QStringLiteral("p2"));
        // The day comes from the test clock in the tracker's own time, so `now` must already lie
        // on the day the sessions were written for. SetUp's 08:00 does.
        const QuorvelKit::DayKey today = model->tracker()->time().dayKey(now);
        QuorvelTest::waitFor(splitAdvisor->refresh({today}, model->tracker()));
        ASSERT_TRUE(runUntil([&] { return splitAdvisor->isKept(today); })) << "the logs are not read";
    }

    AgentLogFolders logs;
};

// Each case in the table breaks one condition only. Together they fix the edges: 17:00 itself is
// already outside the hours, and 300 idle seconds count as away while 299 do not.
TEST_F(DesktopRemindersTest, NoReminderOutsideTheHoursOrWhileTheUserIsAway)
{
    start();
    struct Case {
        const char* name;
        Instant when;
        double idle;
    };
    const Case none[] = {
        {"Saturday", at(10, 0, 5), 0},
        {"before nine", at(8, 59), 0},
        {"at five", at(17, 0), 0},
        {"idle five minutes", at(10, 0), 300},
    };
    // The cases share one desktop, so a reminder posted by an earlier case would also fail the
    // later ones.
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        tickAt(c.when, c.idle);
        EXPECT_EQ(reminders(), 0);
    }
    // Nothing was posted before, so no interval is running and the first fitting tick reminds at
    // once.
    tickAt(at(10, 0), 299);
    ASSERT_EQ(reminders(), 1);
    const NotificationRequest posted = added(QStringLiteral("reminder")).last();
    EXPECT_EQ(posted.title, QStringLiteral("Are you tracking your time?"));
    EXPECT_EQ(posted.body, QStringLiteral("Nothing is running. Start a timer to keep your day complete."));
    EXPECT_TRUE(posted.sound);
    EXPECT_EQ(buttons().size(), 1);
    EXPECT_EQ(buttons().value(0).identifier, QStringLiteral("startTimer"));
    EXPECT_EQ(buttons().value(0).title, QStringLiteral("Start Timer"));
    EXPECT_EQ(desktop->lastReminder(), at(10, 0));
    // A plain reminder names no project, so no announced stretch is remembered.
    EXPECT_FALSE(desktop->remindedOf());
}

// At 10:00 the last reminder is an hour old, yet the stop is zero minutes old and holds the next
// one back. Counting from 10:00, 10:29 is one minute short and 10:30 reminds.
TEST_F(DesktopRemindersTest, TheIntervalCountsFromTheLaterOfTheLastReminderAndTheLastStop)
{
    start();
    tickAt(at(9, 0));
    ASSERT_EQ(reminders(), 1);
    now = at(9, 30);
    startTimer();
    // 45 minutes have passed since the 09:00 reminder, so the interval is over and only the
    // running timer explains the silence.
    tickAt(at(9, 45));
    EXPECT_EQ(reminders(), 1) << "a running timer gets no reminder";
    EXPECT_FALSE(center->shown.contains(QStringLiteral("reminder"))) << "the shown one goes when a timer starts";
    ASSERT_TRUE(QuorvelTest::waitFor(model->stopTimer(at(10, 0))));
    tickAt(at(10, 0));
    EXPECT_EQ(desktop->lastStop(), at(10, 0));
    tickAt(at(10, 29));
    EXPECT_EQ(reminders(), 1);
    tickAt(at(10, 30));
    EXPECT_EQ(reminders(), 2);
}

// The agents worked in web (Acme) from 10:00 to 10:18, and in api (Beta)
// from 10:55 to 11:13, with nothing tracked.
TEST_F(DesktopRemindersTest, AgentWorkIsAnnouncedAtOnceAndThenOnTheInterval)
{
    readAgentLogs();
    logs.work(logs.web, at(10, 0), at(10, 18));
    logs.work(logs.api, at(10, 55), at(11, 13));
    start();
    linkAndRead();
    // The log already holds work up to 10:18, but at 10:05 only the part since 10:00 counts. A
    // plain reminder goes out instead and starts the interval at 10:05.
    tickAt(at(10, 5));
    ASSERT_EQ(reminders(), 1);
    EXPECT_FALSE(desktop->remindedOf()) << "five minutes of work are too little";

    // Only 15 minutes after the last reminder: a stretch not yet announced does not wait for the
    // interval.
    tickAt(at(10, 20));
    ASSERT_EQ(reminders(), 2);
    NotificationRequest posted = added(QStringLiteral("reminder")).last();
    EXPECT_EQ(posted.title, QStringLiteral("Agents have been working in Acme since 10:00"));
    EXPECT_EQ(posted.body, QStringLiteral("Start Acme from 10:00?"));
    ASSERT_EQ(buttons().size(), 2);
    EXPECT_EQ(buttons().at(0).identifier, QStringLiteral("startFrom"));
    EXPECT_EQ(buttons().at(0).title, QStringLiteral("Start from 10:00"));
    EXPECT_EQ(buttons().at(1).identifier, QStringLiteral("keep"));
    EXPECT_EQ(buttons().at(1).title, QStringLiteral("Not Now"));
    ASSERT_TRUE(desktop->remindedOf());
    // Project and start together tell one stretch from another: p1 from 10:00 here, p2 from 10:55
    // further down.
    EXPECT_EQ(*desktop->remindedOf(), (Desktop::Reminded{QStringLiteral("p1"), at(10, 0)}));

    // The interval now runs from the announcement at 10:20, so 10:49 is 29 minutes later and 10:50
    // is the full 30.
    tickAt(at(10, 25));
    tickAt(at(10, 49));
    EXPECT_EQ(reminders(), 2) << "the same stretch waits for the interval";
    tickAt(at(10, 50));
    EXPECT_EQ(reminders(), 3);

    // A new stretch comes at once, its project's name as the server has it.
    tickAt(at(11, 15));
    ASSERT_EQ(reminders(), 4);
    posted = added(QStringLiteral("reminder")).last();
    // The name is compared with its tags and ampersand untouched, so neither escaping nor
    // stripping may happen on the way to the notification.
    EXPECT_EQ(posted.title, QStringLiteral("Agents have been working in ") + betaName + QStringLiteral(" since 10:55"));
    EXPECT_EQ(posted.body, QStringLiteral("Start ") + betaName + QStringLiteral(" from 10:55?"));
    EXPECT_EQ(*desktop->remindedOf(), (Desktop::Reminded{QStringLiteral("p2"), at(10, 55)}));
}

// Agent work in a repository linked to no project names no project: a
// plain reminder, on the interval.
TEST_F(DesktopRemindersTest, AStretchThatNamesNoProjectIsNoSubject)
{
    readAgentLogs();
    // linkAndRead() links only web and api, so this third checkout stays without a project. Its 18
    // minutes are as long as the stretch in web that was announced above, which leaves the missing
    // link as the only difference.
    const QString lab = makeCheckout(logs.logs() + QStringLiteral("/../src"), QStringLiteral("lab"));
    logs.work(lab, at(9, 40), at(9, 58));
    start();
    linkAndRead();
    tickAt(at(10, 0));
    ASSERT_EQ(reminders(), 1);
    EXPECT_EQ(added(QStringLiteral("reminder")).last().title, QStringLiteral("Are you tracking your time?"));
    EXPECT_FALSE(desktop->remindedOf());
    tickAt(at(10, 29));
    EXPECT_EQ(reminders(), 1);
    tickAt(at(10, 30));
    ASSERT_EQ(reminders(), 2);
    EXPECT_EQ(added(QStringLiteral("reminder")).last().title, QStringLiteral("Are you tracking your time?"));
    EXPECT_FALSE(desktop->remindedOf());
}

TEST_F(DesktopRemindersTest, NothingWhenRemindersAreOffOrTheUserIsSeenAsPresentWithoutAnIdleSource)
{
    start();
    settings.setRemindToTrack(false);
    tickAt(at(10, 0));
    // Looks at notifications of every kind, not only reminders.
    EXPECT_EQ(center->added.size(), 0);
    settings.setRemindToTrack(true);
    // A session without idle time counts the user as present.
    idle->seconds.reset();
    // Set by hand because tickAt() would write a number back into the idle source. The suppressed
    // tick at 10:00 left no reminder time behind, so one minute later the reminder comes at once.
    now = at(10, 1);
    desktop->tick();
    EXPECT_EQ(reminders(), 1);
}

} // namespace
