// A whole pull and upload against the stand-in over real agent logs: what
// leaves the computer, and the way a new user turns sync on.

#include "ActivitySyncHarness.h"

#include "ActivityWatcher/ActivityWatcher.h"
#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "Time/AppClock.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace ActivitySyncTesting;

namespace {

// Text that may leave only as a session's title, and only with titles turned on.
const QStringList titleCanaries{"TITLECANARYCLAUDE", "TITLECANARYCODEX", "TITLECANARYCOPILOT"};
// Text that must not appear in any request, whatever the title setting: later lines and prompts,
// traces of the ignored repository, and the user's name in the home path.
const QStringList otherCanaries{"LATERLINECANARYCLAUDE", "LATERLINECANARYCODEX", "LATERLINECANARYCOPILOT",
                                "LATERPROMPTCANARYCLAUDE", "LATERPROMPTCANARYCODEX", "LATERPROMPTCANARYCOPILOT",
                                "IGNTITLECANARY", "IGNLATERCANARY", "IGNFOLDERCANARY", "IGNREMOTECANARY",
                                "IGNBRANCHCANARY", "HOMEUSERCANARY"};
const QString ignoredRemote = QStringLiteral("git@codehost.example:team/IGNREMOTECANARY.git");

// Formatted in UTC with three digits of milliseconds, so finer parts of `t` are dropped.
QString isoMillisText(Instant t)
{
    return QDateTime::fromMSecsSinceEpoch(t.flooredMillis(), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

void writeText(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(mode)) << path.toStdString();
    f.write(bytes);
}

// Everything of a request as it went out, and the same with every
// session's "title" value left out.
struct Sent {
    QString whole;
    QString withoutTitles;
};

// The request line and headers are included, so text that slips into a path or a header is found
// as well as text in the body.
Sent sentText(const QuorvelStandin::RecordedRequest& request)
{
    QString head = QString::fromUtf8(request.requestLine) + u'\n';
    for (const auto& [name, value] : request.headers) head += QString::fromUtf8(name + ": " + value) + u'\n';
    Sent sent{head + QString::fromUtf8(request.body), head};
    // A body that isn't a JSON object gives an empty object here, has no `sessions`, and is kept
    // unchanged in both texts.
    QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (body.contains(QStringLiteral("sessions"))) {
        QJsonArray sessions;
        for (const QJsonValue& v : body.value(QStringLiteral("sessions")).toArray()) {
            QJsonObject session = v.toObject();
            // Removes only the title directly on a session. The same text in another field, or
            // nested deeper, remains and fails the check.
            session.remove(QStringLiteral("title"));
            sessions.append(session);
        }
        body.insert(QStringLiteral("sessions"), sessions);
        sent.withoutTitles += QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    } else {
        sent.withoutTitles += QString::fromUtf8(request.body);
    }
    return sent;
}

class ActivitySyncPrivacy : public ActivitySyncHarness {
protected:
    void SetUp() override
    {
        // The base goes first, because the steps below use its home folder, server and advisor.
        ActivitySyncHarness::SetUp();
        // Cut to whole milliseconds, the precision of the times written to the logs. It starts at
        // the real time, which is also what the copied files get as their modification time.
        clock = Instant::fromMillis(QuorvelKit::AppClock::now().flooredMillis());
        // Must be set before `copyLogs`, which computes the log times and dated file names from
        // it.
        t0 = *clock.addingSeconds(-3600);
        copyLogs();
        // Three cases: a repository with a remote, one whose remote is ignored and whose folder
        // name is itself a canary, and one with no remote.
        repository("work/openrepo", "git@codehost.example:team/openrepo.git");
        repository("work/IGNFOLDERCANARY", ignoredRemote);
        repository("plainrepo", std::nullopt);
        loader = std::make_unique<QuorvelKit::AgentActivityLoader>(dir.filePath(QStringLiteral("ledger")));
        // The callback keeps a bare pointer, so the loader must live as long as sync may still
        // call it.
        QuorvelKit::AgentActivityLoader* logs = loader.get();
        makeSync([logs](Instant start, QSet<AgentSource> sources, QString home) {
            // Without a separate root, the logs are looked up under the home folder, where
            // `copyLogs` puts them.
            return logs->sessionsForUpload(start, std::move(sources), std::move(home), std::nullopt);
        });
        // The hash below includes the user's id, so the user has to be loaded first.
        loadMe();
        ignoredHash = QuorvelKit::IgnoredRepositories::hash(
            *QuorvelKit::ActivityRepository::originKey(ignoredRemote), model.user->id);
        advisor.ignored = QuorvelKit::IgnoredRepositories(model.user->id, {ignoredHash});
        advisor.ignores = {{ignoredHash, true}};
        // Drops the requests made during set-up, so the tests count and inspect only what they
        // cause themselves.
        server.clearRequests();
    }

    void TearDown() override
    {
        // The base is taken down before the loader, whose pointer the upload callback still holds.
        ActivitySyncHarness::TearDown();
        loader.reset();
    }

    // The fixture logs under the home folder, their times an hour ago.
    void copyLogs()
    {
        const QString from = QStringLiteral(QUORVEL_FIXTURES_DIR "/agentlogs-privacy");
        const QDateTime day = QDateTime::fromMSecsSinceEpoch(t0.flooredMillis(), Qt::UTC);
        // Fills the placeholders in a text; used for file names as well as contents, so dated
        // paths agree with the times inside.
        const auto fill = [&](QString text) {
            text.replace(QStringLiteral("@HOME@"), home());
            text.replace(QStringLiteral("@Y@"), day.toString(QStringLiteral("yyyy")));
            text.replace(QStringLiteral("@M@"), day.toString(QStringLiteral("MM")));
            text.replace(QStringLiteral("@D@"), day.toString(QStringLiteral("dd")));
            text.replace(QStringLiteral("@STAMP@"), day.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")));
            // The digits are seconds after `t0`: `@T90@` becomes the time a minute and a half
            // after it.
            static const QRegularExpression times(QStringLiteral("@T(\\d+)@"));
            QString out;
            qsizetype last = 0;
            // Copies the text between matches and puts a time in place of each. For `a@T5@b` the
            // loop adds `a` and the time and leaves `last` at 5, and the return adds `b`.
            for (auto it = times.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                out += text.mid(last, m.capturedStart() - last) + isoMillisText(*t0.addingSeconds(m.captured(1).toDouble()));
                last = m.capturedEnd();
            }
            return out + text.mid(last);
        };
        // Agent logs lie in folders starting with a dot, such as `.codex`, which the walk would
        // pass over without `Hidden`.
        QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile in(path);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            const QString target = home() + u'/' + fill(QDir(from).relativeFilePath(path));
            writeText(target, fill(QString::fromUtf8(in.readAll())).toUtf8());
            // Remembered for the test that appends to it. If several files match, the last one
            // visited is kept.
            if (target.contains(QStringLiteral("/.codex/"))) codexLog = target;
        }
    }

    // Writes just a `HEAD` and a `config`, with no git program involved. Without a remote the
    // config has no origin section.
    void repository(const char* relative, std::optional<QString> remote)
    {
        const QString git = home() + u'/' + QLatin1String(relative) + QStringLiteral("/.git");
        writeText(git + QStringLiteral("/HEAD"), "ref: refs/heads/main\n");
        QByteArray config = "[core]\n\trepositoryformatversion = 0\n";
        if (remote) config += "[remote \"origin\"]\n\turl = " + remote->toUtf8() + "\n";
        writeText(git + QStringLiteral("/config"), config);
    }

    // Turns sync on as the settings window does, then runs the first tick.
    void firstRun(bool titles)
    {
        QuorvelTest::waitFor(sync->updateSettings(true, titles));
        ASSERT_TRUE(tick());
        EXPECT_EQ(sync->problem(), std::nullopt);
    }

    // Gathers the ids from the uploads recorded since the requests were last cleared. Repeats are
    // kept, so a session sent twice counts twice.
    QStringList uploadedIds() const
    {
        QStringList ids;
        for (const auto& r : server.requests())
            if (r.method == "PUT" && r.path == sessionsPath)
                for (const QJsonValue& v : QJsonDocument::fromJson(r.body).object().value("sessions").toArray())
                    ids.append(v.toObject().value(QStringLiteral("sessionId")).toString());
        return ids;
    }

    void expectPrivate(bool titles)
    {
        const auto requests = server.requests();
        // Without this, a run that uploaded nothing would pass the checks for absent text.
        ASSERT_GE(server.agentActivity().sessions(email).size(), 3);
        bool sawTitle = false;
        for (const auto& request : requests) {
            const Sent sent = sentText(request);
            const std::string what = request.requestLine.toStdString();
            for (const QString& canary : otherCanaries) {
                EXPECT_FALSE(sent.whole.contains(canary)) << canary.toStdString() << " in " << what;
            }
            EXPECT_FALSE(sent.whole.contains(home())) << what;
            for (const QString& canary : titleCanaries) {
                // With titles off a title canary may appear nowhere. With titles on it may be in
                // the whole request, but must be gone once the titles are removed.
                if (!titles) {
                    EXPECT_FALSE(sent.whole.contains(canary)) << canary.toStdString() << " in " << what;
                }
                EXPECT_FALSE(sent.withoutTitles.contains(canary)) << canary.toStdString() << " outside a title in " << what;
                sawTitle = sawTitle || sent.whole.contains(canary);
            }
            // The hash may travel only in the call that stores this ignored repository, where it
            // is part of the path.
            const bool ignoreCall = request.method == "PUT" && request.path == ignoredPath + '/' + ignoredHash.toUtf8();
            if (!ignoreCall) {
                EXPECT_FALSE(sent.whole.contains(ignoredHash)) << what;
            }
        }
        // With titles on, at least one canary has to turn up, which also proves that the search
        // can find them.
        EXPECT_EQ(sawTitle, titles);
        EXPECT_EQ(count("PUT", ignoredPath + '/' + ignoredHash.toUtf8()), 1);
        // Sixty-four lower-case hex digits leave no room for a readable piece of the remote's
        // name.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(ignoredHash).hasMatch());
    }

    Instant t0;
    std::unique_ptr<QuorvelKit::AgentActivityLoader> loader;
    QString ignoredHash;
    QString codexLog;
};

} // namespace

TEST_F(ActivitySyncPrivacy, WithTitlesOffNoPromptTextLeaves)
{
    firstRun(false);
    expectPrivate(false);
}

TEST_F(ActivitySyncPrivacy, WithTitlesOnOnlyFirstLinesLeaveAsTitles)
{
    firstRun(true);
    expectPrivate(true);
}

TEST_F(ActivitySyncPrivacy, ANewUserTurnsSyncOnAndLaterPromptsFollow)
{
    firstRun(false);
    const QStringList first = uploadedIds();
    // Four ids sent and four sessions stored: together they show that no session was uploaded
    // twice.
    EXPECT_EQ(first.size(), 4) << first.join(u',').toStdString();
    EXPECT_EQ(server.agentActivity().sessions(email).size(), 4);

    Quorvel::ActivityWatcher::Seams seams;
    // The watcher gets the same clock as the rest of the test, so `advance` moves both.
    seams.now = [this] { return clock; };
    Quorvel::ActivityWatcher watcher(std::move(seams));
    // Watching has to begin before the log is appended to, or the change could go unnoticed.
    watcher.watch({AgentSource::claude, AgentSource::codex, AgentSource::copilot}, home());
    ASSERT_TRUE(watcher.isWatching());
    // From here on `uploadedIds` sees only the second upload.
    server.clearRequests();

    const Instant promptAt = *clock.addingSeconds(10);
    // Appends to a log already uploaded, so an existing session gets a new prompt instead of a new
    // session appearing. `arg` fills both `%1` marks with the same time.
    writeText(codexLog,
              QStringLiteral(R"({"timestamp":"%1","type":"event_msg","payload":{"type":"user_message","message":"next","images":[]}})"
                             "\n"
                             R"({"timestamp":"%1","type":"event_msg","payload":{"type":"task_started"}})"
                             "\n")
                  .arg(isoMillisText(promptAt))
                  .toUtf8(),
              QIODevice::Append);
    // File changes are reported by the system after a delay, so this keeps the event loop running
    // for up to ten seconds until the revision moves.
    QTRY_VERIFY_WITH_TIMEOUT(watcher.revision() > 0, 10000);

    EXPECT_FALSE(tick(watcher.revision())); // held back: the last attempt was just now
    // Gets past the hold after the last attempt, and also past the new prompt's time, ten seconds
    // ahead of the clock.
    advance(301);
    ASSERT_TRUE(tick(watcher.revision()));
    const QStringList next = uploadedIds();
    // Only the session whose log grew is sent; the other three stay as they were uploaded.
    ASSERT_EQ(next.size(), 1);
    EXPECT_TRUE(next[0].startsWith(QStringLiteral("codex:"))) << next[0].toStdString();
    // Sync has caught up with the change the watcher reported.
    EXPECT_EQ(sync->uploadedRevision(), watcher.revision());
}
