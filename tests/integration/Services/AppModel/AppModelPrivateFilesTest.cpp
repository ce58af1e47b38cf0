// What the app writes in the user's folders is the user's alone: under a
// umask of 022, a first start signed in against the stand-in leaves its data
// folder 0700 and the store (with its WAL files), the settings, the ledger
// and the upload state 0600; files an earlier version left readable are made
// private when the app opens them.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "ActivityUpload/ActivityUploader.h"
#include "AgentLogs/ActivityLedger.h"

#include <QDir>

#include <sys/stat.h>

using namespace AppModelTesting;

namespace {

// The permission bits of a file or folder (not following a link); -1 when it is missing.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 07777);
}

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_previous;
};

class AppModelPrivateFilesTest : public AppModelHarness {
protected:
    QString settingsPath() const { return home.path() + QStringLiteral("/config/Quorvel/Quorvel.json"); }
    QString dataFolder() const { return home.path() + QStringLiteral("/Quorvel"); }
    UmaskScope mask{022};
};

} // namespace

TEST_F(AppModelPrivateFilesTest, AFirstStartKeepsEveryFileForTheUserAlone)
{
    auto settings = std::make_shared<QuorvelKit::SettingsUserDefaults>(settingsPath(), QString());
    QuorvelTest::AppModelParts parts = modelParts();
    parts.defaults = settings;
    model = QuorvelTest::makeAppModel(std::move(parts));
    QuorvelTest::waitFor(model->start());
    QuorvelTest::waitFor(model->signIn(email, password));
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
    ASSERT_TRUE(runUntil([&] { return storedDocument(QStringLiteral("workspace:") + workspace); }));
    settings.reset(); // the model keeps its own reference; this writes nothing
    model->setSection(Quorvel::AppSection(Quorvel::AppSection::reports));

    ASSERT_TRUE(model->me());
    const QString store = storePath(model->me()->id);
    QuorvelKit::ActivityLedger ledger(*QuorvelKit::ActivityLedger::defaultDirectory());
    QuorvelKit::ActivityLedger::Record record;
    record.path = QStringLiteral("/home/ann/.claude/projects/p/session.jsonl");
    ASSERT_TRUE(ledger.store(record, true));
    ledger.saveManifest();
    {
        QuorvelKit::ActivityUploader uploader(QuorvelKit::ActivityUploader::fileURL());
        QuorvelTest::waitFor(uploader.save());
    }
    // While the store is open, its WAL files are there too.
    for (const QString& file : {store, store + QStringLiteral("-wal"), store + QStringLiteral("-shm"),
                                *QuorvelKit::ActivityUploader::fileURL()})
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    model.reset(); // the settings are written when their last user goes
    EXPECT_EQ(modeOf(settingsPath()), 0600);
    EXPECT_EQ(modeOf(dataFolder()), 0700);
    EXPECT_EQ(modeOf(dataFolder() + QStringLiteral("/AgentActivity")), 0700);
    EXPECT_EQ(modeOf(QFileInfo(settingsPath()).path()), 0700);
    const QStringList ledgerFiles = QDir(dataFolder() + QStringLiteral("/AgentActivity")).entryList(QDir::Files);
    ASSERT_GE(ledgerFiles.size(), 2); // the record and the manifest
    for (const QString& name : ledgerFiles)
        EXPECT_EQ(modeOf(dataFolder() + QStringLiteral("/AgentActivity/") + name), 0600) << name.toStdString();
}

TEST_F(AppModelPrivateFilesTest, FilesAnEarlierVersionLeftReadableBecomePrivate)
{
    const QString store = storePath(QStringLiteral("u1"));
    QDir().mkpath(dataFolder());
    QDir().mkpath(QFileInfo(settingsPath()).path());
    ::chmod(QFile::encodeName(dataFolder()).constData(), 0755);
    ::chmod(QFile::encodeName(QFileInfo(settingsPath()).path()).constData(), 0755);
    for (const QString& file : {store, store + QStringLiteral("-shm"), settingsPath()}) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        ::chmod(QFile::encodeName(file).constData(), 0644);
    }
    QuorvelKit::SettingsUserDefaults settings(settingsPath(), QString());
    const std::shared_ptr<QuorvelKit::LocalStore> opened = AppModel::defaultOpenStore(serverURL(), QStringLiteral("u1"));

    EXPECT_EQ(modeOf(dataFolder()), 0700);
    EXPECT_EQ(modeOf(QFileInfo(settingsPath()).path()), 0700);
    for (const QString& file : {store, store + QStringLiteral("-shm"), settingsPath()})
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
}
