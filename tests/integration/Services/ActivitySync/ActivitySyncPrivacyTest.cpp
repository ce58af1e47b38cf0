// A whole pull and upload against the stand-in over real agent logs: what
// leaves the computer, and the way a new user turns sync on.

#include "ActivitySyncHarness.h"
#include "PrivacyLogs.h"

#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "Services/ActivityWatcher/ActivityWatcher.h"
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

using namespace PrivacyLogs;

// Replaces the canned session list with the real loader over log files copied into the temporary
// home, and marks one repository as ignored. Sync is still off after SetUp, as it is for a new
// user.
class ActivitySyncPrivacy : public ActivitySyncHarness {
protected:
    void SetUp() override
    {
        ActivitySyncHarness::SetUp();
        // Replaces the harness's fixed date with the present, cut to whole milliseconds. The logs
        // are copied for a time one hour earlier, so they lie in the past of this clock.
        clock = Instant::fromMillis(QuorvelKit::AppClock::now().flooredMillis());
        t0 = *clock.addingSeconds(-3600);
        codexLog = copyLogs(home(), t0);
        loader = std::make_unique<QuorvelKit::AgentActivityLoader>(dir.filePath(QStringLiteral("ledger")));
        QuorvelKit::AgentActivityLoader* logs = loader.get();
        // Replaces the sync the base SetUp made. The lambda holds a plain pointer to the loader,
        // so the loader must outlive the sync.
        makeSync([logs](Instant start, QSet<AgentSource> sources, QString home) {
            return logs->sessionsForUpload(start, std::move(sources), std::move(home), std::nullopt);
        });
        loadMe();
        // The hash depends on the user's id, which is why the user is loaded first.
        ignoredHash = QuorvelKit::IgnoredRepositories::hash(
            *QuorvelKit::ActivityRepository::originKey(ignoredRemote), model.user->id);
        // The repository is put both in the set of ignored ones and, below, in the queue: the
        // first keeps its sessions from being uploaded, the second makes the sync tell the server
        // once.
        advisor.ignored = QuorvelKit::IgnoredRepositories(model.user->id, {ignoredHash});
        advisor.ignores = {{ignoredHash, true}};
        server.clearRequests();
    }

    void TearDown() override
    {
        // Destroys the sync first, because its session source points to the loader.
        ActivitySyncHarness::TearDown();
        loader.reset();
    }

    // Turns sync on as the settings window does, then runs the first tick.
    void firstRun(bool titles)
    {
        QuorvelTest::waitFor(sync->updateSettings(true, titles));
        ASSERT_TRUE(tick());
        EXPECT_EQ(sync->problem(), std::nullopt);
    }

    QStringList uploadedIds() const
    {
        QStringList ids;
        // Lists ids in the order sent and keeps repeats, so a session uploaded twice shows up
        // twice. Other requests are passed over.
        for (const auto& r : server.requests())
            if (r.method == "PUT" && r.path == sessionsPath)
                for (const QJsonValue& v : QJsonDocument::fromJson(r.body).object().value("sessions").toArray())
                    ids.append(v.toObject().value(QStringLiteral("sessionId")).toString());
        return ids;
    }

    // Searches every request recorded since the last clearing, so pulls and the settings change
    // are checked along with the uploads.
    void expectPrivate(bool titles)
    {
        const auto requests = server.requests();
        // Without sessions on the server the searches below would pass on nothing.
        ASSERT_GE(server.agentActivity().sessions(email).size(), 3);
        bool sawTitle = false;
        bool ideSent = false;
        for (const auto& request : requests) {
            const Sent sent = sentText(request);
            const std::string what = request.requestLine.toStdString();
            for (const QString& canary : otherCanaries) {
                EXPECT_FALSE(sent.whole.contains(canary)) << canary.toStdString() << " in " << what;
            }
            EXPECT_FALSE(sent.whole.contains(home())) << what;
            for (const QString& canary : titleCanaries) {
                if (!titles) {
                    EXPECT_FALSE(sent.whole.contains(canary)) << canary.toStdString() << " in " << what;
                }
                // Holds in both modes: even with titles on, prompt text may appear only inside a
                // title.
                EXPECT_FALSE(sent.withoutTitles.contains(canary)) << canary.toStdString() << " outside a title in " << what;
                sawTitle = sawTitle || sent.whole.contains(canary);
            }
            // The one request that may name the ignored repository's hash is the PUT that ignores
            // it.
            const bool ignoreCall = request.method == "PUT" && request.path == ignoredPath + '/' + ignoredHash.toUtf8();
            if (!ignoreCall) {
                EXPECT_FALSE(sent.whole.contains(ignoredHash)) << what;
            }
            // No path in any text of a session, titles included.
            const QMap<QString, QJsonObject> sessions = uploadedSessions(request);
            for (const QJsonObject& session : sessions) expectNoPath(session);
            // The IDE's session is titled with the user's words alone.
            if (sessions.contains(ideSession)) {
                ideSent = true;
                const QJsonValue title = sessions[ideSession].value(QStringLiteral("title"));
                if (titles) {
                    EXPECT_EQ(title.toString(), ideTitle);
                } else {
                    // Undefined means the key is absent; an empty or null title would fail here.
                    EXPECT_TRUE(title.isUndefined()) << title.toString().toStdString();
                }
            }
        }
        EXPECT_TRUE(ideSent) << "the session started from an IDE was not uploaded";
        // With titles on, at least one title canary must have been seen, which proves that the
        // search can find them; with titles off, none may be.
        EXPECT_EQ(sawTitle, titles);
        EXPECT_EQ(count("PUT", ignoredPath + '/' + ignoredHash.toUtf8()), 1);
        // Confirms that the text searched for above is a full hash of 64 lowercase hex digits and
        // not something short or empty that would make the searches meaningless.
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
    // Five ids sent and five sessions stored: each went out once.
    EXPECT_EQ(first.size(), 5) << first.join(u',').toStdString();
    EXPECT_EQ(server.agentActivity().sessions(email).size(), 5);

    Quorvel::ActivityWatcher::Seams seams;
    seams.now = [this] { return clock; };
    Quorvel::ActivityWatcher watcher(std::move(seams));
    watcher.watch({AgentSource::claude, AgentSource::codex, AgentSource::copilot}, home());
    ASSERT_TRUE(watcher.isWatching());
    // From here on uploadedIds() sees only what the appended prompt causes.
    server.clearRequests();

    const Instant promptAt = *clock.addingSeconds(10);
    // Appending keeps the earlier lines, so the existing codex log grows and the other logs stay
    // as they were.
    writeText(codexLog, codexPrompt(promptAt), QIODevice::Append);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.revision() > 0, 10000);

    EXPECT_FALSE(tick(watcher.revision())); // held back: the last attempt was just now
    // One second past the 300 second wait. The raised watcher revision makes the upload due well
    // before the 1800 seconds of an unchanged one.
    advance(301);
    ASSERT_TRUE(tick(watcher.revision()));
    const QStringList next = uploadedIds();
    // The four unchanged sessions are not sent again.
    ASSERT_EQ(next.size(), 1);
    EXPECT_TRUE(next[0].startsWith(QStringLiteral("codex:"))) << next[0].toStdString();
    EXPECT_EQ(sync->uploadedRevision(), watcher.revision());
}
