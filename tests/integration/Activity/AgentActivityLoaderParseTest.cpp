/*
 * Parses temporary trees of agent logs through the Logs fixture and checks the sessions, events,
 * titles, parents and repositories that come back, and whether the answer is complete. A typical
 * test writes logs, sets some modification times, parses, and often parses again to see what was
 * reused. Reuse shows in opened() and parsedBytes(), which add up over the parses of one loader,
 * so later values are compared with earlier ones. The loader's state is reached through onActor,
 * and two tests give Logs a hook that acts in the middle of a background parse.
 */
#include "AgentLogs/AgentActivityLoader.h"

#include "integration/Activity/LoaderFixture.h"

#include <gtest/gtest.h>

#include <QSemaphore>

using namespace LoaderTest;

namespace {

// This is the time inside the log lines, not of the files. A file keeps the time of the test run
// as its modification time unless setModified changes it, so a log just written counts as recent
// against a since near t0.
const Instant t0 = at("2025-03-01T10:00:00.000Z");

} // namespace

TEST(LogParsing, TheWorkListTakesFilesModifiedAtOrAfterSince)
{
    Logs logs;
    const QString log = logs.claude("p/s.jsonl");
    writeFile(log, lines({claudePrompt("s", "/w", t0)}));
    // The .123 puts the limit inside a second. With since at .124 the file must drop out, which a
    // comparison in whole seconds would miss, as both times fall in 12:00:00.
    const Instant modified = at("2025-03-01T12:00:00.123Z");
    setModified(log, modified);

    struct Case {
        const char* name;
        Instant since;
        size_t sessions;
    };
    for (const Case& c : {Case{"equal", modified, 1}, Case{"a millisecond later", plus(modified, 0.001), 0},
                          Case{"earlier", plus(modified, -60), 1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logs.parse(c.since, {AgentSource::claude}).sessions.size(), c.sessions);
    }
    // A source asked for whose files are not listed contributes nothing.
    EXPECT_TRUE(logs.parse(Instant{}, {AgentSource::copilot}).sessions.empty());
    // An empty source list means no sources, not all of them, although the log would match by
    // time.
    EXPECT_TRUE(logs.parse(Instant{}, {}).sessions.empty());
}

// The group of a log is its project and session folder, so p/s.jsonl and p/s/x/a.jsonl both belong
// to p/s. Only p/s.jsonl keeps a recent modification time here; the other three files are set back
// to January.
TEST(LogParsing, WholeSessionsTakeEveryFileOfARecentGroup)
{
    Logs logs;
    const Instant old = at("2025-01-01T00:00:00.000Z");
    const Instant since = at("2025-03-01T00:00:00.000Z");
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", t0)}));
    writeFile(logs.claude("p/s/x/a.jsonl"), lines({claudePrompt("sub", "/w", t0)}));
    writeFile(logs.claude("p/t/x/b.jsonl"), lines({claudePrompt("other", "/w", t0)}));
    writeFile(logs.claude("top.jsonl"), lines({claudePrompt("top", "/w", t0)}));
    setModified(logs.claude("p/s/x/a.jsonl"), old);
    setModified(logs.claude("p/t/x/b.jsonl"), old);
    setModified(logs.claude("top.jsonl"), old);

    // The last argument decides whether a recent file brings in its group. With false just
    // p/s.jsonl passes, giving 1 session. With true p/s/x/a.jsonl joins it, giving 2, while
    // p/t/x/b.jsonl stays out because nothing in its own group is recent.
    const auto narrow = logs.parse(since, {AgentSource::claude}, false);
    EXPECT_EQ(narrow.sessions.size(), 1u);
    const auto whole = logs.parse(since, {AgentSource::claude}, true);
    ASSERT_EQ(whole.sessions.size(), 2u);
    EXPECT_TRUE(find(whole.sessions, "claude:s"));
    EXPECT_TRUE(find(whole.sessions, "claude:sub")); // same group p/s
    EXPECT_FALSE(find(whole.sessions, "claude:top")); // a group of its own, not recent
}

TEST(LogParsing, ACurrentEntryIsNeitherOpenedNorRead)
{
    Logs logs;
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", t0), claudeReply("s", "/w", plus(t0, 5))}));
    const auto first = logs.parse(Instant{});
    const quint64 opened = logs.opened();
    const quint64 bytes = logs.parsedBytes();
    EXPECT_EQ(opened, 1u);
    EXPECT_GT(bytes, 0u);

    const auto again = logs.parse(Instant{});
    // Equal counters show that the second answer came from the cache. Comparing sessions alone
    // would not tell, since reading the file again gives the same ones.
    EXPECT_EQ(logs.opened(), opened);
    EXPECT_EQ(logs.parsedBytes(), bytes);
    EXPECT_EQ(again.sessions, first.sessions);

    // A new loader on the same ledger restores the state without reading.
    logs.loader = std::make_unique<AgentActivityLoader>(logs.ledgerPath());
    const auto restored = logs.parse(Instant{});
    // The counter belongs to the loader, so it starts from 0 again with the new one. Still being 0
    // after a parse means that the sessions came from the ledger.
    EXPECT_EQ(logs.opened(), 0u);
    EXPECT_EQ(restored.sessions, first.sessions);
}

TEST(LogParsing, AnOldLedgerVersionIsIgnoredForListedLogsButRestoredForStoredOnes)
{
    Logs logs;
    const QString listed = logs.claude("p/s.jsonl");
    const QString gone = logs.claude("p/gone.jsonl");
    writeFile(listed, lines({claudePrompt("s", "/w", t0)}));
    logs.onActor([&](AgentActivityLoader::State& l) {
        AgentLogParser parser(AgentSource::claude);
        parser.consume(claudePrompt("g", "/w", t0));
        // Version 1 stands for the old form. This record has no file on disk, so its stamp gets
        // just a time, t0 turned from microseconds into seconds, to let it pass the since of t0
        // minus a minute.
        ActivityLedger::Record record{1, gone, AgentSource::claude, {}, parser, {}, 0, 0};
        record.stamp.seconds = t0.micros / 1000000;
        EXPECT_TRUE(l.ledger->store(record, true));
        const ActivityFileStamp stamp = *ActivityFileStamp::of(listed);
        // The stamp is the real one and the offset equals the file size, so apart from its version
        // the record looks fully read. Its parser holds session g while the file holds s, so
        // finding claude:s later proves that the file itself was read.
        record = {1, listed, AgentSource::claude, stamp, parser, {static_cast<quint64>(stamp.size), false}, 0, 0};
        EXPECT_TRUE(l.ledger->store(record, true));
        return 0;
    });

    const auto result = logs.parse(plus(t0, -60));
    EXPECT_EQ(logs.opened(), 1u); // the listed log is read despite its record
    EXPECT_TRUE(find(result.sessions, "claude:s"));
    EXPECT_TRUE(find(result.sessions, "claude:g")); // restored for the log gone from disk
    logs.onActor([&](AgentActivityLoader::State& l) {
        const auto written = l.ledger->record(listed, false);
        EXPECT_TRUE(written.has_value()); // rewritten in the current form, within the minute
        return 0;
    });
}

TEST(LogParsing, ASessionInTwoFilesIsJoined)
{
    Logs logs;
    writeFile(logs.claude("p/s.jsonl"),
              lines({claudePrompt("s", "/w", t0, "first title", "main"), claudeReply("s", "/w", plus(t0, 1))}));
    writeFile(logs.claude("p/s/x/a.jsonl"),
              lines({claudePrompt("s", "/w", plus(t0, 2), "second title", "feature")}));
    const auto result = logs.parse(Instant{});
    ASSERT_EQ(result.sessions.size(), 1u);
    const AgentSession& s = result.sessions[0];
    // Two events come from the first file and one from the second. The branches of both are
    // united, and the title is that of the earlier prompt, at t0 rather than two seconds later.
    EXPECT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.branches, (TextSet{"main", "feature"}));
    EXPECT_EQ(s.title, "first title");
}

TEST(LogParsing, AFileThatCannotBeOpenedIsLeftOutAndMarksTheAnswerIncomplete)
{
    Logs logs;
    const QString bad = logs.claude("p/bad.jsonl");
    writeFile(bad, lines({claudePrompt("bad", "/w", t0)}));
    writeFile(logs.claude("p/good.jsonl"), lines({claudePrompt("good", "/w", t0)}));
    logs.onActor([&](AgentActivityLoader::State& l) {
        // The hook stays in the loader's state after this lambda has returned, so it holds its own
        // copy of the path.
        l.failOpen = [bad](const QString& path) { return path == bad; };
        return 0;
    });
    const auto result = logs.parse(Instant{});
    EXPECT_FALSE(result.isComplete);
    EXPECT_TRUE(find(result.sessions, "claude:good"));
    EXPECT_FALSE(find(result.sessions, "claude:bad"));
    logs.onActor([&](AgentActivityLoader::State& l) {
        // A failed file must leave no cache entry, or a later parse could take it for done. With
        // the hook cleared, the next parse tries the file again and the answer becomes complete.
        EXPECT_FALSE(l.cache.contains(bad));
        l.failOpen = {};
        return 0;
    });
    EXPECT_TRUE(logs.parse(Instant{}).isComplete);
}

TEST(LogParsing, AFileThatGrowsDuringItsParseGivesItsSessionsButStoresNothing)
{
    QString path;
    // The hook takes path by reference because the path is known only after the fixture has made
    // its folders. For that reason path is declared before logs, so that it outlives the hook.
    Logs logs([&path](const CancelToken&) {
        QFile f(path);
        if (f.open(QIODevice::Append)) f.write(claudeReply("s", "/w", at("2025-03-01T11:00:00.000Z")) + "\n");
    });
    path = logs.claude("p/s.jsonl");
    writeFile(path, lines({claudePrompt("s", "/w", t0)}));

    // The background form, driven from this thread as the upload scan would.
    const auto plan = logs.onActor([&](AgentActivityLoader::State& l) {
        return l.plan(Instant{}, {AgentSource::claude}, logs.home(), logs.root.path());
    });
    const qint64 generation = logs.onActor([](AgentActivityLoader::State& l) { return l.generation; });
    // Steps is built from the loader here because this code runs outside the actor. The
    // repositories test, which is already on the actor, builds it from the State instead.
    AgentActivityLoader::Steps steps(*logs.loader, {});
    const auto result = AgentActivityLoader::parse(steps, plan, Instant{}, {AgentSource::claude}, logs.home(),
                                                   generation, true);
    ASSERT_EQ(result.sessions.size(), 1u);
    // The reply appended by the hook would make a second event. The size in the plan is the limit,
    // so the late line stays out.
    EXPECT_EQ(result.sessions[0].events.size(), 1u); // read up to the listed size
    logs.onActor([&](AgentActivityLoader::State& l) {
        // The file no longer matches the stamp it was listed with, so keeping the result in the
        // cache or the ledger would tie it to a state of the file that has passed.
        EXPECT_FALSE(l.cache.contains(path));
        EXPECT_FALSE(l.ledger->record(path, true).has_value());
        return 0;
    });
}

TEST(LogParsing, AResetWhileABackgroundFileIsHeldCancelsAndStoresNothing)
{
    // The two semaphores fix the order: entered reports that the hook is running, and release
    // holds it there. They are declared before logs because the hook refers to them.
    QSemaphore entered;
    QSemaphore release;
    Logs logs([&](const CancelToken&) {
        entered.release();
        release.acquire();
    });
    const QString path = logs.claude("p/s.jsonl");
    writeFile(path, lines({claudePrompt("s", "/w", t0)}));

    auto task = logs.loader->sessionsForUpload(Instant{}, {AgentSource::claude}, logs.home(), logs.root.path());
    // Without this wait the reset could come before the parse has begun, and nothing would be held
    // when it happens.
    entered.acquire();
    logs.onActor([](AgentActivityLoader::State& l) {
        l.reset();
        return 0;
    });
    // The hook may go on only after the reset is done; released earlier, the parse could finish
    // and store its result first.
    release.release();
    EXPECT_THROW(QuorvelTest::waitFor(std::move(task)), CancellationError);
    logs.onActor([&](AgentActivityLoader::State& l) {
        EXPECT_EQ(l.cache.count(), 0);
        EXPECT_FALSE(l.ledger->record(path, true).has_value());
        // A reset does not clear this counter, so 0 means that the bytes of the cancelled file
        // were never added.
        EXPECT_EQ(l.parsedBytes, 0u);
        EXPECT_FALSE(l.upload.has_value());
        return 0;
    });
}

TEST(LogParsing, AParentOlderThanSinceIsFetchedFromItsFirstLineOnce)
{
    Logs logs;
    const Instant old = at("2025-02-01T10:00:00.000Z");
    const QString parentLog = logs.codex("2025/02/01/rollout-2025-02-01T10-00-00-p1.jsonl");
    writeFile(parentLog, lines({codexMeta("p1", "/work/parent", old), codexTouch(old)}));
    setModified(parentLog, old);
    writeFile(logs.codex("2025/03/01/rollout-2025-03-01T10-00-00-c1.jsonl"),
              lines({codexMeta("c1", "/work/child", t0, "p1"), codexItem(plus(t0, 1))}));

    const auto first = logs.parse(plus(t0, -60), {AgentSource::codex});
    // The child is on the work list and names p1 as its parent. The parent's log is too old for
    // the list and is opened only for that reason, which makes two.
    EXPECT_EQ(logs.opened(), 2u);
    const AgentSession* parent = find(first.sessions, "codex:p1");
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->cwd, "/work/parent");
    EXPECT_TRUE(first.repositories.contains("/work/parent"));

    const auto second = logs.parse(plus(t0, -60), {AgentSource::codex});
    EXPECT_EQ(logs.opened(), 2u); // from `metadata`
    EXPECT_EQ(second.sessions, first.sessions);
}

TEST(LogParsing, ParentChainsAreFollowedAndAnOversizedFirstLineFindsNoParent)
{
    Logs logs;
    const Instant old = at("2025-02-01T10:00:00.000Z");
    // The id ends the file name, as in rollout-x-p.jsonl, and the old time keeps the log off the
    // work list. Such a session can therefore appear only by being named as a parent.
    const auto oldLog = [&](const QByteArray& id, const QByteArray& body) {
        const QString path = logs.codex("2025/02/01/rollout-x-" + QString::fromLatin1(id) + ".jsonl");
        writeFile(path, body);
        setModified(path, old);
    };
    oldLog("g", lines({codexMeta("g", "/w/g", old)}));
    oldLog("p", lines({codexMeta("p", "/w/p", old, "g")}));
    // A first line beyond 1 MiB: its session is not found.
    oldLog("huge", codexMeta("huge", "/w/" + QByteArray(1048576, 'b'), old) + "\n");
    writeFile(logs.codex("2025/03/01/rollout-x-c.jsonl"), lines({codexMeta("c", "/w/c", t0, "p"), codexItem(t0)}));
    writeFile(logs.codex("2025/03/01/rollout-x-d.jsonl"), lines({codexMeta("d", "/w/d", t0, "huge"), codexItem(t0)}));
    // A loop: e names f, f names e.
    writeFile(logs.codex("2025/03/01/rollout-x-e.jsonl"), lines({codexMeta("e", "/w/e", t0, "f"), codexItem(t0)}));
    // f is fetched as the parent of e and names e in turn. Since e is already there, the search
    // has to end instead of going round.
    oldLog("f", lines({codexMeta("f", "/w/f", old, "e")}));

    const auto result = logs.parse(plus(t0, -60), {AgentSource::codex});
    EXPECT_TRUE(result.isComplete); // an oversized first line is an answer, not a failure
    EXPECT_TRUE(find(result.sessions, "codex:p"));
    EXPECT_TRUE(find(result.sessions, "codex:g"));
    EXPECT_TRUE(find(result.sessions, "codex:f"));
    EXPECT_FALSE(find(result.sessions, "codex:huge"));
    // The child keeps the id of its parent even though no session was found for it.
    EXPECT_EQ(*find(result.sessions, "codex:d")->parentID, "codex:huge");
    EXPECT_EQ(logs.opened(), 3u + 4u); // c, d, e; then f, huge, p, g

    logs.parse(plus(t0, -60), {AgentSource::codex});
    // The count goes from 7 to 8: c, d and e are current in the cache, and p, g and f are kept
    // from the first fetch. Nothing was kept for huge, so it is looked up once more.
    EXPECT_EQ(logs.opened(), 8u); // only the oversized one is read again
}

TEST(LogParsing, TitlesAndEventsOfTheFinishedSessions)
{
    Logs logs;
    writeFile(logs.codex("rollout-a.jsonl"),
              lines({codexMeta("a", "/w", t0), codexPrompt(t0, "Prompt title"), codexTouch(t0)}));
    writeFile(logs.codexIndex(), R"({"id":"a","thread_name":"Index title"})" "\n");
    // The four lines become three events. The repeated prompt at t0 counts once, the reply written
    // last comes first because it is a second earlier, and at the same instant the reply (false)
    // sorts before the prompt (true).
    writeFile(logs.claude("p/s.jsonl"),
              lines({claudePrompt("s", "/w", t0), claudeReply("s", "/w", t0), claudePrompt("s", "/w", t0),
                     claudeReply("s", "/w", plus(t0, -1))}));

    const auto result = logs.parse(Instant{});
    EXPECT_EQ(find(result.sessions, "codex:a")->title, "Index title");
    const AgentSession* s = find(result.sessions, "claude:s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->events, (std::vector<AgentEvent>{{plus(t0, -1), false}, {t0, false}, {t0, true}}));

    const quint64 opened = logs.opened();
    logs.parse(Instant{});
    EXPECT_EQ(logs.opened(), opened); // the index is kept while its stamp holds
    // The new title is shorter than the old one, so the size of the index changes too, and its
    // stamp differs even if both writes get the same time.
    writeFile(logs.codexIndex(), R"({"id":"a","thread_name":"Renamed"})" "\n");
    EXPECT_EQ(find(logs.parse(Instant{}).sessions, "codex:a")->title, "Renamed");
}

TEST(LogParsing, RepositoriesAreResolvedAgainOnlyWhenWhatTheyReadChanged)
{
    Logs logs;
    QTemporaryDir work;
    const QString repo = work.path() + "/repo";
    const QString plain = work.path() + "/plain";
    QDir().mkpath(repo + "/.git");
    QDir().mkpath(plain);
    writeFile(repo + "/.git/config", "[core]\n");
    writeFile(logs.claude("p/a.jsonl"), lines({claudePrompt("a", repo.toUtf8(), t0)}));
    writeFile(logs.claude("p/b.jsonl"), lines({claudePrompt("b", repo.toUtf8(), t0)}));
    writeFile(logs.claude("p/c.jsonl"), lines({claudePrompt("c", plain.toUtf8(), t0)}));

    const auto count = [&] { return logs.onActor([](AgentActivityLoader::State& l) { return l.repositories.count(); }); };
    auto result = logs.parse(Instant{});
    // The count is of folders, not sessions: a and b share repo, and c works in plain.
    EXPECT_EQ(count(), 2); // two sessions in one folder: one resolution
    EXPECT_TRUE(result.repositories.value(repo).isRepository);
    EXPECT_FALSE(result.repositories.value(repo).origin.has_value());
    EXPECT_FALSE(result.repositories.value(plain).isRepository);
    EXPECT_TRUE(result.dependencies.contains(repo + "/.git/config"));

    writeFile(repo + "/.git/config", "[remote \"origin\"]\n\turl = git@github.com:acme/app.git\n");
    result = logs.parse(Instant{});
    EXPECT_EQ(result.repositories.value(repo).origin, "git@github.com:acme/app.git");
    EXPECT_EQ(result.dependencies.value(repo + "/.git/config"), *ActivityFileStamp::of(repo + "/.git/config"));

    // The folder was first found to be no repository. That answer must not last either, so a .git
    // that appears later has to count as a change.
    QDir().mkpath(plain + "/.git");
    writeFile(plain + "/.git/config", "[core]\n");
    result = logs.parse(Instant{});
    EXPECT_TRUE(result.repositories.value(plain).isRepository);

    // The same folder under another home folder is resolved apart.
    logs.onActor([&](AgentActivityLoader::State& l) {
        const auto plan = l.plan(Instant{}, allSources, "/elsewhere", logs.root.path());
        AgentActivityLoader::Steps steps(l);
        AgentActivityLoader::parse(steps, plan, Instant{}, allSources, "/elsewhere", l.generation, false);
        // The key is the home folder, a bar and the working folder. Both entries stand side by
        // side, so an answer found for one home is not given for the other.
        EXPECT_TRUE(l.repositories.contains("/elsewhere|" + repo));
        EXPECT_TRUE(l.repositories.contains(logs.home() + "|" + repo));
        return 0;
    });
}
