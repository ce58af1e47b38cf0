#include "ActivityUpload/ActivityUploader.h"

#include "Activity/AgentSessionUpload.h"
#include "AgentLogs/RepositoryIdentity.h"
#include "Support/Async.h"
#include "support/Async.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using QuorvelAPI::Instant;
using QuorvelKit::ActivityRepository;
using QuorvelKit::ActivityUploader;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentSession;
using QuorvelKit::AgentSessionUpload;
using QuorvelKit::AgentSource;
using QuorvelKit::IgnoredRepositories;

namespace {

const Instant uploadBase = Instant::fromMicros(1'700'000'000'000'000);
const Instant since = Instant::fromMicros(1'690'000'000'123'456); // microseconds kept

Instant later(double seconds) { return *uploadBase.addingSeconds(seconds); }

ActivityRepository uploadRepo(const QString& name)
{
    return ActivityRepository::make(QStringLiteral("origin:codehost/owner/") + name, name);
}

// The account the sync hands the uploader, as it always does once signed in.
const QString uploadAccount = QStringLiteral("User@Example.com");

// The repository as it goes up: under its hash for the account.
ActivityRepository sentRepo(const QString& name)
{
    ActivityRepository repository = uploadRepo(name);
    repository.identity = IgnoredRepositories::hash(*repository.identity, uploadAccount);
    return repository;
}

ActivityUploader::Session makeSession(int n, const QString& repoName = QStringLiteral("repo"),
                                      std::optional<QString> parent = std::nullopt)
{
    AgentSession s;
    s.id = QStringLiteral("claude:%1").arg(n);
    s.source = AgentSource::claude;
    s.parentID = std::move(parent);
    s.title = QStringLiteral("Session %1").arg(n);
    s.events = {{later(n), true}};
    return {s, uploadRepo(repoName)};
}

std::vector<ActivityUploader::Session> sessions(int count)
{
    std::vector<ActivityUploader::Session> list;
    // Held newest first: the upload sends oldest first.
    for (int n = count - 1; n >= 0; --n) list.push_back(makeSession(n));
    return list;
}

// A held send: the sender waits until the test opens the gate.
struct SendGate {
    QuorvelKit::Notifier notifier;
    bool open = false;
    bool waiting = false;
};

// Scripted session source and batch sender.
struct Script {
    std::vector<ActivityUploader::Session> list;
    std::vector<Instant> starts;
    std::vector<std::vector<QString>> batches; // session ids per call of the sender
    std::vector<AgentSessionUpload> sent;      // every value handed to the sender
    // Per call index: what the sender does.
    std::map<size_t, std::function<void()>> failures;
    std::shared_ptr<SendGate> gate;
    std::function<bool(const std::vector<AgentSessionUpload>&)> refuse;

    ActivityUploader::SessionSource source()
    {
        return [this](Instant start) -> QCoro::Task<std::vector<ActivityUploader::Session>> {
            starts.push_back(start);
            std::vector<ActivityUploader::Session> copy = list; // co_return moves an lvalue
            co_return copy;
        };
    }
    ActivityUploader::BatchSender sender()
    {
        return [this](std::vector<AgentSessionUpload> batch) -> QCoro::Task<void> {
            const size_t call = batches.size();
            std::vector<QString> ids;
            for (const auto& v : batch) ids.push_back(v.sessionID);
            sent.insert(sent.end(), batch.begin(), batch.end());
            batches.push_back(ids);
            if (const std::shared_ptr<SendGate> held = gate) {
                held->waiting = true;
                while (!held->open) co_await held->notifier.next();
            }
            if (auto f = failures.find(call); f != failures.end()) f->second();
            if (refuse && refuse(batch)) throw QuorvelKit::ActivityUploadRejected();
        };
    }
};

class ActivityUploaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("support/AgentActivityUploads.json")); }

    ActivityUploader::Counts upload(ActivityUploader& uploader, Script& script, Instant now,
                                    QSet<AgentSource> sources = {AgentSource::claude}, bool titles = false,
                                    Instant syncedSince = since,
                                    IgnoredRepositories ignoring = IgnoredRepositories(uploadAccount, {}))
    {
        return QuorvelTest::waitFor(uploader.upload(syncedSince, titles, sources, ignoring, now, script.source(),
                                                    script.sender()));
    }

    QJsonObject fileObject() const
    {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST_F(ActivityUploaderTest, FirstUploadSendsEverythingOldestFirstInBatchesAndRecordsIt)
{
    ActivityUploader uploader(file());
    Script script{.list = sessions(250)};
    const auto counts = upload(uploader, script, later(1000));

    EXPECT_EQ(counts, (ActivityUploader::Counts{250, 0}));
    ASSERT_EQ(script.batches.size(), 3u);
    EXPECT_EQ(script.batches[0].size(), 100u);
    EXPECT_EQ(script.batches[1].size(), 100u);
    EXPECT_EQ(script.batches[2].size(), 50u);
    EXPECT_EQ(script.batches[0].front(), QStringLiteral("claude:0"));
    EXPECT_EQ(script.batches[2].back(), QStringLiteral("claude:249"));
    ASSERT_EQ(script.starts.size(), 1u);
    EXPECT_EQ(script.starts[0], *later(1000).addingSeconds(-ActivityUploader::lookback));

    const QJsonObject stored = fileObject();
    const QStringList keys = stored.keys();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              (QSet<QString>{"syncedSince", "titles", "parserVersion", "sources", "ignored", "scannedAt", "sent"}));
    EXPECT_EQ(stored.value("parserVersion").toInt(), 2);
    EXPECT_EQ(stored.value("sent").toObject().size(), 250);
    EXPECT_EQ(stored.value("sent").toObject().value("claude:7").toString(),
              AgentSessionUpload::init(makeSession(7).session, sentRepo("repo"), false, false).digest());
}

// The server knows a repository only by its hash for the account: the
// remote never goes up, and without an account the repository stays here.
TEST_F(ActivityUploaderTest, RepositoriesGoUpByTheirHashAlone)
{
    for (const bool withAccount : {true, false}) {
        SCOPED_TRACE(withAccount ? "with an account" : "without an account");
        ActivityUploader uploader(std::nullopt);
        Script script{.list = {makeSession(1, "app")}};
        upload(uploader, script, later(1000), {AgentSource::claude}, false, since,
               withAccount ? IgnoredRepositories(uploadAccount, {}) : IgnoredRepositories());
        ASSERT_EQ(script.sent.size(), 1u);
        const std::optional<AgentSessionUpload::Repository>& repository = script.sent[0].repository;
        if (!withAccount) {
            EXPECT_FALSE(repository);
            continue;
        }
        ASSERT_TRUE(repository);
        EXPECT_EQ(repository->identity, IgnoredRepositories::hash(QStringLiteral("origin:codehost/owner/app"),
                                                                  QStringLiteral("user@example.com")));
        EXPECT_TRUE(QuorvelKit::RepositoryIdentity::isHash(repository->identity));
        EXPECT_EQ(repository->name, QStringLiteral("app"));
        EXPECT_FALSE(script.sent[0].json().contains("codehost"));
    }
}

TEST_F(ActivityUploaderTest, UnchangedSessionsAreNotSentAgainAndTheScanMovesOn)
{
    ActivityUploader uploader(file());
    Script script{.list = sessions(3)};
    upload(uploader, script, later(1000));
    script.batches.clear();

    EXPECT_EQ(upload(uploader, script, later(2000)), (ActivityUploader::Counts{0, 0}));
    EXPECT_TRUE(script.batches.empty());
    EXPECT_EQ(script.starts.back(), later(1000 - 60));
    EXPECT_EQ(QuorvelTest::waitFor(uploader.state()).scannedAt, later(2000));

    // One session changes: only it goes.
    script.list[0].session.events.push_back({later(1500), true});
    upload(uploader, script, later(3000));
    ASSERT_EQ(script.batches.size(), 1u);
    EXPECT_EQ(script.batches[0], std::vector<QString>{script.list[0].session.id});
}

TEST_F(ActivityUploaderTest, ChangedSettingsSendEverythingAgain)
{
    struct Case {
        const char* name;
        bool titles;
        Instant syncedSince;
    };
    for (const Case& c : {Case{"titles", true, since}, Case{"syncedSince", false, later(-5)}}) {
        ActivityUploader uploader(std::nullopt);
        Script script{.list = sessions(3)};
        upload(uploader, script, later(1000));
        script.batches.clear();
        upload(uploader, script, later(2000), {AgentSource::claude}, c.titles, c.syncedSince);
        ASSERT_EQ(script.batches.size(), 1u) << c.name;
        EXPECT_EQ(script.batches[0].size(), 3u) << c.name;
        EXPECT_EQ(script.starts.back(), *later(2000).addingSeconds(-ActivityUploader::lookback)) << c.name;
    }
}

TEST_F(ActivityUploaderTest, AddingAnAgentRescansAndRemovingOneDoesNot)
{
    ActivityUploader uploader(std::nullopt);
    Script script{.list = sessions(1)};
    upload(uploader, script, later(1000), {AgentSource::claude, AgentSource::codex});
    upload(uploader, script, later(2000), {AgentSource::claude});
    EXPECT_EQ(script.starts.back(), later(1000 - 60));
    upload(uploader, script, later(3000), {AgentSource::claude, AgentSource::copilot});
    EXPECT_EQ(script.starts.back(), *later(3000).addingSeconds(-ActivityUploader::lookback));
}

TEST_F(ActivityUploaderTest, IgnoringARepositoryRescansAndDropsItsEmptySubAgentSessions)
{
    ActivityUploader uploader(file());
    Script script{.list = {makeSession(1, "secret"), makeSession(2, "secret", QStringLiteral("claude:1")),
                           makeSession(3, "open")}};
    upload(uploader, script, later(1000));
    ASSERT_TRUE(fileObject().value("sent").toObject().contains("claude:2"));
    script.batches.clear();

    const IgnoredRepositories ignoring(uploadAccount,
                                       {IgnoredRepositories::hash(*uploadRepo("secret").identity, uploadAccount)});
    upload(uploader, script, later(2000), {AgentSource::claude}, false, since, ignoring);

    EXPECT_EQ(script.starts.back(), *later(2000).addingSeconds(-ActivityUploader::lookback));
    ASSERT_EQ(script.batches.size(), 1u);
    EXPECT_EQ(script.batches[0], std::vector<QString>{QStringLiteral("claude:1")});
    const QJsonObject sent = fileObject().value("sent").toObject();
    EXPECT_FALSE(sent.contains("claude:2"));
    EXPECT_TRUE(sent.contains("claude:3"));
}

TEST_F(ActivityUploaderTest, RefusedBatchesAreSentOneByOneAndRefusalsAreRecorded)
{
    ActivityUploader uploader(file());
    Script script{.list = sessions(3)};
    script.refuse = [](const std::vector<AgentSessionUpload>& batch) {
        return batch.size() > 1 || batch[0].sessionID == QStringLiteral("claude:1");
    };
    EXPECT_EQ(upload(uploader, script, later(1000)), (ActivityUploader::Counts{2, 1}));
    EXPECT_EQ(script.batches.size(), 4u);
    EXPECT_EQ(fileObject().value("sent").toObject().size(), 3);

    // Refused and recorded: not offered again while unchanged.
    script.batches.clear();
    EXPECT_EQ(upload(uploader, script, later(2000)), (ActivityUploader::Counts{0, 0}));
    EXPECT_TRUE(script.batches.empty());

    // A batch of one refused counts once.
    ActivityUploader single(std::nullopt);
    Script one{.list = sessions(1)};
    one.refuse = [](const auto&) { return true; };
    EXPECT_EQ(upload(single, one, later(1000)), (ActivityUploader::Counts{0, 1}));
    EXPECT_EQ(one.batches.size(), 1u);
}

TEST_F(ActivityUploaderTest, ANetworkFailureKeepsWhatWasSentAndTheOldScan)
{
    ActivityUploader uploader(file());
    Script script{.list = sessions(250)};
    script.failures[1] = [] { throw std::runtime_error("offline"); };
    EXPECT_THROW(upload(uploader, script, later(1000)), std::runtime_error);
    EXPECT_EQ(fileObject().value("sent").toObject().size(), 100);
    EXPECT_FALSE(fileObject().contains("scannedAt"));

    ActivityUploader reopened(file());
    Script again{.list = sessions(250)};
    EXPECT_EQ(upload(reopened, again, later(2000)), (ActivityUploader::Counts{150, 0}));
    ASSERT_EQ(again.batches.size(), 2u);
    EXPECT_EQ(again.batches[0].front(), QStringLiteral("claude:100"));
}

TEST_F(ActivityUploaderTest, StateFileReading)
{
    // No "sent": a fresh state, so the settings reset and everything goes.
    writeFile(R"({"titles":false,"parserVersion":2,"scannedAt":700000000})");
    EXPECT_EQ(QuorvelTest::waitFor(ActivityUploader(file()).state()), ActivityUploader::State{});

    // No "scannedAt" nor "sources": read, looks back 90 days, no rescan for any sources.
    const double sinceSeconds = (since.micros - 978'307'200'000'000) / 1e6;
    writeFile(QStringLiteral(R"({"syncedSince":%1,"titles":false,"parserVersion":2,"sent":{"claude:0":"x"}})")
                  .arg(sinceSeconds, 0, 'g', 17)
                  .toUtf8());
    ActivityUploader uploader(file());
    EXPECT_EQ(QuorvelTest::waitFor(uploader.state()).sent.size(), 1u);
    EXPECT_EQ(QuorvelTest::waitFor(uploader.state()).syncedSince, since);
    Script script{.list = sessions(1)};
    upload(uploader, script, later(1000), {AgentSource::copilot});
    EXPECT_EQ(script.starts.back(), *later(1000).addingSeconds(-ActivityUploader::lookback));
    EXPECT_EQ(script.batches.size(), 1u); // the recorded digest differs
}

TEST_F(ActivityUploaderTest, ForgetRemovesTheFileAndSaveMakesItAgain)
{
    ActivityUploader uploader(file());
    Script script{.list = sessions(2)};
    upload(uploader, script, later(1000));
    ASSERT_TRUE(QFile::exists(file()));
    QuorvelTest::waitFor(uploader.forget());
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(QuorvelTest::waitFor(uploader.state()), ActivityUploader::State{});
    QDir(dir.filePath("support")).removeRecursively();
    QuorvelTest::waitFor(uploader.save());
    EXPECT_TRUE(QFile::exists(file()));
}

TEST_F(ActivityUploaderTest, WithoutALocationNothingIsWritten)
{
    ActivityUploader uploader(std::nullopt);
    Script script{.list = sessions(2)};
    upload(uploader, script, later(1000));
    EXPECT_EQ(QuorvelTest::waitFor(uploader.state()).sent.size(), 2u);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ActivityUploaderTest, SyncedSinceSurvivesToTheMicrosecond)
{
    {
        ActivityUploader uploader(file());
        Script script{.list = sessions(2)};
        upload(uploader, script, later(1000));
    }
    ActivityUploader reopened(file());
    Script script{.list = sessions(2)};
    upload(reopened, script, later(2000));
    EXPECT_TRUE(script.batches.empty());
    EXPECT_EQ(script.starts.back(), later(1000 - 60));
}

TEST_F(ActivityUploaderTest, AForgetDuringASendLeavesTheSentDigestsInTheFreshState)
{
    ActivityUploader uploader(file());
    Script script{.list = sessions(2), .gate = std::make_shared<SendGate>()};
    auto running = QuorvelKit::attempt(uploader.upload(since, false, {AgentSource::claude}, {}, later(1000),
                                                       script.source(), script.sender()));
    QTRY_VERIFY_WITH_TIMEOUT(script.gate->waiting, 10000);
    QuorvelTest::waitFor(uploader.forget());
    EXPECT_FALSE(QFile::exists(file()));
    script.gate->open = true;
    script.gate->notifier.notify();
    const auto outcome = QuorvelTest::waitFor(std::move(running));
    ASSERT_FALSE(outcome.error);

    const QJsonObject stored = fileObject();
    EXPECT_EQ(stored.value("sent").toObject().size(), 2);
    EXPECT_FALSE(stored.contains("syncedSince"));
}
