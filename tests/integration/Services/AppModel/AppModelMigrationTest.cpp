// Moving the refresh token, the remembered user and the store of former
// hosted addresses to the current one, with real database files.

#include "Client/URLLoadingTransport.h"
#include "Connection/MemoryTokenStore.h"
#include "Records/WorkspaceSummary.h"
#include "Services/AppModel/AppModel.h"
#include "Store/LocalStore.h"
#include "Support/AbsoluteText.h"
#include "Support/UserDefaults.h"
#include "support/AppDesktop.h"
#include "support/Async.h"
#include "support/DataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Quorvel::AppModel;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::LocalStore;

// Runs the move from former hosted addresses to the current one over tokens and defaults in memory
// and real SQLite files, then compares both sides. All state hangs on an address: key() names the
// token, accountKey() the remembered user and storePath() the database. Each database carries one
// marker document, whose id tells which database ended up at a path. Most tests fill the former
// address, call migrate() and read both addresses back; the last one builds a whole model instead.
// File lists are taken before markers, because opening a database can change the files beside it.
const QUrl cloud(QStringLiteral("https://cloud.example"));
const QUrl former(QStringLiteral("https://old.example"));
const QString user = QStringLiteral("u1");
const QString markerKey = QStringLiteral("marker");
// The database, its write-ahead log and its shared memory. filesAt() reports in this order, so the
// lists it is compared with must keep it.
const char* const suffixes[] = {"", "-wal", "-shm"};

// A token store whose writes are lost without an error (a keychain that
// said yes and kept nothing).
class ForgetfulTokenStore final : public QuorvelKit::TokenStore {
public:
    std::optional<QString> get(const QString& key) const override { return kept.get(key); }
    void set(const QString&, const QString&) override {}
    void remove(const QString& key) override { kept.remove(key); }
    // Open to the tests, which can place a token here past the set() that loses it.
    QuorvelKit::MemoryTokenStore kept;
};

QString key(const QUrl& url) { return QuorvelKit::absoluteText(url); }
QString accountKey(const QUrl& url) { return QStringLiteral("account:") + key(url); }

class AppModelMigrationTest : public ::testing::Test {
protected:
    static QString storePath(const QUrl& server) { return LocalStore::fileURL(server, user).toLocalFile(); }

    // A database at `path` as a crash leaves it: what was written is in the
    // log, which lies beside it with the shared memory.
    void writeCrashImage(const QString& path, const QString& marker)
    {
        // Named after the marker, so two images made in one test do not share a scratch database.
        const QString scratch = m_scratch.filePath(marker + QStringLiteral(".sqlite"));
        // Has to stay open while the files are copied: closing the last connection makes SQLite
        // write the log back into the database and delete it.
        LocalStore store(QUrl::fromLocalFile(scratch));
        QuorvelTest::waitFor(store.saveDocument(WorkspaceSummary{.id = marker}, markerKey));
        // QFile::copy creates no folders and refuses to overwrite, so the folder must exist and
        // the target files must not.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        for (const char* suffix : suffixes)
            ASSERT_TRUE(QFile::copy(scratch + QLatin1String(suffix), path + QLatin1String(suffix))) << suffix;
    }

    // A database closed as usual: no log beside it.
    static void writeClosedDatabase(const QString& path, const QString& marker)
    {
        {
            // The inner block closes the store before the check below, which folds the log into
            // the database; writeCrashImage() avoids just that.
            LocalStore store(QUrl::fromLocalFile(path));
            QuorvelTest::waitFor(store.saveDocument(WorkspaceSummary{.id = marker}, markerKey));
        }
        ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }

    // The marker as a fresh connection reads it.
    static std::optional<QString> markerAt(const QString& path)
    {
        // Opening a path creates a missing database, so without this check a mere look would leave
        // a file behind.
        if (!QFile::exists(path)) return std::nullopt;
        // Reads through whatever log lies beside the database, so the right marker also shows that
        // the two belong together.
        LocalStore store(QUrl::fromLocalFile(path));
        const auto found = QuorvelTest::waitFor(store.loadDocument<WorkspaceSummary>(markerKey));
        return found ? std::optional(found->id) : std::nullopt;
    }

    static QStringList filesAt(const QString& path)
    {
        QStringList found;
        for (const char* suffix : suffixes)
            if (QFile::exists(path + QLatin1String(suffix))) found.append(QString::fromLatin1(suffix));
        return found;
    }

    void rememberAtFormer(const QUrl& address)
    {
        // The token store takes the value first and the key second, the defaults the other way
        // round; both token arguments are strings, so a swap would compile.
        tokens.set(QStringLiteral("rt-former"), key(address));
        defaults.setValue(accountKey(address), user);
    }

    void migrate(const QList<QUrl>& formers = {former}) { AppModel::migrateFormerServer(cloud, formers, tokens, defaults); }

    // Declared first, so the data folder that holds the store paths is there before the other
    // members and outlasts them.
    const QuorvelTest::DataHome home;
    QTemporaryDir m_scratch;
    QuorvelKit::MemoryTokenStore tokens;
    QuorvelKit::MemoryUserDefaults defaults;
};

const QStringList allFiles{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};

TEST_F(AppModelMigrationTest, TheFormerStateMovesWholeAndTheStoreReadsBackWithItsLog)
{
    rememberAtFormer(former);
    writeCrashImage(storePath(former), QStringLiteral("former"));
    migrate();

    EXPECT_EQ(tokens.get(key(cloud)), QStringLiteral("rt-former"));
    EXPECT_EQ(tokens.get(key(former)), std::nullopt);
    EXPECT_EQ(defaults.value(accountKey(cloud)), QVariant(user));
    EXPECT_FALSE(defaults.contains(accountKey(former)));
    // Records the current address, which a later start can treat as a former one, as the next test
    // does.
    EXPECT_EQ(defaults.value(QStringLiteral("cloudServer")), QVariant(QStringLiteral("https://cloud.example")));
    EXPECT_EQ(filesAt(storePath(former)), QStringList{});
    EXPECT_EQ(filesAt(storePath(cloud)), allFiles);
    // The crash image keeps what was written in its log, so this marker is readable only if the
    // log moved along with the database.
    EXPECT_EQ(markerAt(storePath(cloud)), QStringLiteral("former"));
}

TEST_F(AppModelMigrationTest, TheHostedAddressOfTheLastStartIsACandidateToo)
{
    const QUrl older(QStringLiteral("https://older.example"));
    defaults.setValue(QStringLiteral("cloudServer"), key(older));
    rememberAtFormer(older);
    // With an empty list, the address kept under "cloudServer" is the only possible source of the
    // move.
    migrate({});
    EXPECT_EQ(tokens.get(key(cloud)), QStringLiteral("rt-former"));
    EXPECT_EQ(defaults.value(accountKey(cloud)), QVariant(user));
    EXPECT_EQ(defaults.value(QStringLiteral("cloudServer")), QVariant(QStringLiteral("https://cloud.example")));
}

TEST_F(AppModelMigrationTest, PlainHttpAndTheHostedAddressItselfAreLeftAlone)
{
    const QUrl plain(QStringLiteral("http://old.example"));
    rememberAtFormer(plain);
    writeCrashImage(storePath(plain), QStringLiteral("plain"));
    tokens.set(QStringLiteral("rt-cloud"), key(cloud));
    // The current address stands in its own list of former ones; treated like one of them, it
    // would lose the token set above.
    migrate({plain, cloud});

    EXPECT_EQ(tokens.get(key(plain)), QStringLiteral("rt-former"));
    EXPECT_EQ(tokens.get(key(cloud)), QStringLiteral("rt-cloud"));
    EXPECT_EQ(defaults.value(accountKey(plain)), QVariant(user));
    EXPECT_FALSE(defaults.contains(accountKey(cloud)));
    EXPECT_EQ(filesAt(storePath(plain)), allFiles);
    EXPECT_EQ(filesAt(storePath(cloud)), QStringList{});
}

TEST_F(AppModelMigrationTest, AHostedTokenStaysAndTheFormerOneGoes)
{
    rememberAtFormer(former);
    tokens.set(QStringLiteral("rt-cloud"), key(cloud));
    migrate();
    // The token already at the current address wins; the former one is removed, not copied over
    // it.
    EXPECT_EQ(tokens.get(key(cloud)), QStringLiteral("rt-cloud"));
    EXPECT_EQ(tokens.get(key(former)), std::nullopt);
}

TEST_F(AppModelMigrationTest, AFormerTokenStaysWhenTheHostedKeyDidNotKeepIt)
{
    ForgetfulTokenStore forgetful;
    forgetful.kept.set(QStringLiteral("rt-former"), key(former));
    AppModel::migrateFormerServer(cloud, {former}, forgetful, defaults);
    // The write reported no error and yet kept nothing, so the former token may go only once the
    // new key really holds it; otherwise the sign-in would be lost.
    EXPECT_EQ(forgetful.get(key(former)), QStringLiteral("rt-former"));
    EXPECT_EQ(forgetful.get(key(cloud)), std::nullopt);

    // A store that refuses every write keeps the former token too.
    tokens.set(QStringLiteral("rt-former"), key(former));
    // Switched on after the former token is in place, since the setup's own write would be refused
    // as well.
    tokens.failWrites(QuorvelKit::TokenStoreError(QuorvelKit::TokenStoreError::Kind::refused, QStringLiteral("Locked.")));
    migrate();
    EXPECT_EQ(tokens.get(key(former)), QStringLiteral("rt-former"));
    EXPECT_EQ(tokens.get(key(cloud)), std::nullopt);
}

TEST_F(AppModelMigrationTest, AHostedUserKeepsItsPlaceAndNoFileMoves)
{
    rememberAtFormer(former);
    // Another user than the former address remembers. storePath(cloud) still means the path of
    // "u1", which must stay empty.
    defaults.setValue(accountKey(cloud), QStringLiteral("u2"));
    writeCrashImage(storePath(former), QStringLiteral("former"));
    migrate();
    EXPECT_FALSE(defaults.contains(accountKey(former)));
    EXPECT_EQ(defaults.value(accountKey(cloud)), QVariant(QStringLiteral("u2")));
    // The remembered user is dropped from the former address, but its files stay there, since the
    // current address belongs to "u2".
    EXPECT_EQ(filesAt(storePath(former)), allFiles);
    EXPECT_EQ(filesAt(storePath(cloud)), QStringList{});
    EXPECT_EQ(markerAt(storePath(former)), QStringLiteral("former"));
}

TEST_F(AppModelMigrationTest, ADatabaseAtTheHostedPathNeverMeetsTheFormerLog)
{
    rememberAtFormer(former);
    writeCrashImage(storePath(former), QStringLiteral("former"));
    // Leaves a single file without a log, so a log that turns up beside it later can only have
    // come from the former address.
    writeClosedDatabase(storePath(cloud), QStringLiteral("hosted"));
    migrate();

    EXPECT_EQ(filesAt(storePath(former)), allFiles);
    // One empty suffix stands for the database alone. A foreign log beside it could damage it or
    // hide its contents, so none of the three former files moves.
    EXPECT_EQ(filesAt(storePath(cloud)), QStringList{QString()});
    EXPECT_EQ(markerAt(storePath(cloud)), QStringLiteral("hosted"));
    EXPECT_EQ(markerAt(storePath(former)), QStringLiteral("former"));
}

TEST_F(AppModelMigrationTest, LogsWithoutTheirDatabaseAtTheHostedPathGiveWayToTheMovedOne)
{
    rememberAtFormer(former);
    writeCrashImage(storePath(former), QStringLiteral("former"));
    // The log of a database that is gone.
    writeCrashImage(storePath(cloud), QStringLiteral("stray"));
    // Leaves only the stray log and shared memory. With no database at the current path the move
    // goes ahead, but these leftovers must not end up beside the moved one.
    ASSERT_TRUE(QFile::remove(storePath(cloud)));
    migrate();
    EXPECT_EQ(filesAt(storePath(former)), QStringList{});
    EXPECT_EQ(markerAt(storePath(cloud)), QStringLiteral("former"));
}

TEST_F(AppModelMigrationTest, WithAnOwnServerNothingMoves)
{
    const QUrl older(QStringLiteral("https://older.example"));
    // A server of the user's own is in use, so the hosted address plays no part in this start.
    defaults.setValue(QStringLiteral("ownServer"), QStringLiteral("https://time.example.org"));
    defaults.setValue(QStringLiteral("cloudServer"), key(older));
    rememberAtFormer(former);

    QNetworkAccessManager manager;
    AppModel::Seams seams;
    seams.deviceName = QStringLiteral("Linux app on box");
    // The empty deleters lend the fixture's objects to the model, which must not delete them; as a
    // local variable it is gone before they are.
    const std::unique_ptr<AppModel> model = QuorvelTest::makeAppModel(
        {.tokens = std::shared_ptr<QuorvelKit::TokenStore>(&tokens, [](QuorvelKit::TokenStore*) {}),
         .urlSession = {&manager, std::make_shared<QuorvelAPI::URLLoadingTransport>(&manager)},
         .defaults = std::shared_ptr<QuorvelKit::UserDefaults>(&defaults, [](QuorvelKit::UserDefaults*) {}),
         .fixedServer = std::nullopt,
         .cloud = cloud,
         .formerServers = {former},
         .cloudWebApp = cloud,
         .seams = seams});
    EXPECT_EQ(model->server(), QUrl(QStringLiteral("https://time.example.org")));
    // Even the recorded address is unchanged, so the older one remains on record for a later move.
    EXPECT_EQ(defaults.value(QStringLiteral("cloudServer")), QVariant(key(older)));
    EXPECT_EQ(tokens.get(key(former)), QStringLiteral("rt-former"));
    EXPECT_EQ(defaults.value(accountKey(former)), QVariant(user));
}

} // namespace
