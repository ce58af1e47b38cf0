/*
 * Keeps JSON documents and a queue of entry changes in one SQLite database. Each public operation
 * posts a lambda to m_executor and hands back its future or a task awaiting it; inside the lambda,
 * perform checks the connection, asks the fault hook, then prepares, binds and steps a Statement.
 * Errors travel as exceptions: some lambdas swallow them, others let the future carry them to the
 * caller. Constructors wait until migrate is through, so operations come after the schema step.
 * The operations share m_connection and touch it inside posted work, which makes the order of
 * posting the order of effects.
 */
#include "Store/LocalStore.h"

#include "Coding/Codec.h"
#include "Support/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

using QuorvelAPI::CodingOptions;

constexpr const char* selectDocument = "SELECT value FROM document WHERE key = ?";
constexpr const char* upsertDocument =
    "INSERT INTO document (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* deleteDocumentRow = "DELETE FROM document WHERE key = ?";
constexpr const char* selectOutbox = "SELECT seq, change FROM outbox ORDER BY seq";
constexpr const char* insertOutbox = "INSERT INTO outbox (change, created_at) VALUES (?, ?)";
constexpr const char* updateOutbox = "UPDATE outbox SET change = ? WHERE seq = ?";
constexpr const char* deleteOutbox = "DELETE FROM outbox WHERE seq = ?";
// Takes the write lock at the start, so a database locked by another writer refuses the begin and
// not a later statement, when rows have already changed.
constexpr const char* beginWrite = "BEGIN IMMEDIATE";
constexpr const char* commitWrite = "COMMIT";
constexpr const char* rollbackWrite = "ROLLBACK";
constexpr const char* readVersion = "PRAGMA user_version";
// user_version is set last: a script that stops halfway leaves it at 0 and runs again at the next
// open, where IF NOT EXISTS passes over the tables already made. AUTOINCREMENT keeps SQLite from
// giving out the seq of a deleted last row again.
constexpr const char* schemaScript =
    "PRAGMA journal_mode = WAL;\n"
    "CREATE TABLE IF NOT EXISTS document (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, change BLOB NOT NULL, "
    "created_at REAL NOT NULL);\n"
    "PRAGMA user_version = 1;";

// SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX
constexpr int fileOpenFlags = 65542;
static_assert(fileOpenFlags == (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX));

QString messageOf(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Makes the database file owner-only before SQLite opens it (SQLite would
// make it with the umask's mode); an existing file is set to 0600. A file that
// cannot be made is left to SQLite, which reports why.
void createPrivately(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Without O_TRUNC an existing database keeps its content. The mode given here counts just for
    // a new file, so the call below sets it for one that was there already.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    QuorvelKit::makePrivateFile(path);
}

void check(const LocalStore::FaultHook& hook, std::string_view sql)
{
    if (!hook) return;
    if (std::optional<StoreError> error = hook(sql)) throw *error;
}

// One prepared statement, finalized on every path.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : m_db(db)
    {
        const std::string text(sql); // zero-terminated; only the first statement is prepared
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            throw StoreError(messageOf(db));
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Values at 1, 2, …; texts and blobs are copied by SQLite. Result codes of
    // binding are not examined: a failed bind leaves NULL, which the schema
    // refuses where it matters.
    void bind(const std::vector<LocalStore::Value>& values)
    {
        if (!m_statement) return;
        int index = 1;
        for (const LocalStore::Value& value : values) {
            if (const auto* integer = std::get_if<qint64>(&value)) {
                sqlite3_bind_int64(m_statement, index, *integer);
            } else if (const auto* real = std::get_if<double>(&value)) {
                sqlite3_bind_double(m_statement, index, *real);
            } else if (const auto* text = std::get_if<QString>(&value)) {
                // By byte length: a U+0000 inside the text is kept, not an end.
                const QByteArray utf8 = text->toUtf8();
                sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                    SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if (const auto* blob = std::get_if<QByteArray>(&value)) {
                if (blob->isEmpty()) // a zero-length blob, never NULL
                    sqlite3_bind_zeroblob(m_statement, index, 0);
                else
                    sqlite3_bind_blob64(m_statement, index, blob->constData(), sqlite3_uint64(blob->size()),
                                        SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(m_statement, index);
            }
            ++index;
        }
    }

    // Every row, each column by its storage class. Throws StoreError when
    // stepping ends with anything but SQLITE_DONE.
    std::vector<LocalStore::Row> rows()
    {
        std::vector<LocalStore::Row> rows;
        if (!m_statement) return rows; // the text held no statement
        int rc = SQLITE_ROW;
        // A write such as an INSERT does its work in the first step and gives SQLITE_DONE at once,
        // so this loop runs writes as well as queries; a plain write returns an empty list.
        while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
            const int count = sqlite3_column_count(m_statement);
            LocalStore::Row row;
            row.reserve(std::size_t(count));
            for (int column = 0; column < count; ++column) row.push_back(read(column));
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) throw StoreError(messageOf(m_db));
        return rows;
    }

private:
    LocalStore::Value read(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER: return qint64(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT: return sqlite3_column_double(m_statement, column);
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            // Asked after sqlite3_column_text, so the size is that of the UTF-8 text just
            // returned.
            const int size = sqlite3_column_bytes(m_statement, column);
            return text ? QString::fromUtf8(text, size) : QString();
        }
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(m_statement, column);
            const int size = sqlite3_column_bytes(m_statement, column);
            // SQLite gives a null pointer for a blob of length zero, which becomes an empty
            // QByteArray and not Null, so readDocument still sees a document.
            return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
        }
        default: return LocalStore::Null{};
        }
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Brings a database at user_version 0 (or unreadable) to the schema; a later
// version is left as it is. The script's statements can run twice.
void migrate(sqlite3* db, const LocalStore::FaultHook& hook)
{
    std::optional<qint64> version;
    // A failed version read does not end the opening. A file that is no database fails again in
    // the script, and that error is the one reported.
    try {
        check(hook, readVersion);
        Statement statement(db, readVersion);
        const auto rows = statement.rows();
        if (!rows.empty() && !rows.front().empty())
            if (const auto* value = std::get_if<qint64>(&rows.front().front())) version = *value;
    } catch (const StoreError&) {
        // run the script
    }
    if (version && *version > 0) return;

    check(hook, schemaScript);
    char* message = nullptr;
    // sqlite3_exec runs the statements one after another up to the first error, where Statement
    // would prepare just the first. Its message is SQLite's memory, copied into text before it is
    // freed.
    if (sqlite3_exec(db, schemaScript, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : messageOf(db);
        sqlite3_free(message);
        throw StoreError(text);
    }
}

// A file name of the user-perceived characters of `name`: letters and
// numbers of any script, "-" and "." are kept, anything else is one "_".
QString fileNameCharacters(const QString& name)
{
    const auto keeps = [](UChar32 c) {
        return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0 || c == u'-' || c == u'.';
    };
    const icu::UnicodeString text(reinterpret_cast<const UChar*>(name.utf16()), int32_t(name.size()));
    QString result;
    result.reserve(name.size());

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) { // by code point
        // Without ICU's iterator each code point is judged alone, so an e followed by a combining
        // accent becomes "e_" here but stays whole below.
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
            const UChar32 c = text.char32At(i);
            if (keeps(c))
                result += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            else
                result += u'_';
        }
        return result;
    }
    characters->setText(text);
    int32_t start = characters->first();
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
        // The first code point decides for the whole character: an accented letter is kept with
        // its marks, an emoji of several code points becomes a single "_". ICU's offsets count
        // UTF-16 units, as QString's do, so they cut name directly.
        if (keeps(text.char32At(start)))
            result += QStringView(name).mid(start, end - start);
        else
            result += u'_';
    }
    return result;
}

double secondsSince1970Now()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return double(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) / 1e6;
}

// Must use the options outboxRead reads with, or stored rows would no longer read back. A change
// that cannot be encoded throws here, before its statement runs.
QByteArray storedForm(const EntryChange& change)
{
    const CodingOptions& options = CodingOptions::localDocument();
    return QuorvelAPI::json::write(change.toJson(options), options);
}

} // namespace

// The one open SQLite connection of a store, closed when released.
class LocalStore::Connection {
public:
    explicit Connection(sqlite3* handle) : handle(handle) {}
    // sqlite3_close refuses while statements are open. A Statement lives no longer than the
    // perform call or version check that made it, so none is left by now.
    ~Connection() { sqlite3_close(handle); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* const handle;
};

// m_what is made from m_description, because the parameter has been moved from by then. It holds
// the bytes that what() points to.
StoreError::StoreError(QString description) : m_description(std::move(description)), m_what(m_description.toStdString())
{
}

QUrl LocalStore::fileURL(const QUrl& server, const QString& userId)
{
    QString name = server.host(QUrl::FullyEncoded);
    if (name.isEmpty()) name = QStringLiteral("server");
    // port() is -1 when the URL names none, so a default port left out adds nothing. Host h, port
    // 8443 and user "a b" give "h-8443-a_b.sqlite"; a "/" in the user id becomes "_" as well and
    // opens no further folder.
    if (server.port() >= 0) name += u'-' + QString::number(server.port());
    name += u'-' + userId;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvel");
    return QUrl::fromLocalFile(folder + u'/' + fileNameCharacters(name) + QStringLiteral(".sqlite"));
}

LocalStore::LocalStore(const QUrl& fileURL) : LocalStore(fileURL, Options{}) {}

// The executor is the last member initialised, so the posted work finds the hook and the path
// ready. Waiting for that work means that a failure to open or migrate leaves no store behind.
LocalStore::LocalStore(const QUrl& fileURL, Options options)
    : m_faultHook(std::move(options.faultHook)), m_path(fileURL.toLocalFile()), m_executor(options.mode)
{
    const QString path = m_path;
    const QString folder = QFileInfo(path).path();
    if (!folder.isEmpty()) QuorvelKit::makePrivateFolder(folder);
    // The store, and so the "-wal" and "-shm" files SQLite makes with its
    // mode, are the user's alone; so are files an earlier version left.
    createPrivately(path);
    for (const char* suffix : {"-wal", "-shm"}) QuorvelKit::makePrivateFile(path + QLatin1String(suffix));

    m_executor
        .run([this, path] {
            sqlite3* handle = nullptr;
            const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, fileOpenFlags, nullptr);
            // SQLite can give a handle even when opening fails. Its message must be read before
            // the close, and the close is still needed to release it.
            if (rc != SQLITE_OK || !handle) {
                const QString message = handle ? messageOf(handle) : QStringLiteral("unknown error");
                sqlite3_close(handle);
                throw StoreError(message);
            }
            // The connection owns the handle before migrate runs, so a throw there closes it.
            // m_connection is set last and never holds a database whose schema step failed.
            auto connection = std::make_unique<Connection>(handle);
            migrate(handle, m_faultHook);
            m_connection = std::move(connection);
        })
        .waitForFinished(); // rethrows the worker's error
}

LocalStore::LocalStore(InMemory, Options options)
    : m_faultHook(std::move(options.faultHook)), m_executor(options.mode)
{
    m_executor
        .run([this] {
            sqlite3* handle = nullptr;
            if (sqlite3_open(":memory:", &handle) != SQLITE_OK || !handle) {
                sqlite3_close(handle);
                throw StoreError(QStringLiteral("Couldn't open an in-memory database."));
            }
            auto connection = std::make_unique<Connection>(handle);
            migrate(handle, m_faultHook);
            m_connection = std::move(connection);
        })
        .waitForFinished();
}

std::unique_ptr<LocalStore> LocalStore::inMemory() { return inMemory(Options{}); }

std::unique_ptr<LocalStore> LocalStore::inMemory(Options options)
{
    return std::unique_ptr<LocalStore>(new LocalStore(InMemory{}, std::move(options)));
}

LocalStore::~LocalStore()
{
    // Behind every operation already posted; the executor then joins.
    m_executor.post([this] { m_connection.reset(); });
}

QFuture<void> LocalStore::removeFiles()
{
    return m_executor.run([this] {
        m_connection.reset();
        // The flag is set on the first run. A second run stops here and so cannot delete files
        // that a newer store has made under the same path.
        if (std::exchange(m_removed, true) || m_path.isEmpty()) return;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ignored;
            std::filesystem::remove(QFile::encodeName(m_path + QLatin1String(suffix)).toStdString(), ignored);
        }
    });
}

std::vector<LocalStore::Row> LocalStore::perform(std::string_view sql, const std::vector<Value>& values)
{
    // After removeFiles the connection is gone and an operation that gets here throws; whether the
    // caller sees it depends on the lambda around it. The hook comes next, so an error it returns
    // leaves the database untouched.
    if (!m_connection) throw StoreError(QStringLiteral("The store was removed."));
    check(m_faultHook, sql);
    Statement statement(m_connection->handle, sql);
    statement.bind(values);
    return statement.rows();
}

std::optional<QByteArray> LocalStore::readDocument(const QString& key)
{
    const auto rows = perform(selectDocument, {key});
    if (rows.empty() || rows.front().empty()) return std::nullopt;
    // A value stored as text counts as no document, which is why writeDocument must bind a
    // QByteArray.
    if (const auto* data = std::get_if<QByteArray>(&rows.front().front())) return *data;
    return std::nullopt;
}

void LocalStore::writeDocument(const QString& key, const QByteArray& data) { perform(upsertDocument, {key, data}); }

QCoro::Task<void> LocalStore::saveDocumentData(QByteArray json, QString key)
{
    // run posts the write while this call is evaluated, and the returned task just awaits its
    // future. The arguments move into the lambda because they must outlive the call.
    return finished(m_executor.run([this, json = std::move(json), key = std::move(key)] {
        try {
            writeDocument(key, json);
        } catch (...) {
        }
    }));
}

QCoro::Task<void> LocalStore::deleteDocument(QString key)
{
    return finished(m_executor.run([this, key = std::move(key)] {
        try {
            perform(deleteDocumentRow, {key});
        } catch (...) {
        }
    }));
}

QCoro::Task<std::optional<std::vector<LocalStore::OutboxRow>>> LocalStore::loadOutbox() { return finished(outboxRead()); }

QFuture<std::optional<std::vector<LocalStore::OutboxRow>>> LocalStore::outboxRead()
{
    return m_executor.run([this]() -> std::optional<std::vector<OutboxRow>> {
        std::vector<Row> rows;
        try {
            rows = perform(selectOutbox, {});
        } catch (...) {
            return std::nullopt;
        }
        std::vector<OutboxRow> result;
        result.reserve(rows.size());
        for (const Row& row : rows) {
            if (row.size() < 2) continue;
            const auto* seq = std::get_if<qint64>(&row[0]);
            const auto* data = std::get_if<QByteArray>(&row[1]);
            if (!seq || !data) continue;
            // Each row has its own try, so one change that does not read costs just itself and the
            // rest of the queue still loads.
            try {
                result.push_back(OutboxRow{
                    *seq, EntryChange::fromJson(QuorvelAPI::json::parse(*data), CodingOptions::localDocument())});
            } catch (...) {
                // left in the table, unread
            }
        }
        return result;
    });
}

QCoro::Task<qint64> LocalStore::appendOutbox(EntryChange change)
{
    return finished(m_executor.run([this, change = std::move(change)] {
        perform(insertOutbox, {storedForm(change), secondsSince1970Now()});
        // The rowid belongs to the last insert on this connection. Reading it in the same posted
        // work keeps another append from coming between.
        return qint64(sqlite3_last_insert_rowid(m_connection->handle));
    }));
}

QCoro::Task<void> LocalStore::replaceOutboxChange(qint64 seq, EntryChange change)
{
    return finished(m_executor.run([this, seq, change = std::move(change)] {
        perform(updateOutbox, {storedForm(change), seq});
    }));
}

QCoro::Task<void> LocalStore::deleteOutboxRow(qint64 seq)
{
    return finished(m_executor.run([this, seq] {
        try {
            perform(deleteOutbox, {seq});
        } catch (...) {
        }
    }));
}

QCoro::Task<void> LocalStore::writeOutbox(std::vector<qint64> deleted, std::vector<OutboxRow> rewritten)
{
    return finished(m_executor.run([this, deleted = std::move(deleted), rewritten = std::move(rewritten)] {
        if (deleted.empty() && rewritten.empty()) return;
        // Encoded first: a change that does not encode writes nothing.
        std::vector<std::pair<QByteArray, qint64>> updates;
        updates.reserve(rewritten.size());
        for (const OutboxRow& row : rewritten) updates.emplace_back(storedForm(row.change), row.seq);
        // Stays outside the try: if the begin fails, there is no transaction to roll back.
        perform(beginWrite, {});
        try {
            // Deletes go first, so a seq in both lists ends up deleted: with deleted 3 and
            // rewritten 3 and 4, row 3 is gone and its update matches nothing.
            for (const qint64 seq : deleted) perform(deleteOutbox, {seq});
            for (const auto& [data, seq] : updates) perform(updateOutbox, {data, seq});
            // A commit can fail and leave the transaction open, so it belongs inside the try.
            perform(commitWrite, {});
        } catch (...) {
            // SQLite may have rolled back already; a second rollback fails
            // harmlessly.
            if (m_connection) sqlite3_exec(m_connection->handle, rollbackWrite, nullptr, nullptr, nullptr);
            // The rollback above bypasses perform, so neither the fault hook nor an error of its
            // own can replace the error passed on here.
            throw;
        }
    }));
}

QCoro::Task<std::vector<LocalStore::Row>> LocalStore::execute(QString sql, std::vector<Value> values)
{
    return finished(m_executor.run([this, sql = sql.toUtf8(), values = std::move(values)] {
        return perform(std::string_view(sql.constData(), std::size_t(sql.size())), values);
    }));
}

} // namespace QuorvelKit
