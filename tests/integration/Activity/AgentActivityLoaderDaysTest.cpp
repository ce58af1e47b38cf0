/*
 * Asks a loader for days over log files written to a temporary home, then checks both the answer
 * and the work it cost. That cost is read from the count of opened logs, the parsed bytes, the
 * recorded interval marks and the loader's own state, which is looked at through `onActor`. Two
 * caches take part: `completed` holds whole answers by request, and `cache` holds the parsed state
 * of single logs. Order matters within a test, because the counters keep running from one request
 * to the next.
 */
#include "AgentLogs/AgentActivityLoader.h"
#include "Support/Performance.h"

#include "integration/Activity/LoaderFixture.h"

#include <gtest/gtest.h>

using namespace LoaderTest;

namespace {

const DayKey d1{2025, 3, 1};
const DayKey d2{2025, 3, 2};
const DayKey d3{2025, 3, 3};

// Records the interval marks while it lives.
class Marks {
public:
    // The category's debug level must be on while marks are recorded, and `setEnabled` is not
    // const, hence the cast. Single events are dropped, so the list holds only begin and end
    // pairs. The mutex is there because intervals are reported from the loader's thread while the
    // test reads the list from its own.
    Marks()
    {
        const_cast<QLoggingCategory&>(Performance::category()).setEnabled(QtDebugMsg, true);
        Performance::setRecorder([this](const Performance::Mark& mark) {
            if (mark.kind == Performance::Mark::Kind::event) return;
            std::lock_guard lock(m_mutex);
            m_marks.push_back(QString::fromLatin1(mark.kind == Performance::Mark::Kind::begin ? "begin " : "end ")
                              + QString::fromLatin1(mark.name));
        });
    }
    // The recorder captured `this`, so it is removed here, before the mutex and the list it writes
    // to are destroyed.
    ~Marks()
    {
        Performance::setRecorder({});
        const_cast<QLoggingCategory&>(Performance::category()).setEnabled(QtDebugMsg, false);
    }
    // Returns a copy taken under the lock, so a caller can walk it while further marks arrive.
    std::vector<QString> all()
    {
        std::lock_guard lock(m_mutex);
        return m_marks;
    }
    // Compares the whole text, prefix included: "begin Activity parse" does not count the matching
    // end.
    size_t count(const QString& mark)
    {
        const std::vector<QString> marks = all();
        return static_cast<size_t>(std::count(marks.begin(), marks.end(), mark));
    }

private:
    std::mutex m_mutex;
    std::vector<QString> m_marks;
};

qsizetype completedCount(Logs& logs)
{
    return logs.onActor([](AgentActivityLoader::State& l) { return l.completed.count(); });
}

} // namespace

// No days is a plain empty answer that leaves the kept one alone, with the generation still 0. No
// sources is a reset: the generation goes to 1, both caches are emptied and no ledger folder
// remains.
TEST(ActivityDays, EmptySourcesResetAndEmptyDaysTouchNothing)
{
    Logs logs;
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", at("2025-03-01T10:00:00.000Z"))}));
    ASSERT_EQ(logs.days({d1}).size(), 1u);
    EXPECT_EQ(completedCount(logs), 1);

    EXPECT_TRUE(logs.days({}).empty());
    logs.onActor([](AgentActivityLoader::State& l) {
        EXPECT_EQ(l.generation, 0);
        EXPECT_EQ(l.completed.count(), 1);
        return 0;
    });

    EXPECT_TRUE(logs.days({d1}, {}).empty());
    logs.onActor([&](AgentActivityLoader::State& l) {
        EXPECT_EQ(l.generation, 1);
        EXPECT_EQ(l.completed.count(), 0);
        EXPECT_EQ(l.cache.count(), 0);
        return 0;
    });
    EXPECT_FALSE(QDir(logs.ledgerPath()).exists());
}

// The modification limit comes from the earliest day asked for, not the first in the list: here
// d1, less 900 seconds. A log modified exactly then is opened; one a millisecond older is not,
// which makes one open in all.
TEST(ActivityDays, DaysKeepTheirOrderAndSinceFollowsTheEarliest)
{
    Logs logs;
    const Instant start1 = at("2025-03-01T00:00:00.000Z");
    const QString inside = logs.claude("p/in.jsonl");
    const QString before = logs.claude("p/before.jsonl");
    writeFile(inside, lines({claudePrompt("in", "/w", plus(start1, 3600))}));
    writeFile(before, lines({claudePrompt("before", "/w", plus(start1, -1000))}));
    // Set after the writes, since writing a file renews its modification time.
    setModified(inside, plus(start1, -900)); // exactly `since`
    setModified(before, plus(start1, -900.001));

    const auto answer = logs.days({d3, d1, d2});
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_EQ(answer[0].day, d3);
    EXPECT_EQ(answer[1].day, d1);
    EXPECT_EQ(answer[2].day, d2);
    EXPECT_EQ(logs.opened(), 1u);
    EXPECT_TRUE(answer[1].hasActivity());
    EXPECT_FALSE(answer[0].hasActivity());

    logs.days({d1, d2, d3});
    EXPECT_EQ(completedCount(logs), 2); // another order, another answer
}

TEST(ActivityDays, RepeatsComeFromTheCacheUntilSomethingTheyReadChanged)
{
    Logs logs;
    QTemporaryDir work;
    const QString folder = work.path() + "/w";
    QDir().mkpath(folder + "/.git");
    writeFile(folder + "/.git/config", "[core]\n");
    const QString log = logs.claude("p/s.jsonl");
    const Instant t = at("2025-03-01T10:00:00.000Z");
    const QString plain = work.path() + "/plain";
    QDir().mkpath(plain);
    writeFile(log, lines({claudePrompt("s", folder.toUtf8(), t)}));
    // This folder has no `.git` yet. The answer therefore also depends on a path that was missing,
    // and creating it later must count as a change.
    writeFile(logs.claude("p/plain.jsonl"), lines({claudePrompt("plain", plain.toUtf8(), t)}));

    Marks marks;
    // An answer from the cache begins no parse, so this counts the requests that were really
    // worked out.
    const auto parses = [&] { return marks.count("begin Activity parse"); };
    const auto first = logs.days({d1});
    const quint64 opened = logs.opened();
    const quint64 bytes = logs.parsedBytes();
    EXPECT_EQ(logs.days({d1}), first);
    EXPECT_EQ(parses(), 1u);
    EXPECT_EQ(logs.opened(), opened);
    EXPECT_EQ(logs.parsedBytes(), bytes);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes{
        {"a grown log", [&] { writeFile(log, lines({claudeReply("s", folder.toUtf8(), plus(t, 60))}), QIODevice::Append); }},
        {"a touched dependency", [&] { writeFile(folder + "/.git/config", "[core]\n\tbare = false\n"); }},
        {"an appeared missing path", [&] { QDir().mkpath(plain + "/.git"); }},
    };
    // One parse has run so far. Each change must add exactly one, giving 2, 3 and 4, and the
    // repeat after it none.
    size_t expected = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        logs.days({d1});
        EXPECT_EQ(parses(), ++expected);
        logs.days({d1});
        EXPECT_EQ(parses(), expected);
    }

    // The answer for d1 is in the cache by now, yet a token cancelled beforehand still makes the
    // request throw.
    CancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(logs.days({d1}, allSources, cancelled), CancellationError);
}

TEST(ActivityDays, EachDayTakesTheSessionsAroundIt)
{
    Logs logs;
    const Instant start1 = at("2025-03-01T00:00:00.000Z");
    // Across midnight: 23:50 the day before and 00:05 of D.
    writeFile(logs.claude("p/across.jsonl"), lines({claudePrompt("across", "/w", plus(start1, -600)),
                                                    claudePrompt("across", "/w", plus(start1, 300))}));
    // Only 23:45–00:00 the day before: its attention reaches into D.
    writeFile(logs.claude("p/late.jsonl"), lines({claudePrompt("late", "/late", plus(start1, -120))}));
    // A sub-agent in D whose parent worked days before.
    const Instant old = at("2025-02-20T10:00:00.000Z");
    // Only the times inside this log are old. The file itself was just written, so its
    // modification time does not rule it out.
    writeFile(logs.codex("rollout-parent.jsonl"), lines({codexMeta("parent", "/parent-folder", old), codexTouch(old)}));
    writeFile(logs.codex("rollout-child.jsonl"),
              lines({codexMeta("child", "/child-folder", plus(start1, 7200), "parent"),
                     codexItem(plus(start1, 7200)), codexItem(plus(start1, 7260))}));

    const auto answer = logs.days({d1});
    ASSERT_EQ(answer.size(), 1u);
    const ActivityDay& day = answer[0];

    const AgentSession* across = find(day.sessions, "claude:across");
    ASSERT_TRUE(across);
    // The prompt at 23:50 belongs to the day before, so only the one at 00:05 is left.
    EXPECT_EQ(across->events, (std::vector<AgentEvent>{{plus(start1, 300), true}}));

    const AgentSession* late = find(day.sessions, "claude:late");
    ASSERT_TRUE(late);
    // Its prompt was at 23:58, so the session is listed in D without an event of its own.
    EXPECT_TRUE(late->events.empty());

    // Without this flag the test would pass if the child had no run at all. The run is filed under
    // the parent's folder, not the child's.
    bool childRun = false;
    for (const AgentRun& run : day.runs) {
        if (run.sessionID != "codex:child") continue;
        childRun = true;
        EXPECT_EQ(run.repository.key, "/parent-folder");
    }
    EXPECT_TRUE(childRun);
}

TEST(ActivityDays, TheCacheKeepsEightAnswersWithinItsCost)
{
    Logs logs;
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", at("2025-03-01T10:00:00.000Z"))}));
    // Nine requests of one day each, one more than is kept: the answer for 1 March, the oldest,
    // has to go.
    for (qint64 i = 1; i <= 9; ++i) logs.days({DayKey{2025, 3, i}});
    logs.onActor([](AgentActivityLoader::State& l) {
        EXPECT_EQ(l.completed.count(), 8);
        for (const auto& request : l.completed.keys()) EXPECT_NE(request.days.front(), (DayKey{2025, 3, 1}));
        return 0;
    });

    // A home path long enough to make the answer cost more than the limit.
    const QString home = "/" + QString(8400000, u'h');
    const auto answer = QuorvelTest::waitFor(
        logs.loader->days({d1}, utc(), allSources, {}, home, logs.root.path()));
    // The costly answer is still handed back, and the cache is not emptied to make room for it.
    EXPECT_EQ(answer.size(), 1u);
    EXPECT_EQ(completedCount(logs), 8);
}

// Requests that walk more logs than the parse cache holds (other days, the
// upload) keep the states they met first, so each reads again only the logs
// that did not fit, and the cache stays within its bound.
TEST(ActivityDays, WalksOverMoreLogsThanTheCacheHoldsReadOnlyWhatDidNotFit)
{
    const auto write = [](Logs& into) {
        for (int i = 0; i < 6; ++i) {
            const QByteArray id = "s" + QByteArray::number(i);
            writeFile(into.claude(QStringLiteral("p/%1.jsonl").arg(i)),
                      lines({claudePrompt(id, "/w", plus(at("2025-03-01T10:00:00.000Z"), 3600.0 * i))}));
        }
    };
    Logs logs;
    logs.loader = std::make_unique<AgentActivityLoader>(std::nullopt); // no ledger to fall back on
    // Done after the loader is replaced, as the state belongs to it, and before the first request
    // fills the cache. The byte limit stays; only the count drops to four.
    logs.onActor([](AgentActivityLoader::State& l) {
        l.cache = ActivityCache<QString, AgentActivityLoader::Cached>(l.cache.byteLimit(), 4);
        return 0;
    });
    write(logs);
    // Six logs are opened and four stay cached, so each later walk opens two: 8, 10, 12. Were the
    // oldest state dropped for each new one, a walk in the same order would find none of its logs
    // and open all six again.
    const auto first = logs.days({d1});
    EXPECT_EQ(logs.opened(), 6u);
    logs.days({d2});
    EXPECT_EQ(logs.opened(), 8u);
    EXPECT_EQ(logs.upload(at("2025-03-01T00:00:00.000Z")).size(), 6u);
    EXPECT_EQ(logs.opened(), 10u);
    // A list of days not asked for before, so no kept answer can serve it.
    logs.days({d1, d3});
    EXPECT_EQ(logs.opened(), 12u);
    logs.onActor([](AgentActivityLoader::State& l) {
        EXPECT_EQ(l.cache.count(), 4);
        return 0;
    });

    // The same answer as a loader whose cache holds every log.
    Logs whole;
    write(whole);
    EXPECT_EQ(whole.days({d1}), first);
}

TEST(ActivityDays, AnAnswerMissingAnUnreadableLogIsNotKept)
{
    Logs logs;
    const QString log = logs.claude("p/s.jsonl");
    writeFile(log, lines({claudePrompt("s", "/w", at("2025-03-01T10:00:00.000Z"))}));
    writeFile(logs.claude("p/t.jsonl"), lines({claudePrompt("t", "/w", at("2025-03-01T11:00:00.000Z"))}));
    logs.onActor([&](AgentActivityLoader::State& l) {
        // The path is captured by value because the hook stays in the loader's state after this
        // lambda has returned.
        l.failOpen = [log](const QString& path) { return path == log; };
        return 0;
    });
    const auto partial = logs.days({d1});
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_TRUE(partial[0].hasActivity());
    EXPECT_EQ(completedCount(logs), 0);
    const quint64 opened = logs.opened();
    logs.days({d1});
    // One open more, not two: the answer is worked out afresh, but not by opening both logs again.
    EXPECT_EQ(logs.opened(), opened + 1); // read again

    logs.onActor([](AgentActivityLoader::State& l) {
        l.failOpen = {};
        return 0;
    });
    const auto full = logs.days({d1});
    EXPECT_EQ(completedCount(logs), 1);
    // The log that failed now adds its session, so the full answer differs from the partial one.
    EXPECT_NE(full, partial);
    const quint64 after = logs.opened();
    EXPECT_EQ(logs.days({d1}), full);
    EXPECT_EQ(logs.opened(), after);
}

TEST(ActivityDays, TheWaitIntervalEndsWhenTheActorTakesTheRequest)
{
    Logs logs;
    Marks marks;
    logs.days({d1});
    // The wait ends before the load begins, and the parse lies inside the load. This is a first
    // request, so it parses even though there are no logs.
    EXPECT_EQ(marks.all(), (std::vector<QString>{"begin Activity wait", "end Activity wait", "begin Activity load",
                                         "begin Activity parse", "end Activity parse", "end Activity load"}));
}
