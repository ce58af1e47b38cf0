/*
 * Exercises the steps beneath a whole parse one at a time. plan() lists logs, title indexes and
 * stored records and trims the caches, parseFile() reads one listed log, going on from an earlier
 * result if it can, and restoreFromLedger() rebuilds a result from a stored record. The loader's
 * state is touched inside run(), and the tests wait for the returned future because the lambdas
 * refer to their locals. The files are real ones in temporary folders, since resuming and refusing
 * depend on what a path is at that moment.
 */
#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/ListedFile.h"
#include "Support/Fnv1a.h"

#include "support/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using QuorvelAPI::Instant;
using namespace QuorvelKit;

namespace {

// WriteOnly empties an existing file but keeps it the same file, which the resume tests rely on;
// Append adds to its end. The file is closed on return, so a stamp taken next sees the full size.
// A failed ASSERT leaves just this helper, not the test that called it.
void writeLog(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(mode));
    f.write(bytes);
}

// A copy of the committed agent log fixtures in a temporary folder.
void copyFixtures(const QString& to)
{
    const QString from = QuorvelTest::fixturesDir() + "/agentlogs";
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The part cut off ends before the slash, so agentlogs/codex/x becomes /codex/x and can be
        // joined to the target folder as it is.
        const QString target = to + path.mid(from.size());
        // QFile::copy makes no folders and does not replace an existing file, so the folder has to
        // be there first and the target must be new.
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(path, target));
    }
}

// Both lines belong to session s1 and lie five minutes apart, so parsing both gives one session
// with two events. They differ in time and text, which lets a test change the first bytes of a log
// by swapping them.
const QByteArray line1 =
    R"({"type":"user","sessionId":"s1","cwd":"/w","timestamp":"2025-03-01T10:00:00Z","message":{"role":"user","content":"hi"}})";
const QByteArray line2 =
    R"({"type":"user","sessionId":"s1","cwd":"/w","timestamp":"2025-03-01T10:05:00Z","message":{"role":"user","content":"more"}})";

size_t eventCount(const AgentActivityLoader::Cached& c)
{
    size_t n = 0;
    for (const AgentSession& s : c.sessions) n += s.events.size();
    return n;
}

// Logs and ledger live in separate folders, so nothing the ledger writes can be listed as a log.
// The ledger path is a subfolder that is not created here, so a test can see whether it exists.
struct Fixture {
    QTemporaryDir root;
    QTemporaryDir ledgerDir;
    QString ledgerPath() const { return ledgerDir.path() + "/ledger"; }
};

} // namespace

TEST(AgentActivityLoader, ResetCountsGenerationsAndDeletesTheLedger)
{
    Fixture fx;
    AgentActivityLoader loader(fx.ledgerPath());
    // The folder is made by hand so that its absence after the reset proves a deletion.
    ASSERT_TRUE(QDir().mkpath(fx.ledgerPath()));
    loader.run([](AgentActivityLoader::State& l) {
        // The counter and the cache are given contents first, as values that were zero all along
        // would say nothing about the reset.
        l.parsedBytes = 42;
        l.storeCached(AgentActivityLoader::Cached{}, "/x");
        l.reset();
    }).waitForFinished();
    EXPECT_EQ(loader.run([](AgentActivityLoader::State& l) { return l.generation; }).result(), 1);
    EXPECT_FALSE(QDir(fx.ledgerPath()).exists());
    // This reset finds no ledger folder and an empty cache. It must still work and still raise the
    // generation, from 1 to 2.
    loader.run([](AgentActivityLoader::State& l) { l.reset(); }).waitForFinished();
    loader.run([](AgentActivityLoader::State& l) {
        EXPECT_EQ(l.generation, 2);
        // The byte counter survives both resets at 42, while the count, size and clock of the
        // cache go back to zero.
        EXPECT_EQ(l.parsedBytes, 42u);
        EXPECT_EQ(l.cache.count(), 0);
        EXPECT_EQ(l.cache.bytes(), 0);
        EXPECT_EQ(l.cache.clock(), 0u);
    }).waitForFinished();

    // Without a path there is no ledger at all, and a restore then answers with nothing even when
    // old versions are allowed.
    AgentActivityLoader bare(std::nullopt);
    bare.run([](AgentActivityLoader::State& l) {
        EXPECT_FALSE(l.ledger.has_value());
        EXPECT_FALSE(l.restoreFromLedger("/x", true).has_value());
    }).waitForFinished();
}

TEST(AgentActivityLoader, CancellingTheWaiterReachesTheBody)
{
    CancelToken cancel;
    QFuture<int> future = AgentActivityLoader::runInBackground(
        [](const CancelToken& token) -> int {
            while (!token.isCancelled()) QThread::msleep(1);
            // The loop ends only once the token is cancelled, so check() throws here and the
            // return is not reached.
            token.check();
            return 1;
        },
        cancel);
    cancel.cancel();
    // result() waits for the body and throws its exception again in this thread. If cancelling did
    // not reach the token in the body, the loop would run on and the test would hang here.
    EXPECT_THROW(future.result(), CancellationError);
}

TEST(AgentActivityLoader, PlanListsFilesIndexesAndStoredLogs)
{
    Fixture fx;
    copyFixtures(fx.root.path());
    const QString root = fx.root.path();
    writeLog(root + "/copilot/session-state/events.jsonl", line1); // directly in the logs folder: refused
    writeLog(root + "/claude/projects/a/b/deep.jsonl", line1);     // two levels down: kept
    AgentActivityLoader loader(fx.ledgerPath());

    loader.run([&](AgentActivityLoader::State& l) {
        const auto codex = l.plan(Instant{}, {AgentSource::codex}, "/home/none", root);
        EXPECT_EQ(codex.folders.size(), 3u);
        EXPECT_EQ(codex.files.size(), 1u);
        EXPECT_EQ(codex.files.at(AgentSource::codex).size(), 2u);
        ASSERT_EQ(codex.indexes.size(), 1u);
        EXPECT_TRUE(codex.indexes[0].stamp.has_value());

        const auto all = l.plan(Instant{}, {AgentSource::claude, AgentSource::codex, AgentSource::copilot},
                                "/home/none", root);
        std::vector<QString> claude;
        for (const auto& f : all.files.at(AgentSource::claude)) claude.push_back(f.path);
        EXPECT_NE(std::find(claude.begin(), claude.end(), root + "/claude/projects/a/b/deep.jsonl"), claude.end());
        for (const auto& f : all.files.at(AgentSource::copilot)) {
            EXPECT_NE(f.path, root + "/copilot/session-state/events.jsonl");
        }
        // Just the log from the fixtures is left. The one written directly into session-state
        // would have made it two.
        EXPECT_EQ(all.files.at(AgentSource::copilot).size(), 1u);
    }).waitForFinished();

    QFile::remove(root + "/codex/session_index.jsonl");
    // An index that is gone keeps its place in the plan but has no stamp, so the list still has
    // one entry.
    loader.run([&](AgentActivityLoader::State& l) {
        const auto plan = l.plan(Instant{}, {AgentSource::codex}, "/home/none", root);
        ASSERT_EQ(plan.indexes.size(), 1u);
        EXPECT_FALSE(plan.indexes[0].stamp.has_value());
    }).waitForFinished();
}

TEST(AgentActivityLoader, PlanStoredLogsAndCacheTrimming)
{
    Fixture fx;
    const QString root = fx.root.path();
    const QString codexLog = root + "/codex/sessions/rollout-gone.jsonl";
    // The record is stored as a claude log although its path lies in the codex folder.
    const QString misfiled = root + "/codex/sessions/rollout-claude.jsonl";
    const QString claudeLog = root + "/claude/projects/p/s.jsonl";
    writeLog(claudeLog, line1 + "\n");
    AgentActivityLoader loader(fx.ledgerPath());
    const Instant since = *Instant::fromSeconds(1000);

    loader.run([&](AgentActivityLoader::State& l) {
        const auto store = [&](const QString& path, AgentSource source, double modified) {
            ActivityLedger::Record record;
            record.path = path;
            record.source = source;
            record.parser = AgentLogParser(source);
            record.stamp.seconds = qint64(modified);
            ASSERT_TRUE(l.ledger->store(record, true));
        };
        store(codexLog, AgentSource::codex, 1000);
        store(misfiled, AgentSource::claude, 2000);

        auto plan = l.plan(since, {AgentSource::claude, AgentSource::codex}, "/h", root);
        // The record at second 1000 equals since and is taken, and with 1001 it drops out. The
        // misfiled one is recent enough at 2000 but is refused because its source does not fit its
        // folder.
        EXPECT_EQ(plan.stored, (std::vector<std::pair<QString, AgentSource>>{{codexLog, AgentSource::codex}}));
        plan = l.plan(*Instant::fromSeconds(1001), {AgentSource::claude, AgentSource::codex}, "/h", root);
        EXPECT_TRUE(plan.stored.empty());

        // A stored file keeps its parse state and loses its first-line session.
        l.storeCached(AgentActivityLoader::Cached{}, codexLog);
        l.storeCached(AgentActivityLoader::Cached{}, claudeLog);
        // Copilot is not among the sources asked for below, so this entry is the one that must go.
        l.storeCached(AgentActivityLoader::Cached{}, root + "/copilot/session-state/x/events.jsonl");
        l.metadata.insert({}, codexLog, 10);
        l.metadata.insert({}, claudeLog, 10);
        const qint64 before = l.cache.bytes();
        // Planning also trims. The codex log is known only from the ledger, so it stays in the
        // cache but leaves metadata. The claude log is on disk and stays in both. The lower byte
        // total comes from the copilot entry.
        plan = l.plan(since, {AgentSource::claude, AgentSource::codex}, "/h", root);
        EXPECT_TRUE(l.cache.contains(codexLog));
        EXPECT_FALSE(l.metadata.contains(codexLog));
        EXPECT_TRUE(l.metadata.contains(claudeLog));
        EXPECT_LT(l.cache.bytes(), before);

        plan = l.plan(since, {AgentSource::claude}, "/h", root);
        EXPECT_EQ(l.cache.keys(), QList<QString>{claudeLog});
        EXPECT_EQ(l.metadata.keys(), QList<QString>{claudeLog});
        // Two entries of 10 each had made 20, so the total has to fall together with the entries.
        EXPECT_EQ(l.metadata.bytes(), 10);
    }).waitForFinished();
}

TEST(AgentActivityLoader, ParseFileResumesOnlyOnTheSameFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.jsonl");
    const auto stamp = [&] { return *ActivityFileStamp::of(path); };
    const auto parse = [&](const std::optional<AgentActivityLoader::Cached>& prev) {
        return AgentActivityLoader::parseFile(path, stamp(), AgentSource::claude, prev);
    };

    // The log ends 20 bytes into its second line, as if its writer were in the middle of it.
    writeLog(path, line1 + "\n" + line2.left(20));
    const auto first = parse(std::nullopt);
    EXPECT_TRUE(first.cached.isComplete);
    // All bytes are read and counted, but the offset stops after the first newline. The next parse
    // starts there, so the cut line is later seen whole, and its 20 bytes are counted again.
    EXPECT_EQ(first.bytes, quint64(line1.size() + 1 + 20));
    EXPECT_EQ(first.cached.state.offset, quint64(line1.size() + 1)); // unfinished line left out
    EXPECT_EQ(eventCount(first.cached), 1u);

    writeLog(path, line2.mid(20) + "\n", QIODevice::Append);
    const auto grown = parse(first.cached);
    EXPECT_EQ(grown.bytes, quint64(line2.size() + 1)); // the unfinished line read again from its start
    EXPECT_EQ(eventCount(grown.cached), 2u);

    // Nothing was added, so no byte is read and both events come from the earlier result.
    const auto same = parse(grown.cached);
    EXPECT_EQ(same.bytes, 0u);
    EXPECT_EQ(eventCount(same.cached), 2u);

    // A log truncated and regrown with other first bytes.
    writeLog(path, line2 + "\n" + line1 + "\n" + line1 + "\n");
    // The file is the same and has grown from two lines to three, so its size looks like plain
    // growth. The changed first bytes give it away, and it is read from the start.
    const auto rewritten = parse(grown.cached);
    EXPECT_EQ(rewritten.bytes, quint64(stamp().size));

    // A new file under the same name.
    const QString other = dir.filePath("other");
    // The first two lines are the same as those already parsed, so the content would allow
    // resuming with just the third line. Only the identity of the file differs, and that must
    // force a full read.
    writeLog(other, line1 + "\n" + line2 + "\n" + line1 + "\n");
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(parse(grown.cached).bytes, quint64(stamp().size));

    // Growth after listing stays unread.
    const ActivityFileStamp listed = stamp();
    writeLog(path, line2 + "\n", QIODevice::Append);
    const auto bounded = AgentActivityLoader::parseFile(path, listed, AgentSource::claude, std::nullopt);
    EXPECT_EQ(bounded.bytes, quint64(listed.size));
    // The result keeps the listed stamp, not the newer one, so the next listing sees a difference
    // and reads the added line.
    EXPECT_EQ(bounded.cached.stamp, listed);
}

TEST(AgentActivityLoader, ParseFileOfAnEmptyLogReusesThePreviousParser)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("e.jsonl");
    writeLog(path, {});
    AgentActivityLoader::Cached prev;
    prev.stamp = *ActivityFileStamp::of(path);
    prev.parser = AgentLogParser(AgentSource::claude);
    prev.parser.consume(line1);
    // The offset basis is the FNV-1a hash of no bytes, so this fingerprint fits an empty file. The
    // session was fed to the parser by hand and is not in the file, so it can only come from the
    // earlier parser.
    prev.fingerprint = {Fnv1a::offsetBasis, Fnv1a::offsetBasis};
    const auto parsed = AgentActivityLoader::parseFile(path, prev.stamp, AgentSource::claude, prev);
    EXPECT_EQ(parsed.bytes, 0u);
    EXPECT_EQ(parsed.cached.sessions.size(), 1u);
}

TEST(AgentActivityLoader, ChangedListedFilesAreRefusedWithoutBlocking)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString path = dir.filePath("s.jsonl");
    writeLog(path, line1 + "\n");
    // The stamp is taken while the path is still a regular file. Each swap below happens after
    // that, as it could between listing and reading.
    const ActivityFileStamp listed = *ActivityFileStamp::of(path);
    writeLog(outside.filePath("secret.jsonl"), line1 + "\n");
    const QByteArray native = QFile::encodeName(path);

    ::unlink(native.constData());
    // A plain open of a FIFO for reading waits until something opens it for writing. Nothing does
    // so here, so a blocking open would hang the test.
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    EXPECT_THROW(AgentActivityLoader::parseFile(path, listed, AgentSource::claude, std::nullopt), std::system_error);

    ::unlink(native.constData());
    // The target is a readable log with the same content, so the refusal is due to the link
    // itself.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath("secret.jsonl")).constData(), native.constData()), 0);
    EXPECT_THROW(AgentActivityLoader::parseFile(path, listed, AgentSource::claude, std::nullopt), std::system_error);

    // Title indexes: a symbolic link, a FIFO or a folder is never read.
    const QString index = dir.filePath("session_index.jsonl");
    const QByteArray indexNative = QFile::encodeName(index);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath("secret.jsonl")).constData(), indexNative.constData()), 0);
    EXPECT_FALSE(AgentActivityLoader::readIndex({AgentSource::codex, index, ActivityFileStamp::of(index)}));
    ::unlink(indexNative.constData());
    ASSERT_EQ(::mkfifo(indexNative.constData(), 0600), 0);
    EXPECT_FALSE(AgentActivityLoader::readIndex({AgentSource::codex, index, ActivityFileStamp::of(index)}));
    ::unlink(indexNative.constData());
    ASSERT_TRUE(QDir().mkpath(index));
    EXPECT_FALSE(AgentActivityLoader::readIndex({AgentSource::codex, index, ActivityFileStamp::of(index)}));
    // A regular file listed as regular and then swapped for a FIFO.
    QDir().rmdir(index);
    writeLog(index, R"({"id":"t1","thread_name":"Title"})" "\n");
    const auto planned = ActivityFileStamp::of(index);
    // This shows that a regular index is read, so the refusals around it come from the kind of
    // file and not from the path or the text.
    ASSERT_TRUE(AgentActivityLoader::readIndex({AgentSource::codex, index, planned}).has_value());
    ::unlink(indexNative.constData());
    ASSERT_EQ(::mkfifo(indexNative.constData(), 0600), 0);
    // Here the stamp is still that of the regular file, so the plan gives no warning and the
    // change has to be noticed when the index is opened.
    EXPECT_FALSE(AgentActivityLoader::readIndex({AgentSource::codex, index, planned}));
}

TEST(AgentActivityLoader, RestoresWhatTheLedgerKept)
{
    Fixture fx;
    copyFixtures(fx.root.path());
    std::map<QString, std::vector<AgentSession>> parsed;
    {
        // The block ends the life of the first loader before the second one opens the same ledger.
        // What is found afterwards comes from disk and not from the first cache.
        AgentActivityLoader loader(fx.ledgerPath());
        loader.run([&](AgentActivityLoader::State& l) {
            const auto plan = l.plan(Instant{}, {AgentSource::claude, AgentSource::codex, AgentSource::copilot},
                                     "/h", fx.root.path());
            for (const auto& [source, files] : plan.files) {
                for (const auto& file : files) {
                    const auto result = AgentActivityLoader::parseFile(file.path, file.stamp, source, std::nullopt);
                    parsed[file.path] = result.cached.sessions;
                    EXPECT_FALSE(result.cached.sessions.empty()) << file.path.toStdString();
                    const auto& c = result.cached;
                    // The record is put together from the parts of the result: stamp, parser, read
                    // state and both halves of the fingerprint. The sessions are not stored; they
                    // have to come out of the parser again.
                    ASSERT_TRUE(l.ledger->store({2, file.path, source, c.stamp, c.parser, c.state,
                                                 c.fingerprint.prefix, c.fingerprint.boundary},
                                                true));
                    l.storeCached(c, file.path);
                }
            }
            l.ledger->saveManifest();
        }).waitForFinished();
    }
    // This fails early if a fixture is missing, as the loop below would pass with nothing to
    // compare.
    ASSERT_EQ(parsed.size(), 5u);
    AgentActivityLoader fresh(fx.ledgerPath());
    fresh.run([&](AgentActivityLoader::State& l) {
        for (const auto& [path, sessions] : parsed) {
            // With false only the current version is accepted, so this also shows that version 2
            // is current.
            const auto restored = l.restoreFromLedger(path, false);
            ASSERT_TRUE(restored.has_value()) << path.toStdString();
            EXPECT_EQ(restored->sessions, sessions);
            EXPECT_TRUE(restored->isComplete);
        }
    }).waitForFinished();
}

TEST(AgentActivityLoader, RestoreCompletenessAndVersions)
{
    Fixture fx;
    AgentActivityLoader loader(fx.ledgerPath());
    loader.run([&](AgentActivityLoader::State& l) {
        ActivityLedger::Record record;
        record.path = "/logs/a.jsonl";
        // The offset is measured against the size in the stamp: 100 of 100 is complete, while 99
        // of 100 leaves a byte unread and is restored as incomplete.
        record.stamp.size = 100;
        record.state.offset = 100;
        ASSERT_TRUE(l.ledger->store(record, true));
        EXPECT_TRUE(l.restoreFromLedger(record.path, false)->isComplete);
        record.state.offset = 99;
        ASSERT_TRUE(l.ledger->store(record, true));
        EXPECT_FALSE(l.restoreFromLedger(record.path, false)->isComplete);
        // The same record under version 1 is refused with false and restored with true. Storing
        // again under the same path replaces the earlier record, so each check sees the latest
        // one.
        record.version = 1;
        ASSERT_TRUE(l.ledger->store(record, true));
        EXPECT_FALSE(l.restoreFromLedger(record.path, false).has_value());
        EXPECT_TRUE(l.restoreFromLedger(record.path, true).has_value());
    }).waitForFinished();
}
