/*
 * Tests a store that keeps one binary plist per agent log, and a manifest that lists them. Storing
 * a record writes its file and changes the manifest in memory; saving the manifest is a step of
 * its own, skipped when nothing changed. Records can also be queued and written later, ahead of
 * the manifest that names them. LedgerFixture supplies a temporary folder and a clock the test
 * moves, since writes are spaced a minute apart per log and old entries expire. Its fresh() opens
 * another ledger on the same folder, which knows just what reached the disk.
 */
#include "AgentLogs/ActivityLedger.h"

#include "ParserCases.h"
#include "Support/BinaryPlist.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ActivityLedgerTests {

using QuorvelAPI::Instant;
using QuorvelKit::ActivityLedger;
using QuorvelKit::AgentSource;
using QuorvelKit::PlistValue;
using Entry = ActivityLedger::Entry;
using Record = ActivityLedger::Record;

namespace {

constexpr qint64 secondsPerDay = 86400;
// The quarter second makes the tests notice if a fraction is lost on the way to disk and back.
const Instant ledgerStart = Instant::fromMicros(1740821400250000); // 2025-03-01T09:30:00.25Z

// The members are initialized in this order: folder needs temp, and the ledger needs folder. The
// ledger's clock reads now through this, so advance() takes effect at once and the fixture must
// not be moved.
struct LedgerFixture {
    QTemporaryDir temp;
    QString folder = temp.path() + "/Quorvel/AgentActivity";
    Instant now = ledgerStart;
    ActivityLedger ledger{folder, [this] { return now; }};

    // Shares the folder and the clock with the first ledger, but none of its memory: no loaded
    // manifest and no times of earlier writes.
    ActivityLedger fresh() { return ActivityLedger(folder, [this] { return now; }); }
    bool exists(const QString& name) const { return QFile::exists(folder + "/" + name); }
    void remove(const QString& name) const { QFile::remove(folder + "/" + name); }
    // Writes the file without going through the ledger, so a test can plant an older version or an
    // entry the ledger would not make itself. The folder may not exist yet, hence the mkpath.
    void writeManifest(const ActivityLedger::Manifest& manifest) const
    {
        QDir().mkpath(folder);
        QFile f(folder + "/manifest.plist");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QuorvelKit::BinaryPlist::encode(manifest.toStored()));
    }
    std::optional<PlistValue> readFile(const QString& name) const
    {
        QFile f(folder + "/" + name);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return QuorvelKit::BinaryPlist::decode(f.readAll());
    }
    void advance(double seconds) { now = *now.addingSeconds(seconds); }
};

Record record(const QString& path, AgentSource source = AgentSource::claude, qint64 modifiedSeconds = 1740821400)
{
    Record r;
    r.path = path;
    r.source = source;
    r.parser = QuorvelKit::AgentLogParser(source);
    // With the default argument, seconds and nanoseconds together make ledgerStart: 1740821400 s
    // and 250000000 ns are 1740821400250000 microseconds.
    r.stamp.seconds = modifiedSeconds;
    r.stamp.nanoseconds = 250000000;
    r.stamp.isRegularFile = true;
    r.state = {123, false};
    return r;
}

Entry manifestEntry(const QString& file, AgentSource source, Instant modified) { return Entry{file, source, modified}; }

} // namespace

TEST(ActivityLedger, RecordFileNames)
{
    // Literal names pin the scheme, which comparing the function with itself could not. The
    // hexadecimal number is not padded: the first name has 15 digits, the second 16.
    EXPECT_EQ(ActivityLedger::recordFileName("/a"), "7d66707b49cd92d.plist");
    EXPECT_EQ(ActivityLedger::recordFileName(""), "cbf29ce484222325.plist");
}

TEST(ActivityLedger, DefaultDirectory)
{
    const std::optional<QString> folder = ActivityLedger::defaultDirectory();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->endsWith("/Quorvel/AgentActivity")) << folder->toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(*folder));
    // The argument takes the place of "Quorvel" in the path; the last folder keeps its name.
    EXPECT_TRUE(ActivityLedger::defaultDirectory("com.quorvelhq.desktop")->endsWith("/com.quorvelhq.desktop/AgentActivity"));
}

TEST(ActivityLedger, WritesARecordAtMostOnceAMinuteUnlessForced)
{
    LedgerFixture f;
    const QString name = ActivityLedger::recordFileName("/logs/a.jsonl");
    ASSERT_TRUE(f.ledger.store(record("/logs/a.jsonl"), false));
    EXPECT_TRUE(f.exists(name));
    // written() holds the time of the last write of each log, taken from the ledger's clock.
    EXPECT_EQ(f.ledger.written().at("/logs/a.jsonl"), ledgerStart);

    struct Step {
        const char* name;
        double after; // seconds after the previous step
        bool force;
        bool writes;
    };
    // The clock runs on from step to step. The forced write at 30 s starts the minute anew: 59.9 s
    // later the store is still held back, though 89.9 s have passed since the first write. Another
    // 0.1 s completes the 60 s, which is enough.
    const Step steps[] = {
        {"30 s later", 30, false, false},
        {"forced", 0, true, true},
        {"59.9 s after the forced write", 59.9, false, false},
        {"60 s after the forced write", 0.1, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Deleted before each step, so that a file found afterwards proves that this step wrote
        // it.
        f.remove(name);
        f.advance(s.after);
        // A store that is held back returns true as well; false is kept for a write that failed.
        EXPECT_TRUE(f.ledger.store(record("/logs/a.jsonl"), s.force));
        EXPECT_EQ(f.exists(name), s.writes);
    }
    // Another log is not held back by the first.
    EXPECT_TRUE(f.ledger.store(record("/logs/b.jsonl"), false));
    EXPECT_TRUE(f.exists(ActivityLedger::recordFileName("/logs/b.jsonl")));
}

TEST(ActivityLedger, StoreUpdatesTheManifestWhichSaveWrites)
{
    LedgerFixture f;
    f.ledger.loadManifest();
    f.ledger.saveManifest();
    EXPECT_FALSE(f.exists("manifest.plist")) << "nothing changed, nothing written";

    ASSERT_TRUE(f.ledger.store(record("/logs/a.jsonl", AgentSource::codex), false));
    // The record file is on disk by now, but the manifest has changed in memory only.
    EXPECT_FALSE(f.exists("manifest.plist"));
    EXPECT_TRUE(f.ledger.manifestChanged());
    f.ledger.saveManifest();
    EXPECT_FALSE(f.ledger.manifestChanged());
    // Taking the file away makes a needless second write visible.
    f.remove("manifest.plist");
    f.ledger.saveManifest();
    EXPECT_FALSE(f.exists("manifest.plist")) << "a second save without a change writes nothing";

    // The same record once more, this time forced. It marks the manifest as changed even though
    // the entry stays equal, so the save below brings the deleted file back.
    f.ledger.store(record("/logs/a.jsonl", AgentSource::codex), true);
    f.ledger.saveManifest();
    ActivityLedger reopened = f.fresh();
    const ActivityLedger::Entries expected{
        {"/logs/a.jsonl", manifestEntry(ActivityLedger::recordFileName("/logs/a.jsonl"), AgentSource::codex, ledgerStart)}};
    EXPECT_EQ(reopened.loadManifest(), expected);
    EXPECT_FALSE(reopened.manifestChanged());
}

TEST(ActivityLedger, DropsEntriesOlderThan400Days)
{
    LedgerFixture f;
    // One day on either side of the limit, counted from the fixture's clock and not from the real
    // time.
    const Instant old = *ledgerStart.addingSeconds(-401.0 * secondsPerDay);
    const Instant recent = *ledgerStart.addingSeconds(-399.0 * secondsPerDay);
    f.writeManifest({2, {{"/logs/old.jsonl", manifestEntry("old.plist", AgentSource::claude, old)},
                         {"/logs/recent.jsonl", manifestEntry("recent.plist", AgentSource::claude, recent)}}});
    // Opening a file for writing creates it, and empty files will do, since just their presence is
    // checked. No manifest entry names unlisted.plist.
    for (const char* name : {"old.plist", "recent.plist", "unlisted.plist"}) {
        QFile file(f.folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    const ActivityLedger::Entries& entries = f.ledger.loadManifest();
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries.count("/logs/recent.jsonl"));
    // Loading the manifest also deletes the record file of an entry it drops. It goes by the
    // entries and does not search the folder, so the unlisted file stays.
    EXPECT_FALSE(f.exists("old.plist"));
    EXPECT_TRUE(f.exists("recent.plist"));
    EXPECT_TRUE(f.exists("unlisted.plist"));
    // Dropping an entry counts as a change; otherwise the next save would leave the old entry in
    // the file.
    EXPECT_TRUE(f.ledger.manifestChanged());

    f.ledger.saveManifest();
    const auto saved = ActivityLedger::Manifest::fromStored(*f.readFile("manifest.plist"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->entries.size(), 1u);
}

TEST(ActivityLedger, EntriesNeverNameFilesOutsideTheFolder)
{
    LedgerFixture f;
    // The ledger's folder is Quorvel/AgentActivity, so "../victim.plist" in an entry leads to this
    // file in Quorvel. Loading has to drop the entry without deleting what it names.
    QFile outside(f.temp.path() + "/Quorvel/victim.plist");
    QDir().mkpath(f.temp.path() + "/Quorvel");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    f.writeManifest({2, {{"/logs/old.jsonl", manifestEntry("../victim.plist", AgentSource::claude, Instant())}}});
    EXPECT_TRUE(f.ledger.loadManifest().empty());
    EXPECT_TRUE(outside.exists());
}

TEST(ActivityLedger, Version1ManifestIsKeptAndSavedAsVersion2)
{
    LedgerFixture f;
    const ActivityLedger::Entries entries{{"/logs/a.jsonl", manifestEntry("a.plist", AgentSource::copilot, ledgerStart)}};
    // The entries are laid out as in version 2; just the number differs. They are taken over as
    // they are, and the manifest counts as changed, so the next save writes the new version
    // without any store in between.
    f.writeManifest({1, entries});
    EXPECT_EQ(f.ledger.loadManifest(), entries);
    EXPECT_TRUE(f.ledger.manifestChanged());
    f.ledger.saveManifest();
    const auto saved = ActivityLedger::Manifest::fromStored(*f.readFile("manifest.plist"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->version, 2);
    EXPECT_EQ(saved->entries, entries);
}

TEST(ActivityLedger, UnreadableManifestIsEmpty)
{
    LedgerFixture f;
    QDir().mkpath(f.folder);
    QFile file(f.folder + "/manifest.plist");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Begins like a binary plist, so a check of the first bytes alone would accept it.
    file.write("bplist00 but not really");
    file.close();
    EXPECT_TRUE(f.ledger.loadManifest().empty());
    // Not marked as changed, so a save straight after this would leave the unreadable file as it
    // is.
    EXPECT_FALSE(f.ledger.manifestChanged());
}

TEST(ActivityLedger, RecordsAreReadOnlyForTheirOwnPathAndVersion)
{
    LedgerFixture f;
    Record a = record("/logs/a.jsonl");
    ASSERT_TRUE(f.ledger.store(a, false));
    Record old = record("/logs/old.jsonl");
    // The ledger stores the version it is given. Such a record is found again only when the second
    // argument of record() admits older versions.
    old.version = 1;
    ASSERT_TRUE(f.ledger.store(old, false));
    f.ledger.saveManifest();

    ActivityLedger ledger = f.fresh();
    EXPECT_EQ(ledger.record("/logs/a.jsonl", false), a);
    EXPECT_EQ(ledger.record("/logs/old.jsonl", false), std::nullopt);
    EXPECT_EQ(ledger.record("/logs/old.jsonl", true), old);
    EXPECT_EQ(ledger.record("/logs/unknown.jsonl", true), std::nullopt);

    // A manifest entry naming a record file of another log.
    f.writeManifest({2, {{"/logs/b.jsonl", manifestEntry(ActivityLedger::recordFileName("/logs/a.jsonl"), AgentSource::claude,
                                                 ledgerStart)}}});
    // The named file exists and decodes, but the record in it carries the path of a.jsonl. The
    // path inside the record has to match the one asked for, or b would get the state of another
    // log.
    EXPECT_EQ(f.fresh().record("/logs/b.jsonl", true), std::nullopt);

    // A record file that does not decode.
    QFile file(f.folder + "/" + ActivityLedger::recordFileName("/logs/a.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    // The same ledger returned this record further up, so finding nothing now shows that record()
    // reads the file again on each call.
    EXPECT_EQ(ledger.record("/logs/a.jsonl", true), std::nullopt);
}

TEST(ActivityLedger, RecordWithARealParserStateRoundTrips)
{
    LedgerFixture f;
    for (const ParserCases::FixtureLog& log : ParserCases::allLogs) {
        SCOPED_TRACE(log.path.toStdString());
        const QByteArray bytes = QuorvelTest::readFixture(log.path);
        Record r = record("/logs/" + log.path, log.source);
        // Fed line by line so that the parser holds the state of a real log. If the file ends in a
        // line break, split() yields an empty last piece, and the parser gets that too.
        for (const QByteArray& line : bytes.split('\n')) r.parser.consume(line);
        // With no sessions in the parser the round trip would prove little, so the test stops
        // here.
        ASSERT_FALSE(r.parser.sessions.empty());
        r.state = {static_cast<quint64>(bytes.size()), false};
        // The first two values, and the prefix and boundary below, do not fit in a signed 64-bit
        // integer. They have to come back unchanged all the same.
        r.stamp = {~quint64(0), quint64(1) << 63, bytes.size(), 1740821400, 250000000, 1740821401, 7, 0100644, false,
                   true};
        r.prefix = ~quint64(0);
        r.boundary = quint64(1) << 63;
        ASSERT_TRUE(f.ledger.store(r, true));
        // The record file is on disk already, but a lookup starts from the manifest, and the one a
        // fresh ledger reads does not list it. The next line finds the record through the entries
        // in memory.
        EXPECT_EQ(f.fresh().record(r.path, false), std::nullopt) << "the manifest is not saved yet";
        EXPECT_EQ(f.ledger.record(r.path, false), r);
    }
}

TEST(ActivityLedger, StoredLogs)
{
    LedgerFixture f;
    const Instant earliest = *ledgerStart.addingSeconds(-10.0 * secondsPerDay);
    const Instant before = *ledgerStart.addingSeconds(-11.0 * secondsPerDay);
    // The first two entries are to be found; each of the others fails one condition. "/rx" begins
    // with the same text as "/r" but is another folder, codex is another source, old lies a day
    // before the limit, and listed is passed in as already known. The entry in /r/deep lies
    // exactly on the limit, which still counts.
    f.writeManifest({2,
                     {
                         {"/r/a.jsonl", manifestEntry("1.plist", AgentSource::claude, ledgerStart)},
                         {"/r/deep/b.jsonl", manifestEntry("2.plist", AgentSource::claude, earliest)},
                         {"/rx/c.jsonl", manifestEntry("3.plist", AgentSource::claude, ledgerStart)},
                         {"/r/codex.jsonl", manifestEntry("4.plist", AgentSource::codex, ledgerStart)},
                         {"/r/old.jsonl", manifestEntry("5.plist", AgentSource::claude, before)},
                         {"/r/listed.jsonl", manifestEntry("6.plist", AgentSource::claude, ledgerStart)},
                     }});
    const ActivityLedger::Entries found =
        f.ledger.storedLogs("/r", {AgentSource::claude}, earliest, {QStringLiteral("/r/listed.jsonl")});
    // None of the named record files exists, so the answer comes from the manifest alone.
    QStringList paths;
    for (const auto& [path, e] : found) paths.append(path);
    EXPECT_EQ(paths, (QStringList{"/r/a.jsonl", "/r/deep/b.jsonl"}));
}

TEST(ActivityLedger, ResetDeletesTheFolderAndForgets)
{
    LedgerFixture f;
    ASSERT_TRUE(f.ledger.store(record("/logs/a.jsonl"), false));
    f.ledger.saveManifest();
    ASSERT_TRUE(QDir(f.folder).exists());

    f.ledger.reset();
    EXPECT_FALSE(QDir(f.folder).exists());
    // Nothing is left to save, so a save after a reset does not bring the folder back.
    EXPECT_FALSE(f.ledger.manifestChanged());
    EXPECT_TRUE(f.ledger.written().empty());
    // The manifest counts as loaded: a file that appears is not read.
    f.writeManifest({2, {{"/logs/a.jsonl", manifestEntry("a.plist", AgentSource::claude, ledgerStart)}}});
    EXPECT_TRUE(f.ledger.loadManifest().empty());
    // Nor does the throttle hold back the next store.
    f.ledger.reset();
    // The clock has not moved since the first store and this one is not forced, so a remembered
    // write time would hold it back.
    EXPECT_TRUE(f.ledger.store(record("/logs/a.jsonl"), false));
    EXPECT_TRUE(f.exists(ActivityLedger::recordFileName("/logs/a.jsonl")));
}

TEST(ActivityLedger, ResetRefusesAnEmptyOrRelativeFolder)
{
    QTemporaryDir temp;
    // From the new working directory, "rel" names a folder that does exist. A reset that resolved
    // the relative path would delete it, and the check at the end would fail.
    QDir().mkpath(temp.path() + "/rel/inside");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    ActivityLedger relative(QStringLiteral("rel"));
    relative.reset();
    ActivityLedger empty{QString()};
    empty.reset();
    // Even a forced store fails without a folder to write to.
    EXPECT_FALSE(empty.store(record("/logs/a.jsonl"), true));
    // The working directory belongs to the whole process, so it is put back before the last checks
    // and before the temporary folder goes.
    QDir::setCurrent(previous);
    EXPECT_TRUE(QDir(temp.path() + "/rel/inside").exists());
    EXPECT_TRUE(relative.loadManifest().empty());
}

TEST(ActivityLedger, FailedStoreChangesNothing)
{
    LedgerFixture f;
    // Makes the parent only, which leaves the folder's own name free for the file that blocks it.
    QDir().mkpath(QFileInfo(f.folder).path());
    QFile blocker(f.folder); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(f.ledger.store(record("/logs/a.jsonl"), false));
    // A write time kept after a failure would hold back the next try for a minute, and an entry
    // would name a record file that was never written.
    EXPECT_TRUE(f.ledger.written().empty());
    EXPECT_TRUE(f.ledger.loadManifest().empty());
    EXPECT_FALSE(f.ledger.manifestChanged());
}

TEST(ActivityLedger, AFolderRemovedBehindItsBackIsMadeAgainAndNoTemporaryFileStays)
{
    LedgerFixture f;
    ASSERT_TRUE(f.ledger.store(record("/logs/a.jsonl"), true));
    ASSERT_TRUE(QDir(f.folder).removeRecursively());
    // The ledger has used this folder before, so it may not rely on having made it once.
    EXPECT_TRUE(f.ledger.store(record("/logs/b.jsonl"), true));
    f.ledger.saveManifest();
    EXPECT_FALSE(f.ledger.manifestChanged());
    // QDir::Hidden lists names that begin with a dot as well, so a temporary file left behind
    // under such a name would show up too.
    const QStringList names = QDir(f.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList expected{ActivityLedger::recordFileName("/logs/b.jsonl"), "manifest.plist"};
    expected.sort();
    EXPECT_EQ(names, expected);
}

// Records handed to the writer are written when the manifest is handed over
// after them; their entries are made at once, and taken back for a file the
// writer could not write, whose log the manifest on disk then names as a
// crash would leave it: its record reads as absent.
TEST(ActivityLedger, QueuedRecordsAreWrittenBeforeTheirManifestAndAFailedOneIsTakenBack)
{
    LedgerFixture f;
    ASSERT_TRUE(f.ledger.writableDirectory());
    const QStringList paths{"/logs/a.jsonl", "/logs/b.jsonl", "/logs/c.jsonl"};
    // A folder where b's record should be: its write fails.
    ASSERT_TRUE(QDir().mkpath(f.folder + "/" + ActivityLedger::recordFileName(paths[1])));
    std::vector<ActivityLedger::Pending> batch;
    for (const QString& path : paths) {
        const Record r = record(path);
        const QByteArray bytes = ActivityLedger::encode(r);
        // The ticket ties the queued bytes to their record in the batch, so that a write that
        // fails later can be traced to its log.
        const std::size_t ticket = f.ledger.queue(ActivityLedger::recordFileName(path), bytes);
        batch.push_back({r, true, bytes, false, ticket});
    }
    f.ledger.store(std::move(batch), 2);
    // Queued, not written, and not entered yet.
    EXPECT_TRUE(f.ledger.loadManifest().empty());
    EXPECT_FALSE(f.exists(ActivityLedger::recordFileName(paths[0])));

    f.ledger.saveManifestLater();
    // All three are entered at this point, b among them, because the outcome of its write is not
    // known yet.
    EXPECT_EQ(f.ledger.loadManifest().size(), 3u);
    EXPECT_EQ(f.ledger.manifestWrites(), 1);
    // Brings the queued writes to an end and takes back the entries of those that failed. The
    // checks below rely on both.
    f.ledger.finishWrites();
    EXPECT_TRUE(f.exists(ActivityLedger::recordFileName(paths[0])));
    EXPECT_TRUE(f.exists(ActivityLedger::recordFileName(paths[2])));
    EXPECT_TRUE(f.exists("manifest.plist"));
    EXPECT_EQ(f.ledger.loadManifest().count(paths[1]), 0u);
    EXPECT_EQ(f.ledger.written().count(paths[1]), 0u);
    // The manifest on disk still lists b, so the one in memory differs from it again and needs
    // another save.
    EXPECT_TRUE(f.ledger.manifestChanged());

    {
        ActivityLedger reopened = f.fresh();
        EXPECT_EQ(reopened.loadManifest().size(), 3u); // as written, before b failed
        EXPECT_EQ(reopened.record(paths[0], false), record(paths[0]));
        // The entry for b is there, but a folder stands where its record file should be. That
        // reads as no record, not as an error.
        EXPECT_FALSE(reopened.record(paths[1], false));
        EXPECT_EQ(reopened.record(paths[2], false), record(paths[2]));
    }
    // The next save writes the manifest without b.
    f.ledger.saveManifest();
    EXPECT_FALSE(f.ledger.manifestChanged());
    ActivityLedger reopened = f.fresh();
    // Each store and save in this test went through one ledger, so a second one is opened to see
    // what the last save left on disk.
    EXPECT_EQ(reopened.loadManifest().size(), 2u);
    EXPECT_EQ(reopened.loadManifest().count(paths[1]), 0u);
}

TEST(ActivityLedger, FilesReadByPythonPlistlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed: the plistlib check of the ledger is skipped";
    LedgerFixture f;
    // The path holds a letter outside ASCII, which has to survive as a manifest key, as the path
    // in the record and as input to the file name.
    Record r = record("/logs/ü.jsonl", AgentSource::codex);
    const QByteArray bytes = QuorvelTest::readFixture(ParserCases::codexLog);
    r.parser = QuorvelKit::AgentLogParser(AgentSource::codex);
    for (const QByteArray& line : bytes.split('\n')) r.parser.consume(line);
    // This value, the inode, the offset and the prefix need all 64 bits unsigned. Written as
    // signed numbers they would reach Python as negative ones and fail the assertions in the
    // script.
    r.stamp.device = (quint64(1) << 63) + 5;
    r.stamp.inode = ~quint64(0);
    r.state = {quint64(1) << 63, true};
    r.prefix = ~quint64(0);
    r.boundary = 0;
    ASSERT_TRUE(f.ledger.store(r, false));
    f.ledger.saveManifest();

    const QString recordName = ActivityLedger::recordFileName(r.path);
    // Each failed assert ends Python with a non-zero exit code and a traceback, which the failure
    // message below prints. The date is compared without a time zone because plistlib returns it
    // that way, in UTC. "is True" is stricter than ==, since 1 == True holds in Python and would
    // hide a flag stored as an integer.
    const char* script = R"(
import plistlib, sys, datetime
folder, name = sys.argv[1], sys.argv[2]
m = plistlib.load(open(folder + '/manifest.plist', 'rb'))
assert m['version'] == 2
e = m['entries']['/logs/ü.jsonl']
assert e == {'file': name, 'source': 'codex', 'modified': datetime.datetime(2025, 3, 1, 9, 30, 0, 250000)}, e
r = plistlib.load(open(folder + '/' + name, 'rb'))
assert r['version'] == 2 and r['path'] == '/logs/ü.jsonl' and r['source'] == 'codex'
assert r['stamp']['device'] == 2**63 + 5 and r['stamp']['inode'] == 2**64 - 1, r['stamp']
assert r['stamp']['isRegularFile'] is True and r['stamp']['isDirectory'] is False
assert r['state'] == {'offset': 2**63, 'discarding': True}, r['state']
assert r['prefix'] == 2**64 - 1 and r['boundary'] == 0
assert isinstance(r['parser'], dict) and r['parser']
plistlib.dump(r, open(folder + '/back.plist', 'wb'), fmt=plistlib.FMT_BINARY)
)";
    QProcess process;
    // With -c, sys.argv[0] is "-c" itself, so the folder and the record name arrive as arguments 1
    // and 2.
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), f.folder, recordName});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const std::optional<PlistValue> back = f.readFile("back.plist");
    ASSERT_TRUE(back.has_value());
    // The other direction: a plist written by plistlib has to decode to an equal record, so
    // reading must not depend on how the ledger's own encoder lays out a file.
    EXPECT_EQ(Record::fromStored(*back), r);
}

} // namespace ActivityLedgerTests
