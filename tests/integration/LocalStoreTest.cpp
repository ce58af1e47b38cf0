/*
 * Runs LocalStore against real SQLite files in a temporary folder, and against stores in memory,
 * and checks what it keeps, what it reports and in which order it works. Numbered changes from
 * change(n) go into the outbox and are compared on the way back with a change(n) built anew, so no
 * expected data is stored apart. A faultHook sees a statement's SQL and may answer with an error,
 * which is how failures are staged without a broken disk; variables it captures are declared
 * before the store so that they outlive it. Most checks wait for one operation at a time, while
 * those on ordering start many and then turn the event loop until the results are in. Where the
 * file itself matters, a separate SQLite connection inspects it.
 */
#include "Coding/Codec.h"
#include "Records/TimeEntryResponse.h"
#include "Store/LocalStore.h"
#include "support/Async.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

using QuorvelAPI::Instant;
using QuorvelKit::EntryChange;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::LocalStore;
using QuorvelKit::StoreError;

namespace {

const Instant newYear = Instant::fromMillis(1'704'067'200'000); // 2024-01-01T00:00:00Z

// Equal numbers give equal changes, and n % 4 picks the kind, so 0 to 3 cover create, update, stop
// and delete once each. change(5) is again an update and change(6) a stop, which makes them
// distinct replacements for change(1) and change(2).
EntryChange change(int n)
{
    // The start moves with n and has a part below the millisecond: change(1) starts 1.000123 s
    // after newYear. Only the create and update kinds carry the whole request; stop takes just its
    // start, and delete uses none of it.
    const EntryRequest request{.details = EntryDetails{.description = QStringLiteral("Change %1").arg(n),
                                                       .tagIds = {QStringLiteral("t")}},
                               .start = Instant::fromMicros(newYear.micros + n * 1'000'123),
                               .stop = std::nullopt,
                               .describeParts = std::nullopt};
    switch (n % 4) {
    case 0: return EntryChange::create(request, QStringLiteral("e%1").arg(n), QStringLiteral("w1"));
    case 1: return EntryChange::update(request, QStringLiteral("e%1").arg(n), QStringLiteral("w1"), QStringLiteral("v1"));
    case 2: return EntryChange::stop(request.start, QStringLiteral("e%1").arg(n), QStringLiteral("w1"), std::nullopt);
    default: return EntryChange::delete_(QStringLiteral("e%1").arg(n), QStringLiteral("w1"), QStringLiteral("v3"));
    }
}

// Returns whether done() came true within timeoutMs. It processes events rather than sleeping, so
// coroutines that resume through this thread's event loop can make progress while the test waits.
bool storeWaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // Asked once more after the loop, so a condition met during the last round of events counts
    // even if the deadline passed meanwhile.
    return done();
}

// A plain SQLite connection of the test's own, beside the store.
class RawDatabase {
public:
    explicit RawDatabase(const QString& path)
    {
        // SQLITE_OPEN_CREATE lets a test lay down a file of its own before the store first opens
        // that path.
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
    }
    // SQLite usually hands out a handle even when opening fails, so the close is due either way,
    // and closing null does nothing. The close needs statements to be finalized first, which
    // text() does before it returns.
    ~RawDatabase() { sqlite3_close(m_db); }

    void exec(const char* sql)
    {
        // Stays null on success, and sqlite3_free accepts null, so one path serves both outcomes.
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }
    // The first column of the first row as text (empty when none).
    QString text(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        QString result;
        // The text belongs to the statement and dies with sqlite3_finalize, so it is copied into
        // the QString first. An SQL NULL comes back as a null pointer and also ends as an empty
        // string.
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    }
    // Names the tables in alphabetical order, joined by commas, so one string comparison checks
    // the whole set. The sqlite_ filter drops SQLite's own tables, such as sqlite_sequence, which
    // appears as soon as a table uses AUTOINCREMENT.
    QString tables() { return text("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name)"); }

private:
    sqlite3* m_db = nullptr;
};

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
// own. The folder goes with the fixture, after the test body's local stores and connections have
// closed.
class LocalStoreTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("store.sqlite")) const { return m_dir.filePath(name); }
    QUrl url(const QString& name = QStringLiteral("store.sqlite")) const { return QUrl::fromLocalFile(path(name)); }

    QTemporaryDir m_dir;
};

// Drops the seqs, for checks where only the changes and their order matter.
std::vector<EntryChange> changesOf(const std::vector<LocalStore::OutboxRow>& rows)
{
    std::vector<EntryChange> changes;
    for (const auto& row : rows) changes.push_back(row.change);
    return changes;
}

// Loads the outbox where the read is expected to work. A failed read fails the test but yields an
// empty list, so the caller still runs on to its own checks.
std::vector<LocalStore::OutboxRow> loaded(LocalStore& store)
{
    auto rows = QuorvelTest::waitFor(store.loadOutbox());
    EXPECT_TRUE(rows.has_value());
    return rows.value_or(std::vector<LocalStore::OutboxRow>{});
}

} // namespace

// ---- opening and migration

TEST_F(LocalStoreTest, ANewFileInAMissingFolderGetsTheSchema)
{
    const QString file = path(QStringLiteral("a/b/c/store.sqlite"));
    {
        // The store is closed again before the raw connection looks, so the checks see what the
        // file holds and not the state of an open store. WAL mode is recorded in the database file
        // and therefore shows on a new connection.
        LocalStore store(QUrl::fromLocalFile(file));
    }
    ASSERT_TRUE(QFile::exists(file));
    RawDatabase raw(file);
    EXPECT_EQ(raw.tables(), QStringLiteral("document,outbox"));
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(raw.text("PRAGMA user_version"), QStringLiteral("1"));
}

TEST_F(LocalStoreTest, OpeningAgainOnlyReadsTheVersion)
{
    std::vector<std::string> statements;
    // Returning nullopt lets the statement run, so this hook only listens.
    const auto record = [&](std::string_view sql) -> std::optional<StoreError> {
        statements.emplace_back(sql);
        return std::nullopt;
    };
    { LocalStore first(url(), {.faultHook = record}); }
    EXPECT_EQ(statements.size(), 2u); // the version, then the script
    statements.clear();
    { LocalStore second(url(), {.faultHook = record}); }
    // The exact list matters: a schema script run a second time would show up as another entry,
    // even if it changed nothing.
    EXPECT_EQ(statements, std::vector<std::string>{"PRAGMA user_version"});
}

// A file made by plain SQL has user_version 0, the same as a new file, so the store runs its
// script over tables that already exist. The script has to leave their rows in place and still set
// the version to 1.
TEST_F(LocalStoreTest, VersionZeroWithTablesKeepsItsRowsAndBecomesOne)
{
    const QByteArray stored =
        QuorvelAPI::json::write(change(1).toJson(QuorvelAPI::CodingOptions::localDocument()),
                                QuorvelAPI::CodingOptions::localDocument());
    {
        RawDatabase raw(path());
        raw.exec("CREATE TABLE document (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL);"
                 "CREATE TABLE outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, change BLOB NOT NULL, created_at REAL NOT NULL);"
                 "INSERT INTO document VALUES ('k', x'7b7d');");
        // The encoded change is written as a hex blob literal, since the outbox holds bytes. Seq 7
        // is set by hand, so a script that rebuilt the table and renumbered its rows would be
        // noticed.
        raw.exec(("INSERT INTO outbox (seq, change, created_at) VALUES (7, x'" + stored.toHex() + "', 1.5)").constData());
    }
    LocalStore store(url());
    const auto rows = loaded(store);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].seq, 7);
    EXPECT_EQ(rows[0].change, change(1));
    RawDatabase raw(path());
    EXPECT_EQ(raw.text("PRAGMA user_version"), QStringLiteral("1"));
    EXPECT_EQ(raw.text("SELECT count(*) FROM document"), QStringLiteral("1"));
}

// Version 2 is above the 1 that the store writes. Opening must neither add its tables nor set the
// number back, so the file keeps only the table other.
TEST_F(LocalStoreTest, ALaterVersionIsLeftAlone)
{
    {
        RawDatabase raw(path());
        raw.exec("CREATE TABLE other (x); PRAGMA user_version = 2;");
    }
    { LocalStore store(url()); }
    RawDatabase raw(path());
    EXPECT_EQ(raw.tables(), QStringLiteral("other"));
    EXPECT_EQ(raw.text("PRAGMA user_version"), QStringLiteral("2"));
}

TEST_F(LocalStoreTest, OpeningFailures)
{
    // A folder where the file should be: SQLite's own error.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.sqlite")));
    // The path names a directory, which SQLite cannot open as a database.
    EXPECT_THROW(LocalStore(url(QStringLiteral("folder.sqlite"))), StoreError);

    // A file where the folder should be: the file system's error.
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent of the store file is a regular file, so making the folder fails before SQLite is
    // involved. That is why the exception type differs from the case above.
    EXPECT_THROW(LocalStore(url(QStringLiteral("blocker/store.sqlite"))), std::filesystem::filesystem_error);

    // A failing script: the store is not made, and the next open runs it again.
    const auto failScript = [](std::string_view sql) -> std::optional<StoreError> {
        // Only the script contains CREATE TABLE, so the version query still passes and the failure
        // strikes the schema step alone.
        if (sql.find("CREATE TABLE") != std::string_view::npos) return StoreError(QStringLiteral("disk I/O error"));
        return std::nullopt;
    };
    try {
        LocalStore failing(url(), {.faultHook = failScript});
        ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("disk I/O error"));
    }
    { LocalStore store(url()); }
    // The tables can only be there if the failed attempt left the version below 1; otherwise the
    // second open would have skipped the script.
    EXPECT_EQ(RawDatabase(path()).tables(), QStringLiteral("document,outbox"));
}

// ---- outbox table

TEST_F(LocalStoreTest, SeqsGrowAndAreNeverReused)
{
    LocalStore store(url());
    const qint64 first = QuorvelTest::waitFor(store.appendOutbox(change(0)));
    const qint64 second = QuorvelTest::waitFor(store.appendOutbox(change(1)));
    const qint64 third = QuorvelTest::waitFor(store.appendOutbox(change(2)));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, second + 1);
    QuorvelTest::waitFor(store.deleteOutboxRow(third));
    // The deleted row had the highest seq. A plain SQLite row id would then be handed out again:
    // with rows 1, 2 and 3 and row 3 deleted, the next would be 3, while here it must be 4.
    EXPECT_EQ(QuorvelTest::waitFor(store.appendOutbox(change(3))), third + 1);

    const auto rows = loaded(store);
    EXPECT_EQ(changesOf(rows), (std::vector{change(0), change(1), change(3)}));
    EXPECT_EQ(rows.back().seq, third + 1);

    QuorvelTest::waitFor(store.deleteOutboxRow(999)); // no such row: nothing happens
    EXPECT_EQ(loaded(store).size(), 3u);
}

TEST_F(LocalStoreTest, ReplacingAChangeKeepsSeqAndCreatedAt)
{
    LocalStore store(url());
    const qint64 seq = QuorvelTest::waitFor(store.appendOutbox(change(1)));
    const auto before = QuorvelTest::waitFor(store.execute(QStringLiteral("SELECT created_at FROM outbox WHERE seq = ?"), {seq}));
    QuorvelTest::waitFor(store.replaceOutboxChange(seq, change(5)));
    QuorvelTest::waitFor(store.replaceOutboxChange(seq + 10, change(6))); // no such row
    const auto after = QuorvelTest::waitFor(store.execute(QStringLiteral("SELECT created_at FROM outbox WHERE seq = ?"), {seq}));
    EXPECT_EQ(before, after);
    // Two empty results would also compare equal above, so the row's presence is checked on its
    // own.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<double>(after[0][0]));
    const auto rows = loaded(store);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].seq, seq);
    EXPECT_EQ(rows[0].change, change(5));
}

TEST_F(LocalStoreTest, RowsThatDoNotReadAreSkippedAndKept)
{
    LocalStore store(url());
    QuorvelTest::waitFor(store.appendOutbox(change(0)));
    const QString insert = QStringLiteral("INSERT INTO outbox (change, created_at) VALUES (?, 0)");
    // Valid JSON, but it names two kinds of change at once, so it does not decode to one.
    QuorvelTest::waitFor(store.execute(insert, {QByteArray(R"({"create":{},"delete":{}})")}));
    QuorvelTest::waitFor(store.execute(insert, {QByteArray("not json")}));
    QuorvelTest::waitFor(store.execute(insert, {QStringLiteral(R"({"delete":{"id":"e","workspaceId":"w"}})")})); // text, not a blob
    QuorvelTest::waitFor(store.appendOutbox(change(1)));

    const auto rows = loaded(store);
    EXPECT_EQ(changesOf(rows), (std::vector{change(0), change(1)}));
    // The three unreadable rows in between took seqs too: if the first is 1, they are 2 to 4 and
    // the last append is 5.
    EXPECT_EQ(rows[1].seq, rows[0].seq + 4);
    const auto count = QuorvelTest::waitFor(store.execute(QStringLiteral("SELECT count(*) FROM outbox")));
    // Skipping must not delete: the two good rows and the three bad ones are still in the table.
    EXPECT_EQ(count, (std::vector<LocalStore::Row>{{qint64(5)}}));
}

// loadOutbox has two kinds of nothing: an engaged optional with an empty list means no rows, while
// nullopt means the read failed. A caller that mixed them up would take a failure for a queue with
// no work left.
TEST_F(LocalStoreTest, AFailedReadIsReportedAndNotAnEmptyQueue)
{
    bool failReads = false;
    LocalStore store(url(), {.faultHook = [&](std::string_view sql) -> std::optional<StoreError> {
                                 if (failReads && sql.starts_with("SELECT seq")) return StoreError(QStringLiteral("disk I/O error"));
                                 return std::nullopt;
                             }});
    EXPECT_EQ(QuorvelTest::waitFor(store.loadOutbox()), std::optional(std::vector<LocalStore::OutboxRow>{}));
    QuorvelTest::waitFor(store.appendOutbox(change(2)));

    // With the table renamed, SQLite itself rejects the load's SELECT, without the hook. Renaming
    // it back shows that the failed read lost no row and that the store still works.
    QuorvelTest::waitFor(store.execute(QStringLiteral("ALTER TABLE outbox RENAME TO outbox_aside")));
    EXPECT_EQ(QuorvelTest::waitFor(store.loadOutbox()), std::nullopt);
    QuorvelTest::waitFor(store.execute(QStringLiteral("ALTER TABLE outbox_aside RENAME TO outbox")));
    EXPECT_EQ(loaded(store).size(), 1u);

    // Now the hook fails the same read. The store is idle here, since each operation before was
    // waited for, so the flag does not change under a running statement.
    failReads = true;
    EXPECT_EQ(QuorvelTest::waitFor(store.loadOutbox()), std::nullopt);
}

// Append and replace pass their errors on, because a lost change must not go unnoticed. A delete
// swallows its error, so the caller gets no sign that the row is still there.
TEST_F(LocalStoreTest, StoreFaultsOfWritesReachTheCaller)
{
    std::string failing;
    LocalStore store(url(), {.faultHook = [&](std::string_view sql) -> std::optional<StoreError> {
                                 if (!failing.empty() && sql.starts_with(failing)) return StoreError(QStringLiteral("database is locked"));
                                 return std::nullopt;
                             }});
    const qint64 seq = QuorvelTest::waitFor(store.appendOutbox(change(0)));

    failing = "INSERT INTO outbox";
    EXPECT_THROW(QuorvelTest::waitFor(store.appendOutbox(change(1))), StoreError);
    failing = "UPDATE outbox";
    EXPECT_THROW(QuorvelTest::waitFor(store.replaceOutboxChange(seq, change(1))), StoreError);
    failing = "DELETE FROM outbox";
    EXPECT_NO_THROW(QuorvelTest::waitFor(store.deleteOutboxRow(seq))); // ignored
    failing.clear();

    // The one row still holds change(0): the failed append added nothing, the failed replace
    // changed nothing and the failed delete removed nothing.
    const auto rows = loaded(store);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].change, change(0));
}

// Deletes and rewrites of one writeOutbox land together: a failure at any of
// its statements, or at the commit, leaves every row as it was, and the
// store takes the next write as usual.
TEST_F(LocalStoreTest, OneOutboxWriteLandsWholeOrNotAtAll)
{
    std::string failing;
    LocalStore store(url(), {.faultHook = [&](std::string_view sql) -> std::optional<StoreError> {
                                 if (!failing.empty() && sql.starts_with(failing)) return StoreError(QStringLiteral("disk I/O error"));
                                 return std::nullopt;
                             }});
    const qint64 first = QuorvelTest::waitFor(store.appendOutbox(change(0)));
    const qint64 second = QuorvelTest::waitFor(store.appendOutbox(change(1)));
    const qint64 third = QuorvelTest::waitFor(store.appendOutbox(change(2)));
    const std::vector<LocalStore::OutboxRow> before = loaded(store);

    // One round for each stage of the transaction. At UPDATE the delete has already run, and at
    // COMMIT all the edits have, so these rounds need a rollback to pass.
    for (const char* statement : {"BEGIN", "DELETE FROM outbox", "UPDATE outbox", "COMMIT"}) {
        SCOPED_TRACE(statement);
        failing = statement;
        EXPECT_THROW(QuorvelTest::waitFor(store.writeOutbox({first}, {{second, change(5)}, {third, change(6)}})),
                     StoreError);
        failing.clear();
        EXPECT_EQ(loaded(store), before);
    }

    // Ids without a row are passed over and do not undo the rest: first goes, second gets
    // change(5), and third keeps change(2) because the rewrite aimed at third + 20.
    QuorvelTest::waitFor(store.writeOutbox({first, third + 10}, {{second, change(5)}, {third + 20, change(6)}}));
    const auto rows = loaded(store);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (LocalStore::OutboxRow{second, change(5)}));
    EXPECT_EQ(rows[1], (LocalStore::OutboxRow{third, change(2)}));
    QuorvelTest::waitFor(store.writeOutbox({}, {})); // nothing to do
    EXPECT_EQ(loaded(store).size(), 2u);
}

// ---- documents

TEST_F(LocalStoreTest, Documents)
{
    LocalStore store(url());
    const EntryDetails first{.description = QStringLiteral("first"), .tagIds = {QStringLiteral("t")}};
    const EntryDetails second{.description = QStringLiteral("second"), .isBillable = false};
    const QString key = QStringLiteral("workspace:w1");

    EXPECT_EQ(QuorvelTest::waitFor(store.loadDocument<EntryDetails>(key)), std::nullopt);
    QuorvelTest::waitFor(store.saveDocument(first, key));
    // Saving under a key in use replaces the value, so the count below is 1 and not 2.
    QuorvelTest::waitFor(store.saveDocument(second, key));
    EXPECT_EQ(QuorvelTest::waitFor(store.loadDocument<EntryDetails>(key)), second);
    EXPECT_EQ(QuorvelTest::waitFor(store.execute(QStringLiteral("SELECT count(*) FROM document"))),
              (std::vector<LocalStore::Row>{{qint64(1)}}));

    // Another type does not decode: nothing, and the row stays.
    EXPECT_EQ(QuorvelTest::waitFor(store.loadDocument<QuorvelAPI::TimeEntryResponse>(key)), std::nullopt);
    EXPECT_EQ(QuorvelTest::waitFor(store.loadDocument<EntryDetails>(key)), second);

    QuorvelTest::waitFor(store.deleteDocument(key));
    EXPECT_EQ(QuorvelTest::waitFor(store.loadDocument<EntryDetails>(key)), std::nullopt);
}

// ---- statements

TEST_F(LocalStoreTest, ExecuteBindsAndReadsEveryKind)
{
    LocalStore store(url());
    // Values that a careless conversion would damage. The integer is -(2^53 + 1), which a double
    // would round to an even neighbour. The bytes hold a zero and a 0xff that is not valid UTF-8,
    // and need the explicit length 3, because a length taken from the literal would stop at the
    // leading zero.
    const std::vector<LocalStore::Value> values{qint64(-9'007'199'254'740'993), 0.1, QStringLiteral("Caf\u00e9 \U0001F600"),
                                                QByteArray("\x00\x01\xff", 3), LocalStore::Null{}};
    const auto rows = QuorvelTest::waitFor(store.execute(QStringLiteral("SELECT ?, ?, ?, ?, ?"), values));
    EXPECT_EQ(rows, std::vector<LocalStore::Row>{values});

    // A statement that returns no rows gives an empty result rather than an error.
    EXPECT_TRUE(QuorvelTest::waitFor(store.execute(QStringLiteral("DELETE FROM document"))).empty());

    try {
        QuorvelTest::waitFor(store.execute(QStringLiteral("SELEC 1")));
        ADD_FAILURE() << "ran";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("near \"SELEC\": syntax error"));
    }
}

// Text is bound and read by its byte length: a U+0000 inside is kept, so two
// keys that differ after it are two rows.
TEST_F(LocalStoreTest, TextKeepsAnEmbeddedNul)
{
    LocalStore store(url());
    const QString text = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    const auto rows = QuorvelTest::waitFor(
        store.execute(QStringLiteral("SELECT ?1, length(CAST(?1 AS BLOB))"), {text}));
    EXPECT_EQ(rows, (std::vector<LocalStore::Row>{{text, qint64(3)}}));

    const EntryDetails first{.description = QStringLiteral("first")};
    const EntryDetails second{.description = QStringLiteral("second")};
    // If keys were cut at the NUL, both saves would use the key a, and the second would overwrite
    // the first.
    QuorvelTest::waitFor(store.saveDocument(first, QStringLiteral("a")));
    QuorvelTest::waitFor(store.saveDocument(second, text));
    EXPECT_EQ(QuorvelTest::waitFor(store.loadDocument<EntryDetails>(QStringLiteral("a"))), first);
    EXPECT_EQ(QuorvelTest::waitFor(store.loadDocument<EntryDetails>(text)), second);
}

// A default QByteArray must not turn into SQL NULL. Reading the value back as empty would not
// settle that alone, so typeof asks SQLite what it stored.
TEST_F(LocalStoreTest, EmptyBytesAreAZeroLengthBlob)
{
    LocalStore store(url());
    QuorvelTest::waitFor(store.execute(QStringLiteral("INSERT INTO document (key, value) VALUES (?, ?)"),
                                       {QStringLiteral("empty"), QByteArray()}));
    const auto rows = QuorvelTest::waitFor(store.execute(
        QStringLiteral("SELECT value, typeof(value) FROM document WHERE key = ?"), {QStringLiteral("empty")}));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(rows[0][0]));
    EXPECT_TRUE(std::get<QByteArray>(rows[0][0]).isEmpty());
    EXPECT_EQ(rows[0][1], LocalStore::Value(QStringLiteral("blob")));
}

TEST_F(LocalStoreTest, AChangeWrittenByOneStoreReadsBackThroughAnother)
{
    std::vector<EntryChange> written;
    {
        LocalStore store(url());
        // Four numbers give one change of each kind, so each kind's encoding makes the trip
        // through the file.
        for (int n = 0; n < 4; ++n) {
            written.push_back(change(n));
            QuorvelTest::waitFor(store.appendOutbox(change(n)));
        }
    }
    LocalStore reopened(url());
    EXPECT_EQ(changesOf(loaded(reopened)), written);
    RawDatabase raw(path());
    EXPECT_EQ(raw.tables(), QStringLiteral("document,outbox"));
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(raw.text("PRAGMA user_version"), QStringLiteral("1"));
}

// ---- the actor

namespace {

// Appends the seq when the operation completes, so the list records the order of completion. The
// task is taken by value and lives in the coroutine's frame; the list is only pointed to and must
// outlive the operation.
QCoro::Task<void> noteWhenDone(QCoro::Task<qint64> operation, std::vector<qint64>* seqs)
{
    seqs->push_back(co_await std::move(operation));
}

} // namespace

TEST_F(LocalStoreTest, OperationsFinishInCallOrder)
{
    LocalStore store(url());
    std::vector<qint64> seqs;
    // None of these is awaited here. The returned task is dropped, and the coroutine carries on
    // without it.
    for (int n = 0; n < 20; ++n) noteWhenDone(store.appendOutbox(change(n)), &seqs);
    // The outer optional tells whether the load has finished, the inner one whether the read
    // succeeded.
    std::optional<std::optional<std::vector<LocalStore::OutboxRow>>> rows;
    // The lambda captures nothing and takes its data as parameters. Captures live in the lambda
    // object, which is gone at the end of this statement, while parameters are kept in the
    // coroutine frame until it finishes.
    [](LocalStore& s, std::optional<std::optional<std::vector<LocalStore::OutboxRow>>>* out) -> QCoro::Task<void> {
        *out = co_await s.loadOutbox();
    }(store, &rows);

    ASSERT_TRUE(storeWaitUntil([&] { return rows.has_value(); }));
    ASSERT_EQ(seqs.size(), 20u); // every append finished before the load that was called after them
    EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
    ASSERT_TRUE(*rows);
    ASSERT_EQ((*rows)->size(), 20u);
    for (std::size_t i = 0; i < seqs.size(); ++i) {
        // The i-th completion, the i-th row and the i-th call must agree, which ties the order of
        // finishing to the order of calling.
        EXPECT_EQ((**rows)[i].seq, seqs[i]);
        EXPECT_EQ((**rows)[i].change, change(int(i)));
    }
}

TEST_F(LocalStoreTest, AWorkerErrorReachesTheAwaitingCoroutine)
{
    LocalStore store(url());
    std::optional<QString> caught;
    // The error is caught inside the coroutine, around co_await, and not by waitFor as elsewhere.
    // This shows that it is rethrown at the point of waiting.
    [](LocalStore& s, std::optional<QString>* out) -> QCoro::Task<void> {
        try {
            co_await s.execute(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
        } catch (const StoreError& error) {
            *out = error.description();
        }
    }(store, &caught);
    ASSERT_TRUE(storeWaitUntil([&] { return caught.has_value(); }));
    EXPECT_EQ(*caught, QStringLiteral("no such table: nowhere"));
}

TEST_F(LocalStoreTest, ReleasingAStoreFinishesItsQueuedOperations)
{
    // Declared outside the store's scope, because completions may still be noted here after the
    // store is gone.
    std::vector<qint64> seqs;
    {
        LocalStore store(url());
        for (int n = 0; n < 30; ++n) noteWhenDone(store.appendOutbox(change(n)), &seqs);
    }
    // The store's end does not promise that the waiting coroutines have resumed, so the events are
    // run until all 30 have reported.
    ASSERT_TRUE(storeWaitUntil([&] { return seqs.size() == 30; }));
    LocalStore reopened(url());
    EXPECT_EQ(loaded(reopened).size(), 30u);
}

TEST_F(LocalStoreTest, InMemoryStoresAcceptEverythingAndKeepNothing)
{
    // Both executor modes go through the same steps and must behave alike.
    for (const auto mode : {QuorvelKit::SerialExecutor::Mode::worker, QuorvelKit::SerialExecutor::Mode::inlined}) {
        SCOPED_TRACE(mode == QuorvelKit::SerialExecutor::Mode::worker ? "worker" : "inlined");
        {
            auto store = LocalStore::inMemory({.mode = mode});
            const qint64 seq = QuorvelTest::waitFor(store->appendOutbox(change(0)));
            QuorvelTest::waitFor(store->replaceOutboxChange(seq, change(1)));
            QuorvelTest::waitFor(store->appendOutbox(change(2)));
            QuorvelTest::waitFor(store->deleteOutboxRow(seq));
            QuorvelTest::waitFor(store->saveDocument(EntryDetails::empty(), QStringLiteral("k")));
            EXPECT_EQ(QuorvelTest::waitFor(store->loadDocument<EntryDetails>(QStringLiteral("k"))), EntryDetails::empty());
            QuorvelTest::waitFor(store->deleteDocument(QStringLiteral("k")));
            // The first row was rewritten to change(1) and then deleted by its seq, so only the
            // second append is left.
            EXPECT_EQ(changesOf(loaded(*store)), std::vector{change(2)});
            EXPECT_THROW(QuorvelTest::waitFor(store->execute(QStringLiteral("nonsense"))), StoreError);
        }
        // A second store in memory begins with the schema but no rows, so nothing is shared with
        // the one just released.
        auto fresh = LocalStore::inMemory({.mode = mode});
        EXPECT_TRUE(loaded(*fresh).empty());
        EXPECT_EQ(QuorvelTest::waitFor(fresh->execute(QStringLiteral(
                      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                      "AND name NOT LIKE 'sqlite_%' ORDER BY name)"))),
                  (std::vector<LocalStore::Row>{{QStringLiteral("document,outbox")}}));
    }
}

TEST_F(LocalStoreTest, TheInlineModeFinishesBeforeTheCallReturns)
{
    LocalStore store(url(), {.mode = QuorvelKit::SerialExecutor::Mode::inlined});
    auto append = store.appendOutbox(change(0));
    // Checked before anything turns the event loop, so the result must have been produced within
    // the call itself.
    EXPECT_TRUE(append.isReady());
    auto load = store.loadOutbox();
    EXPECT_TRUE(load.isReady());
    EXPECT_EQ(QuorvelTest::waitFor(std::move(load))->size(), 1u);
}

// ---- removal

namespace {

// Waits for a removal by polling its future while events run; false means that it did not finish
// in time.
bool finishes(QFuture<void> future)
{
    return storeWaitUntil([&] { return future.isFinished(); });
}

} // namespace

TEST_F(LocalStoreTest, RemovalRunsBehindQueuedWorkAndDeletesTheFileWithItsCompanions)
{
    LocalStore store(url());
    std::vector<qint64> seqs;
    for (int n = 0; n < 20; ++n) noteWhenDone(store.appendOutbox(change(n)), &seqs);
    // SQLite keeps the -wal file beside an open database in WAL mode. Seeing it now gives the
    // later check of its absence a meaning.
    ASSERT_TRUE(QFile::exists(path() + QStringLiteral("-wal")));
    ASSERT_TRUE(finishes(store.removeFiles()));

    // The finished removal does not mean that these coroutines have already resumed on this
    // thread, so they get their own wait.
    ASSERT_TRUE(storeWaitUntil([&] { return seqs.size() == 20; })); // posted before: every append ran
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(path() + QLatin1String(suffix))) << suffix;

    // Later calls find no connection: reads give nothing, quiet writes drop theirs.
    EXPECT_EQ(QuorvelTest::waitFor(store.loadDocument<EntryDetails>(QStringLiteral("k"))), std::nullopt);
    QuorvelTest::waitFor(store.saveDocument(EntryDetails::empty(), QStringLiteral("k")));
    QuorvelTest::waitFor(store.deleteOutboxRow(1));
    EXPECT_EQ(QuorvelTest::waitFor(store.loadOutbox()), std::nullopt);
    EXPECT_THROW(QuorvelTest::waitFor(store.appendOutbox(change(0))), StoreError);
    EXPECT_THROW(QuorvelTest::waitFor(store.execute(QStringLiteral("SELECT 1"))), StoreError);
    // Checked a second time because a later call that reopened the database would have created the
    // files again.
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(path() + QLatin1String(suffix))) << suffix;
}

// Both stores share one path, so a removal that just deleted by name would take away the files of
// the new store while it is open. Once a store has been removed, neither another removal nor its
// destructor may act on that path.
TEST_F(LocalStoreTest, ARemovedStoreNeverTouchesANewStoreOfTheSameFile)
{
    auto old = std::make_unique<LocalStore>(url());
    QuorvelTest::waitFor(old->appendOutbox(change(0)));
    ASSERT_TRUE(finishes(old->removeFiles()));

    LocalStore fresh(url());
    const qint64 seq = QuorvelTest::waitFor(fresh.appendOutbox(change(1)));
    // A second removal and the old store's end leave the new files alone.
    ASSERT_TRUE(finishes(old->removeFiles()));
    // The pointer lets the old store end here, while the new one is still open and can be checked
    // afterwards.
    old.reset();
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("-wal")));
    const auto rows = loaded(fresh);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().seq, seq);
    EXPECT_EQ(rows.front().change, change(1));
}

TEST_F(LocalStoreTest, RemovingAStoreInMemoryOnlyClosesIt)
{
    auto store = LocalStore::inMemory();
    QuorvelTest::waitFor(store->appendOutbox(change(0)));
    ASSERT_TRUE(finishes(store->removeFiles()));
    // As with a store on disk, nullopt shows that the connection is gone; an open but empty outbox
    // would give an empty list.
    EXPECT_EQ(QuorvelTest::waitFor(store->loadOutbox()), std::nullopt);
    // The test's folder stays empty, so neither the append nor the removal left a file in it.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}
