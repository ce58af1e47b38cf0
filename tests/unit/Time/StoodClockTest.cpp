// The clock a test stands at an instant (tests/support/at-instant) is the
// clock of everything the test does: files written now are as old as the
// clock says through Qt's calls and stat() alike, a time set on a file is
// the time read back, and timed waits last as long as they are given (the
// monotonic clocks stay real). On the real clock these hold trivially.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

namespace {

qint64 statSeconds(const QString& path)
{
    struct stat buffer {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &buffer), 0);
    return qint64(buffer.st_mtime);
}

TEST(StoodClock, FileTimesFollowTheClock)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("log.jsonl"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}\n");
    file.flush();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_LE(std::abs(QFileInfo(path).lastModified().toSecsSinceEpoch() - now), 5);
    EXPECT_LE(std::abs(statSeconds(path) - now), 5);

    const QDateTime threeDaysAgo = QDateTime::fromSecsSinceEpoch(now - 3 * 86400);
    ASSERT_TRUE(file.setFileTime(threeDaysAgo, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), threeDaysAgo.toSecsSinceEpoch());
    EXPECT_EQ(statSeconds(path), threeDaysAgo.toSecsSinceEpoch());
}

TEST(StoodClock, TimedWaitsLastAsLongAsTheyAreGiven)
{
    // A thread that ends well within the wait is waited for…
    std::unique_ptr<QThread> quick(QThread::create([] { QThread::msleep(200); }));
    quick->start();
    EXPECT_TRUE(quick->wait(QDeadlineTimer(60000)));
    // …and a wait shorter than the thread lasts about as long as it was given.
    std::unique_ptr<QThread> slow(QThread::create([] { QThread::msleep(1500); }));
    slow->start();
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(slow->wait(QDeadlineTimer(300)));
    EXPECT_GE(waited.elapsed(), 250);
    slow->wait();
}

} // namespace
