#pragma once

#include "Coding/Record.h"
#include "Entries/EntryChange.h"
#include "Support/SerialExecutor.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace QuorvelKit {

// A failure of the local store: SQLite's own message, or one of the store's.
class StoreError : public std::exception {
public:
    explicit StoreError(QString description);
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_description;
    std::string m_what;
};

// The per-server, per-user SQLite database: JSON documents under text keys
// (the tracker's snapshots) and the outbox, the queue of entry changes the
// server has not accepted. A serial actor: one connection, reached only from
// the store's worker thread; operations run one at a time in the order they
// are called (each call posts its work at once, before its first await), and
// callers co_await them.
//
// Every statement is a fixed text with bound values. Each runs on its own,
// without a transaction around it, but for writeOutbox, whose deletes and
// rewrites commit together. Documents and outbox rows are written with
// CodingOptions::localDocument() (compact, dates as seconds since 2001).
//
// The destructor lets the operations already posted finish (their callers
// still get their results), closes the connection on the worker and joins it.
//
// removeFiles() ends a store for good: behind the work already posted it
// closes the connection and deletes the database file and its "-wal" and
// "-shm" companions. Every later operation then finds no connection: reads
// give nothing, writes that swallow failures drop theirs, the others throw
// StoreError.
class LocalStore {
public:
    // A value bound to a statement or read from a result column.
    using Null = std::monostate;
    using Value = std::variant<Null, qint64, double, QString, QByteArray>;
    using Row = std::vector<Value>;

    struct OutboxRow {
        qint64 seq = 0;
        EntryChange change;
        friend bool operator==(const OutboxRow&, const OutboxRow&) = default;
    };

    // Test seam: called on the worker with each statement's text before it is
    // prepared (the schema script and the version check too); an error it
    // returns is thrown as if SQLite had failed the statement.
    using FaultHook = std::function<std::optional<StoreError>(std::string_view sql)>;

    struct Options {
        FaultHook faultHook;
        // SerialExecutor::Mode::inlined runs each operation at once on the
        // caller's thread (deterministic unit tests).
        SerialExecutor::Mode mode = SerialExecutor::Mode::worker;
    };

    // The file of a server and user: "<host>[-<port>]-<user>.sqlite" in the
    // folder "Quorvel" of the generic data folder. The host is taken
    // percent-encoded ("server" when there is none); every character that is
    // not a letter or number of any script, "-" or "." becomes "_", a
    // character being a whole grapheme (an accented letter stays one).
    static QUrl fileURL(const QUrl& server, const QString& userId);

    // Opens (creating the folder with its parents, and the file) and brings
    // the schema to version 1 when the file is at 0. Throws StoreError, or
    // std::filesystem::filesystem_error when the folder cannot be made.
    explicit LocalStore(const QUrl& fileURL);
    LocalStore(const QUrl& fileURL, Options options);
    // A store in memory that is gone when released. Throws StoreError.
    static std::unique_ptr<LocalStore> inMemory();
    static std::unique_ptr<LocalStore> inMemory(Options options);

    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    // The document under `key`; nothing when there is none, it does not
    // decode as T, or the read fails. T is a record of the codec.
    template <class T>
    QCoro::Task<std::optional<T>> loadDocument(QString key)
    {
        return finished(documentRead<T>(std::move(key)));
    }
    // The same read as a future that finishes on the worker: a caller that
    // reads ahead finds it finished later and goes on without waiting for a
    // turn of the event loop.
    template <class T>
    QFuture<std::optional<T>> documentRead(QString key)
    {
        return m_executor.run([this, key = std::move(key)]() -> std::optional<T> {
            try {
                const std::optional<QByteArray> data = readDocument(key);
                if (!data) return std::nullopt;
                return QuorvelAPI::json::decodeBody<T>(*data, QuorvelAPI::CodingOptions::localDocument());
            } catch (...) {
                return std::nullopt;
            }
        });
    }

    // Writes `value` under `key`, replacing what was there. A value that does
    // not encode, or a failed write, is dropped without a word.
    template <class T>
    QCoro::Task<void> saveDocument(T value, QString key)
    {
        return finished(m_executor.run([this, value = std::move(value), key = std::move(key)] {
            try {
                writeDocument(key, QuorvelAPI::json::encodeBody(value, QuorvelAPI::CodingOptions::localDocument()));
            } catch (...) {
            }
        }));
    }

    // Writes JSON the caller already encoded (in the store's form) under
    // `key`, so a large value is not copied to the worker. A failed write is
    // dropped without a word.
    QCoro::Task<void> saveDocumentData(QByteArray json, QString key);

    // Never fails; a failure is ignored.
    QCoro::Task<void> deleteDocument(QString key);

    // The outbox rows in ascending seq. Rows whose change does not read are
    // skipped (and stay in the table). Never throws: std::nullopt means the
    // query failed, which callers must not take for an empty queue.
    QCoro::Task<std::optional<std::vector<OutboxRow>>> loadOutbox();
    // The same read as a future that finishes on the worker (see documentRead).
    QFuture<std::optional<std::vector<OutboxRow>>> outboxRead();
    // Appends a row and gives its seq; seqs grow and are never reused.
    // Throws QuorvelAPI::EncodingError or StoreError.
    QCoro::Task<qint64> appendOutbox(EntryChange change);
    // Rewrites the change of a row, keeping its seq and created_at; a seq
    // without a row changes nothing. Throws QuorvelAPI::EncodingError or
    // StoreError.
    QCoro::Task<void> replaceOutboxChange(qint64 seq, EntryChange change);
    // Never fails; a failure is ignored, a seq without a row changes nothing.
    QCoro::Task<void> deleteOutboxRow(qint64 seq);
    // Deletes the rows of `deleted` and rewrites the changes of `rewritten`
    // (keeping their seq and created_at) in one transaction: after a failure,
    // a kill or a power cut the table holds all of it or none. Seqs without a
    // row change nothing. Throws QuorvelAPI::EncodingError (nothing written)
    // or StoreError (rolled back).
    QCoro::Task<void> writeOutbox(std::vector<qint64> deleted, std::vector<OutboxRow> rewritten);

    // Runs the first statement of `sql` with `values` bound at 1, 2, … and
    // gives every result row. Throws StoreError with SQLite's message.
    QCoro::Task<std::vector<Row>> execute(QString sql, std::vector<Value> values = {});

    // Posts, behind the operations already posted, the closing of the
    // connection and the deletion of the file, then of "<file>-wal" and
    // "<file>-shm" (a file that is missing or cannot be deleted is passed
    // over). The connection is closed before any name is deleted, so SQLite
    // never deletes a log that by then belongs to a newer store of the same
    // file. The future finishes when the files are gone; it may be awaited
    // by many. A second call deletes nothing more. An in-memory store only
    // closes.
    QFuture<void> removeFiles();

private:
    class Connection;
    struct InMemory {};
    LocalStore(InMemory, Options options);

    // Worker-side steps.
    std::optional<QByteArray> readDocument(const QString& key);
    void writeDocument(const QString& key, const QByteArray& data);
    std::vector<Row> perform(std::string_view sql, const std::vector<Value>& values);

    template <class T>
    static QCoro::Task<T> finished(QFuture<T> future)
    {
        if constexpr (std::is_void_v<T>)
            co_await future;
        else
            co_return co_await future;
    }

    FaultHook m_faultHook;
    QString m_path;                           // empty for a store in memory
    std::unique_ptr<Connection> m_connection; // touched only on the worker
    bool m_removed = false;                   // touched only on the worker
    SerialExecutor m_executor;                // last: joined before the rest goes
};

} // namespace QuorvelKit
