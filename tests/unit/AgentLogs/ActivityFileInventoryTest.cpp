/*
 * Tests a directory walk that lists ".jsonl" files and remembers the listing of each folder
 * between calls, and the file stamp by which changes are told. Tree gives a test an empty root and
 * an inventory whose callback notes the folders read during the last walk. A test then changes the
 * disk, lists again and checks both the files found and the folders read to find them, or looks
 * into the cache itself. The last two tests take the stamp alone: what moves it, how links and
 * missing paths come out, and its stored form.
 */
#include "AgentLogs/ActivityFileInventory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using QuorvelKit::ActivityFileInventory;
using QuorvelKit::ActivityFileStamp;

namespace {

// Makes the parent folders first, so a test can name a deep path directly. The default mode
// empties an existing file; QIODevice::Append keeps its content. A failed ASSERT ends this helper
// only, and the test that called it goes on.
void writeFile(const QString& path, const QByteArray& bytes = "{}\n", QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(mode)) << path.toStdString();
    f.write(bytes);
}

// The target need not exist, and the link itself is made at the second path.
void makeSymlink(const QString& target, const QString& at)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

// Sets both times of a path (not following a link) to a fixed moment.
void setTimes(const QString& path, qint64 seconds)
{
    // The first element is the access time, the second the modification time. The status change
    // time cannot be set this way: the call itself moves it to the present.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Paths of the listed files relative to `root`.
QStringList relative(const std::vector<ActivityFileInventory::File>& files, const QString& root)
{
    QStringList out;
    // The extra 1 skips the slash after the root: "/tmp/t/logs/a/b.jsonl" becomes "a/b.jsonl". The
    // order is left as the inventory returned it, so comparing the result checks the sorting too.
    for (const auto& f : files) out.append(f.path.mid(root.size() + 1));
    return out;
}

// The members are initialized in this order, and root needs temp to exist already. The callback
// holds this, so a Tree has to stay where it was built.
struct Tree {
    QTemporaryDir temp;
    QString root = temp.path() + "/logs";
    QStringList reads;
    ActivityFileInventory inventory;

    Tree()
    {
        QDir().mkpath(root);
        // Keeps the leading slash, unlike relative(): folder b is noted as "/b" and the root
        // itself as an empty string.
        inventory.onDirectoryRead = [this](const QString& path) { reads.append(path.mid(root.size())); };
    }
    QStringList list(qint64 depth = std::numeric_limits<qint64>::max())
    {
        // Emptied before the walk, so reads afterwards holds the folders of this walk alone.
        reads.clear();
        return relative(inventory.list(root, depth), root);
    }
};

} // namespace

TEST(ActivityFileInventory, ListsRegularLogFilesSortedWithoutFollowingLinks)
{
    Tree t;
    // Besides plain names at several depths, these hold an upper-case suffix, a further suffix, a
    // hidden file and files in hidden folders, both at the top and deeper down. None of those five
    // may be listed.
    for (const char* name : {"z.jsonl", "b/y.jsonl", "a.jsonl", "b/a.jsonl", "x.JSONL", "x.jsonl.bak", ".hidden.jsonl",
                             ".dot/in.jsonl", "b/.dot/deep.jsonl", "c/d/e/f.jsonl"})
        writeFile(t.root + "/" + name);
    // A folder with a fitting name is not a log file.
    QDir().mkpath(t.root + "/dir.jsonl");
    QDir().mkpath(t.temp.path() + "/outside");
    writeFile(t.temp.path() + "/outside/o.jsonl");
    // Both links lead to a real log outside the root, so following either one would add an entry
    // to the list.
    makeSymlink(t.temp.path() + "/outside", t.root + "/linkedFolder");
    makeSymlink(t.temp.path() + "/outside/o.jsonl", t.root + "/linked.jsonl");

    EXPECT_EQ(t.list(), (QStringList{"a.jsonl", "b/a.jsonl", "b/y.jsonl", "c/d/e/f.jsonl", "z.jsonl"}));
    // At depth 0 just the files directly in the root remain: a.jsonl and z.jsonl.
    const auto files = t.inventory.list(t.root, 0);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].url().toLocalFile(), t.root + "/a.jsonl");
    EXPECT_EQ(files[0].stamp, *ActivityFileStamp::of(t.root + "/a.jsonl"));
    EXPECT_TRUE(files[0].stamp.isRegularFile);
}

TEST(ActivityFileInventory, DepthLimit)
{
    Tree t;
    writeFile(t.root + "/top.jsonl");
    writeFile(t.root + "/a/b.jsonl");
    writeFile(t.root + "/a/c/d.jsonl");
    // Depth counts the folders below the root: 0 stays in the root, 1 reaches a, and 2 reaches
    // a/c.
    EXPECT_EQ(t.list(0), (QStringList{"top.jsonl"}));
    EXPECT_EQ(t.list(1), (QStringList{"a/b.jsonl", "top.jsonl"}));
    EXPECT_EQ(t.list(2), (QStringList{"a/b.jsonl", "a/c/d.jsonl", "top.jsonl"}));
    // The listing of a/c is dropped once a walk no longer reaches it.
    EXPECT_TRUE(t.inventory.directories.contains(t.root + "/a/c"));
    t.list(1);
    EXPECT_FALSE(t.inventory.directories.contains(t.root + "/a/c"));
}

TEST(ActivityFileInventory, MissingOrLinkedRootGivesNothing)
{
    QTemporaryDir temp;
    writeFile(temp.path() + "/real/a.jsonl");
    makeSymlink(temp.path() + "/real", temp.path() + "/linked");
    ActivityFileInventory inventory;
    // The root is held to the same rule as the entries below it: a link to a folder is not a
    // folder, though its target holds a log. Neither call may leave a listing in the cache.
    EXPECT_TRUE(inventory.list(temp.path() + "/linked", 5).empty());
    EXPECT_TRUE(inventory.list(temp.path() + "/missing", 5).empty());
    EXPECT_EQ(inventory.directories.count(), 0);

    // A root that disappears takes its cached listings with it.
    EXPECT_EQ(inventory.list(temp.path() + "/real", 5).size(), 1u);
    EXPECT_EQ(inventory.directories.count(), 1);
    QDir(temp.path() + "/real").removeRecursively();
    EXPECT_TRUE(inventory.list(temp.path() + "/real", 5).empty());
    EXPECT_EQ(inventory.directories.count(), 0);
    // The byte count has to come back to exactly 0, so what a listing added must be taken off in
    // full when it is removed.
    EXPECT_EQ(inventory.directories.bytes(), 0);
}

TEST(ActivityFileInventory, ReadsOnlyChangedDirectories)
{
    Tree t;
    writeFile(t.root + "/a/1.jsonl");
    writeFile(t.root + "/b/2.jsonl");
    writeFile(t.root + "/b/c/3.jsonl");
    t.list();
    // One read each for the root, a, b and b/c.
    EXPECT_EQ(t.reads.size(), 4);

    EXPECT_EQ(t.list(), (QStringList{"a/1.jsonl", "b/2.jsonl", "b/c/3.jsonl"}));
    EXPECT_TRUE(t.reads.isEmpty()) << t.reads.join(", ").toStdString();

    setTimes(t.root + "/b", 1000); // the stamp changes even on a coarse clock
    writeFile(t.root + "/b/4.jsonl");
    EXPECT_EQ(t.list(), (QStringList{"a/1.jsonl", "b/2.jsonl", "b/4.jsonl", "b/c/3.jsonl"}));
    // Just b is read again. The root's listing and that of b/c still hold, although one lies above
    // the changed folder and the other below it.
    EXPECT_EQ(t.reads, (QStringList{"/b"}));

    // A file that only grows changes no directory.
    writeFile(t.root + "/a/1.jsonl", "more\n", QIODevice::Append);
    t.list();
    EXPECT_TRUE(t.reads.isEmpty());
}

TEST(ActivityFileInventory, PrunesDeletedFoldersUnderItsRootOnly)
{
    Tree t;
    QTemporaryDir other;
    writeFile(other.path() + "/o/x.jsonl");
    writeFile(t.root + "/gone/x.jsonl");
    writeFile(t.root + "/kept/x.jsonl");
    writeFile(t.root + "x/sibling.jsonl"); // a folder whose name begins with the root's
    // Three roots share one inventory, and so one cache and one byte count.
    t.inventory.list(other.path(), 5);
    t.inventory.list(t.root + "x", 5);
    t.list();
    const qint64 bytesBefore = t.inventory.directories.bytes();
    // Makes sure the listing was cached, so that its absence further down means it was removed.
    ASSERT_TRUE(t.inventory.directories.contains(t.root + "/gone"));

    QDir(t.root + "/gone").removeRecursively();
    EXPECT_EQ(t.list(), (QStringList{"kept/x.jsonl"}));
    EXPECT_FALSE(t.inventory.directories.contains(t.root + "/gone"));
    EXPECT_LT(t.inventory.directories.bytes(), bytesBefore);
    EXPECT_TRUE(t.inventory.directories.contains(other.path() + "/o"));
    // As plain text the root ".../logs" is also the beginning of ".../logsx". Pruning has to
    // compare whole folder names, or it would drop the sibling's listing too.
    EXPECT_TRUE(t.inventory.directories.contains(t.root + "x"));
}

// Root reads what its permissions refuse; run as root, the test runs itself
// again in a child that keeps no capability (setpriv), where they hold.
TEST(ActivityFileInventory, UnreadableDirectoryIsEmptyUntilItChanges)
{
    // The variable marks the child. It still runs as user 0, so without the mark it would start a
    // child of its own, and so on.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QUORVEL_WITHOUT_CAPABILITIES")) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        ASSERT_FALSE(setpriv.isEmpty()) << "setpriv (util-linux) is needed to run this as root";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_WITHOUT_CAPABILITIES"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // A program started by user 0 would gain the capabilities in the bounding set again, so
        // that set is emptied along with the inheritable one.
        child.start(setpriv, {QStringLiteral("--bounding-set=-all"), QStringLiteral("--inh-caps=-all"),
                              QStringLiteral("--no-new-privs"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=ActivityFileInventory.UnreadableDirectoryIsEmptyUntilItChanges")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // A filter that matches no test also ends with exit code 0, so the output has to show that
        // one test passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    Tree t;
    writeFile(t.root + "/locked/a.jsonl");
    writeFile(t.root + "/open/b.jsonl");
    // 0300 leaves write and search permission but no read permission: the folder can still be
    // stamped, while its entries cannot be listed.
    ASSERT_EQ(::chmod(QFile::encodeName(t.root + "/locked").constData(), 0300), 0);
    EXPECT_EQ(t.list(), (QStringList{"open/b.jsonl"}));
    EXPECT_TRUE(t.reads.contains("/locked"));
    EXPECT_EQ(t.list(), (QStringList{"open/b.jsonl"}));
    // The failed read was cached as an empty listing, so an unchanged folder is not tried again on
    // each walk.
    EXPECT_TRUE(t.reads.isEmpty());

    // chmod leaves the modification time as it was, so a stamp made of that time alone would miss
    // this change. Read permission is also needed for the temporary folder to be removed at the
    // end.
    ASSERT_EQ(::chmod(QFile::encodeName(t.root + "/locked").constData(), 0700), 0); // a new status change time
    EXPECT_EQ(t.list(), (QStringList{"locked/a.jsonl", "open/b.jsonl"}));
    EXPECT_EQ(t.reads, (QStringList{"/locked"}));
}

TEST(ActivityFileStamp, FollowsChangesAndNeverLinks)
{
    QTemporaryDir temp;
    const QString path = temp.path() + "/log.jsonl";
    writeFile(path, "a\n");
    setTimes(path, 1000);
    const ActivityFileStamp before = *ActivityFileStamp::of(path);
    EXPECT_EQ(*ActivityFileStamp::of(path), before);
    // Equal stamps must have equal hashes, or a hash table would not find them again.
    EXPECT_EQ(qHash(*ActivityFileStamp::of(path)), qHash(before));
    EXPECT_EQ(before.seconds, 1000);
    EXPECT_EQ(before.size, 2);
    EXPECT_TRUE(before.isRegularFile);
    EXPECT_FALSE(before.isDirectory);

    writeFile(path, "b\n", QIODevice::Append);
    const ActivityFileStamp appended = *ActivityFileStamp::of(path);
    // Two bytes and two more. Appending also moves the time from 1000 to the present, while the
    // inode stays the same.
    EXPECT_EQ(appended.size, 4);
    EXPECT_NE(appended.seconds, before.seconds);
    EXPECT_EQ(appended.inode, before.inode);

    setTimes(path, 2000);
    const ActivityFileStamp touched = *ActivityFileStamp::of(path);
    EXPECT_EQ(touched.size, appended.size);
    EXPECT_EQ(touched.inode, appended.inode);
    EXPECT_EQ(touched.mode, appended.mode);
    EXPECT_EQ(touched.seconds, 2000);
    // The time alone makes two stamps differ, even with size, inode and mode unchanged.
    EXPECT_NE(touched, appended);

    makeSymlink(path, temp.path() + "/link.jsonl");
    // The link is stamped itself, not its target: it has its own inode, and both type flags are
    // false.
    const ActivityFileStamp linked = *ActivityFileStamp::of(temp.path() + "/link.jsonl");
    EXPECT_FALSE(linked.isRegularFile);
    EXPECT_FALSE(linked.isDirectory);
    EXPECT_NE(linked.inode, touched.inode);
    EXPECT_TRUE(S_ISLNK(linked.mode));

    EXPECT_TRUE(ActivityFileStamp::of(temp.path())->isDirectory);
    // A path that cannot be stamped gives no value, rather than a stamp full of zeros.
    EXPECT_EQ(ActivityFileStamp::of(temp.path() + "/missing"), std::nullopt);
    EXPECT_EQ(ActivityFileStamp::of(QString()), std::nullopt);
}

TEST(ActivityFileStamp, StoredForm)
{
    // The first two values lie above the signed 64-bit range and the seconds are negative; the
    // stored form has to bring all of them back unchanged.
    const ActivityFileStamp stamp{~quint64(0), quint64(1) << 63, 42, -5, 999999999, 7, 8, 0100644, false, true};
    EXPECT_EQ(ActivityFileStamp::fromStored(stamp.toStored()), stamp);
    // Nanoseconds are cut, not rounded: 999999999 gives 999999 microseconds. They are added to the
    // negative seconds, which makes -4000001.
    EXPECT_EQ(stamp.modified().micros, -5 * 1000000 + 999999);

    QuorvelKit::PlistValue missing = stamp.toStored();
    // A missing key refuses the whole stamp instead of filling in a default.
    missing.asDictionary()->erase("mode");
    EXPECT_EQ(ActivityFileStamp::fromStored(missing), std::nullopt);
    // 1 << 32 is one more than 32 bits can hold. It has to be refused, as cutting it to 32 bits
    // would give a mode of 0.
    QuorvelKit::PlistValue wide = stamp.toStored();
    (*wide.asDictionary())["mode"] = QuorvelKit::PlistValue::integer(qint64(1) << 32);
    EXPECT_EQ(ActivityFileStamp::fromStored(wide), std::nullopt);
    // An integer 0 does not pass for a boolean false.
    QuorvelKit::PlistValue wrongKind = stamp.toStored();
    (*wrongKind.asDictionary())["isDirectory"] = QuorvelKit::PlistValue::integer(0);
    EXPECT_EQ(ActivityFileStamp::fromStored(wrongKind), std::nullopt);
}
