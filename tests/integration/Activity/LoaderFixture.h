/*
 * Builds Claude and Codex log lines, writes them to temporary folders and runs a loader over them.
 * A test joins line builders with `lines`, stores them with `writeFile` under a path from `Logs`,
 * and may then change the file time with `setModified`. `Logs` passes its own root and home to the
 * loader, so the tests read these folders instead of the user's. Its helpers block until the
 * loader has answered; a test that must act during a scan calls the loader directly.
 */
#pragma once

// Log trees in temporary folders for the activity loader's tests.

#include "AgentLogs/AgentActivityLoader.h"
#include "Time/UserTime.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace LoaderTest {

using QuorvelAPI::Instant;
using namespace QuorvelKit;

// `t` moved by `seconds`.
inline Instant plus(Instant t, double seconds) { return *t.addingSeconds(seconds); }

// The text should end in Z, as Qt reads a time without a zone as local time.
inline Instant at(const char* iso)
{
    return Instant::fromMillis(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch());
}

// The reverse of `at`, cut down to whole milliseconds: anything finer in `t` is lost in the log
// line.
inline QByteArray iso(Instant t)
{
    return QDateTime::fromMSecsSinceEpoch(t.flooredMillis(), Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

// The arguments go into the JSON unescaped, so they must not hold quotes, backslashes or line
// breaks. An empty `branch` leaves the `gitBranch` field out altogether.
inline QByteArray claudePrompt(const QByteArray& session, const QByteArray& cwd, Instant t, const QByteArray& text = "do it",
                               const QByteArray& branch = {})
{
    return R"({"type":"user","sessionId":")" + session + R"(","cwd":")" + cwd + R"(","timestamp":")" + iso(t) + '"'
           + (branch.isEmpty() ? QByteArray() : R"(,"gitBranch":")" + branch + '"')
           + R"(,"message":{"role":"user","content":")" + text + R"("}})";
}

inline QByteArray claudeReply(const QByteArray& session, const QByteArray& cwd, Instant t)
{
    return R"({"type":"assistant","sessionId":")" + session + R"(","cwd":")" + cwd + R"(","timestamp":")" + iso(t)
           + R"(","message":{"role":"assistant","content":[{"type":"text","text":"ok"}]}})";
}

// A given `parent` adds `parent_thread_id`, which ties a child session to its parent; an empty one
// leaves the field out.
inline QByteArray codexMeta(const QByteArray& id, const QByteArray& cwd, Instant t, const QByteArray& parent = {})
{
    return R"({"timestamp":")" + iso(t) + R"(","type":"session_meta","payload":{"id":")" + id + R"(","cwd":")" + cwd
           + '"' + (parent.isEmpty() ? QByteArray() : R"(,"parent_thread_id":")" + parent + '"') + "}}";
}

// An event without any prompt or reply text, for sessions that only need a time.
inline QByteArray codexTouch(Instant t)
{
    return R"({"timestamp":")" + iso(t) + R"(","type":"event_msg","payload":{"type":"task_started"}})";
}

inline QByteArray codexPrompt(Instant t, const QByteArray& text)
{
    return R"({"timestamp":")" + iso(t) + R"(","type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":")"
           + text + R"("}]}})";
}

inline QByteArray codexItem(Instant t)
{
    return R"({"timestamp":")" + iso(t)
           + R"(","type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":"ok"}]}})";
}

// The last line ends in a newline too, so text appended later starts on its own line.
inline QByteArray lines(std::initializer_list<QByteArray> all)
{
    QByteArray out;
    for (const QByteArray& l : all) out += l + '\n';
    return out;
}

// Creates missing folders and replaces an existing file unless `mode` says otherwise. A failed
// assertion returns from this helper only; the test is marked failed but carries on.
inline void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(mode)) << path.toStdString();
    f.write(bytes);
}

// Call it after the last write, since writing sets the file time anew. Microseconds are split into
// seconds and nanoseconds: 1500000 becomes 1 and 500000000. Access and modification time get the
// same value.
inline void setModified(const QString& path, Instant t)
{
    const struct timespec times[2] = {{t.micros / 1000000, (t.micros % 1000000) * 1000},
                                      {t.micros / 1000000, (t.micros % 1000000) * 1000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A fixed zone keeps day boundaries the same on whichever machine the tests run.
inline UserTime utc() { return UserTime(*UserTime::timeZoneNamed("UTC"), 1, false, Durations::Format::hms); }

inline const QSet<AgentSource> allSources{AgentSource::claude, AgentSource::codex, AgentSource::copilot};

// A fixture root, a ledger folder and a loader over both.
struct Logs {
    // The folders are declared before `loader`: its constructor needs the ledger path, and on
    // destruction the loader goes before its folders are removed.
    QTemporaryDir root;
    QTemporaryDir ledgerDir;
    QTemporaryDir homeDir;
    // A pointer, so that a test can destroy the loader early while the folders stay.
    std::unique_ptr<AgentActivityLoader> loader;

    explicit Logs(AgentActivityLoader::BackgroundHook hook = {})
        : loader(std::make_unique<AgentActivityLoader>(ledgerPath(), std::move(hook)))
    {
    }

    QString ledgerPath() const { return ledgerDir.path() + "/ledger"; }
    QString home() const { return homeDir.path(); }
    QString claude(const QString& relative) const { return root.path() + "/claude/projects/" + relative; }
    QString codex(const QString& relative) const { return root.path() + "/codex/sessions/" + relative; }
    QString codexIndex() const { return root.path() + "/codex/session_index.jsonl"; }

    // Blocks until `f` has run on the actor, so `f` may capture the caller's locals by reference.
    // It has to return a value; callers with nothing to report return 0.
    template <typename F>
    auto onActor(F f)
    {
        return loader->run([f = std::move(f)](AgentActivityLoader::State& l) mutable { return f(l); }).result();
    }

    quint64 opened() { return onActor([](AgentActivityLoader::State& l) { return l.openedFiles; }); }
    quint64 parsedBytes() { return onActor([](AgentActivityLoader::State& l) { return l.parsedBytes; }); }

    // The parse, inline on the actor.
    AgentActivityLoader::ParseResult parse(Instant since, QSet<AgentSource> sources = allSources,
                                           bool wholeSessions = false)
    {
        // Plan and parse run in one actor task with the generation read there, so no other actor
        // task comes between them.
        return onActor([&](AgentActivityLoader::State& l) {
            const AgentActivityLoader::Plan plan = l.plan(since, sources, home(), root.path());
            AgentActivityLoader::Steps steps(l);
            return AgentActivityLoader::parse(steps, plan, since, sources, home(), l.generation, wholeSessions);
        });
    }

    std::vector<ActivityDay> days(std::vector<DayKey> days, QSet<AgentSource> sources = allSources,
                                  CancelToken cancel = {}, std::optional<QString> homeFolder = {})
    {
        return QuorvelTest::waitFor(
            loader->days(std::move(days), utc(), sources, {}, homeFolder.value_or(home()), root.path(), cancel));
    }

    // Blocks for the result, so it can't be used while this same thread still has to release a
    // gate the scan waits on.
    AgentActivityLoader::UploadList upload(Instant start, QSet<AgentSource> sources = allSources)
    {
        return QuorvelTest::waitFor(loader->sessionsForUpload(start, sources, home(), root.path()));
    }
};

// Gives the first match or null. The pointer leads into `sessions` and is valid only while that
// vector lives unchanged.
inline const AgentSession* find(const std::vector<AgentSession>& sessions, const QString& id)
{
    for (const AgentSession& s : sessions) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

} // namespace LoaderTest
