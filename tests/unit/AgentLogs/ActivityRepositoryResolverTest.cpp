/*
 * Checks how a working folder from a log becomes a repository with a key, a name, an origin and an
 * identity. The table tests run the resolver over FakeFiles, which answers from memory and logs
 * the questions, so they fix the order of file access as well as the outcome. The pure text
 * functions for remotes, config text, path keys and hashes have tests of their own. The last tests
 * use a real temporary folder, because links, FIFOs and size limits need a file system.
 * Throughout, a repository's identity comes from its remote if that yields a key, and otherwise
 * from its path.
 */
#include "AgentLogs/ActivityRepositoryResolver.h"
#include "AgentLogs/RepositoryIdentity.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using QuorvelKit::ActivityRepository;
using QuorvelKit::ActivityRepositoryResolver;
namespace RepositoryIdentity = QuorvelKit::RepositoryIdentity;

namespace {

// The remote in this text normalises to origin:host/team/app, so a case that reads it gets an
// origin identity and not one from the path.
const QString originConfig = QStringLiteral("[core]\n\tbare = false\n[remote \"origin\"]\n\turl = git@host:team/app.git\n");

// A file system of paths that exist and files that read, which records every
// question in order.
struct FakeFiles {
    // Paths that exist but cannot be read as text, in effect folders.
    QSet<QString> present;
    // Text by path. These paths count as existing without being listed in present.
    QMap<QString, QString> files;
    QStringList calls;

    // The callbacks capture this, so the object must outlive the returned access and must not be
    // moved meanwhile. Every access made from one object appends to the same calls list.
    ActivityRepositoryResolver::FileAccess access()
    {
        return {[this](const QString& p) {
                    calls.append("exists " + p);
                    return present.contains(p) || files.contains(p);
                },
                [this](const QString& p) -> std::optional<QString> {
                    // Logged before the lookup, so failed reads appear in the expected calls too.
                    calls.append("read " + p);
                    if (files.contains(p)) return files.value(p);
                    return std::nullopt;
                }};
    }
};

} // namespace

TEST(ActivityRepositoryResolver, ResolvesWithExactConsultations)
{
    struct Case {
        const char* name;
        // A relative folder is joined to the home folder, and dot-dot parts are removed before the
        // first question: /a/b/../c is asked as /a/c.
        QString cwd;
        QSet<QString> present;
        QMap<QString, QString> files;
        // The identity is passed as fifth argument here, so the table states it outright.
        ActivityRepository expected;
        // Every question in order, the failed ones included. For /r/a/b the walk asks for .git in
        // /r/a/b, /r/a and /r, then tries /r/.git as a file, and reads /r/.git/config after that
        // fails. If the working folder itself does not exist, that is the single question. An
        // empty list means that the path text alone decided, as for a scratch folder or an empty
        // working folder.
        QStringList calls;
    };
    // The shared key of scratch folders: "Local SCRATCHpad/x" maps to it as well, since the match
    // ignores case and drops what follows.
    const QString scratchKey = "/home/u/Library/Application Support/Claude/scratch";
    // In the first case .git names /r/.git/worktrees/feature, and its commondir "../.." leads to
    // /r/.git, whose parent /r becomes the root. The submodule has no commondir, so its checkout
    // stays the root although its config lies under /r/.git/modules/sub. In the bare case the
    // common folder is /x/repo.git; it is not named .git, so it is itself the root and not its
    // parent.
    const std::vector<Case> cases = {
        {"linked worktree resolves to the main repository",
         "/w/feature",
         {"/w/feature"},
         {{"/w/feature/.git", "gitdir: /r/.git/worktrees/feature\n"},
          {"/r/.git/worktrees/feature/commondir", "../..\n"},
          {"/r/.git/config", originConfig}},
         ActivityRepository("/r", "r", "git@host:team/app.git", true, "origin:host/team/app"),
         {"exists /w/feature", "exists /w/feature/.git", "read /w/feature/.git",
          "read /r/.git/worktrees/feature/commondir", "read /r/.git/config"}},
        {"submodule keeps its checkout as root",
         "/r/sub",
         {"/r/sub"},
         {{"/r/sub/.git", "gitdir: ../.git/modules/sub"}},
         ActivityRepository("/r/sub", "sub", std::nullopt, true, ActivityRepository::pathKey("/r/sub")),
         {"exists /r/sub", "exists /r/sub/.git", "read /r/sub/.git", "read /r/.git/modules/sub/commondir",
          "read /r/.git/modules/sub/config"}},
        {"bare common folder is its own root",
         "/w/b",
         {"/w/b"},
         {{"/w/b/.git", "gitdir: /x/repo.git/worktrees/b"}, {"/x/repo.git/worktrees/b/commondir", "../.."}},
         ActivityRepository("/x/repo.git", "repo.git", std::nullopt, true,
                            ActivityRepository::pathKey("/x/repo.git")),
         {"exists /w/b", "exists /w/b/.git", "read /w/b/.git", "read /x/repo.git/worktrees/b/commondir",
          "read /x/repo.git/config"}},
        {"two levels below a root with a .git folder",
         "/r/a/b",
         {"/r/a/b", "/r/.git"},
         {{"/r/.git/config", "[remote \"origin\"]\nurl=file:///srv/app\n"}},
         ActivityRepository("/r", "r", "file:///srv/app", true, ActivityRepository::pathKey("/r")),
         {"exists /r/a/b", "exists /r/a/b/.git", "exists /r/a/.git", "exists /r/.git", "read /r/.git",
          "read /r/.git/config"}},
        {".git file without gitdir: reads the config beside it",
         "/r",
         {"/r"},
         {{"/r/.git", " gitdir: /elsewhere"}},
         ActivityRepository("/r", "r", std::nullopt, true, ActivityRepository::pathKey("/r")),
         {"exists /r", "exists /r/.git", "read /r/.git", "read /r/.git/config"}},
        {"relative folder is taken from home",
         "projects/app",
         {},
         {},
         ActivityRepository("/home/u/projects/app", "app", std::nullopt, false, std::nullopt),
         {"exists /home/u/projects/app"}},
        {"dot-dot components are removed",
         "/a/b/../c",
         {},
         {},
         ActivityRepository("/a/c", "c", std::nullopt, false, std::nullopt),
         {"exists /a/c"}},
        {"the root folder is a plain folder",
         "/",
         {"/"},
         {},
         ActivityRepository("/", "/", std::nullopt, false, std::nullopt),
         {"exists /"}},
        {"a folder in no repository; /.git is never asked",
         "/p/q/",
         {"/p/q"},
         {},
         ActivityRepository("/p/q", "q", std::nullopt, false, std::nullopt),
         {"exists /p/q", "exists /p/q/.git", "exists /p/.git"}},
        {"scratch folder in any case, nothing consulted",
         "/home/u/Library/Application Support/Claude/Local SCRATCHpad/x",
         {},
         {},
         ActivityRepository(scratchKey, "Scratch", std::nullopt, false, std::nullopt),
         {}},
        {"under the Claude folder without scratch: resolved normally",
         "/home/u/Library/Application Support/Claude/other",
         {},
         {},
         ActivityRepository("/home/u/Library/Application Support/Claude/other", "other", std::nullopt, false,
                            std::nullopt),
         {"exists /home/u/Library/Application Support/Claude/other"}},
        {"empty working folder is no folder",
         "",
         {"/home/u", "/home/u/.git"},
         {},
         ActivityRepository("", "", std::nullopt, false, std::nullopt),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the calls list starts empty.
        FakeFiles fs{c.present, c.files, {}};
        const ActivityRepository r = ActivityRepositoryResolver::resolve(c.cwd, "/home/u", fs.access());
        // Compared field by field, so that a failure names the field that differs.
        EXPECT_EQ(r.key, c.expected.key);
        EXPECT_EQ(r.name, c.expected.name);
        EXPECT_EQ(r.origin, c.expected.origin);
        EXPECT_EQ(r.isRepository, c.expected.isRepository);
        EXPECT_EQ(r.identity, c.expected.identity);
        EXPECT_EQ(fs.calls, c.calls);
    }
}

TEST(ActivityRepositoryResolver, EveryWorktreeGetsTheSameRepository)
{
    // The two .git files name different folders, but both commondir files lead to /r/.git. One
    // shared config is therefore enough for both.
    FakeFiles fs{{"/w/one", "/w/two"},
                 {{"/w/one/.git", "gitdir: /r/.git/worktrees/one"},
                  {"/w/two/.git", "gitdir: /r/.git/worktrees/two"},
                  {"/r/.git/worktrees/one/commondir", "../.."},
                  {"/r/.git/worktrees/two/commondir", "../.."},
                  {"/r/.git/config", originConfig}},
                 {}};
    // Compares whole values, so key and name must match as well: both come from the main
    // repository, not from the worktree folder.
    EXPECT_EQ(ActivityRepositoryResolver::resolve("/w/one", "/home/u", fs.access()),
              ActivityRepositoryResolver::resolve("/w/two", "/home/u", fs.access()));
}

TEST(ActivityRepositoryResolver, OriginKeys)
{
    struct Case {
        QString remote;
        // Without a key the identity falls back to the path, as IdentityRules shows for a file
        // URL.
        std::optional<QString> key;
    };
    const std::vector<Case> cases = {
        {"git@CodeHost:Owner/Repo.git", "origin:codehost/owner/repo"},
        {"ssh://git@CodeHost:2222/Owner/Repo.git/", "origin:codehost/owner/repo"},
        {"ssh://host/team/app?x=1#top", "origin:host/team/app"},
        {"  https://user:pw@Host.example/a/b.GIT \n", "origin:host.example/a/b"},
        {"host.example:team/app", "origin:host.example/team/app"},
        {"a@b@host:team/app", "origin:host/team/app"},
        {"file:///tmp/repo", std::nullopt},
        {"FILE:///tmp/repo", std::nullopt},
        {"/Users/me/repo", std::nullopt},
        {"../repo", std::nullopt},
        {"C:/repo", std::nullopt},
        {"ssh://host/", std::nullopt},
        {"ssh://host/.git", std::nullopt},
        {"ssh:///path", std::nullopt},
        {"ssh://host/my repo", std::nullopt},
        {"host:", std::nullopt},
        {"dir/host:path", std::nullopt},
        {"", std::nullopt},
        {"ssh://host/" + QString(288, 'a'), "origin:host/" + QString(288, 'a')}, // 300 units
        {"ssh://host/" + QString(289, 'a'), std::nullopt},                       // 301 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote.toStdString());
        EXPECT_EQ(ActivityRepository::originKey(c.remote), c.key);
    }
}

TEST(ActivityRepositoryResolver, OriginURLs)
{
    struct Case {
        const char* name;
        QString config;
        // An empty text means that the key is there without a value; nullopt means that no url was
        // found in the origin section.
        std::optional<QString> url;
    };
    // The line is split at its first equals sign and both sides are trimmed, so "url = a=b " gives
    // "a=b". Header and key must match exactly: a second space in the header, URL in capitals or
    // pushurl find nothing.
    const std::vector<Case> cases = {
        {"first url wins", "[remote \"origin\"]\n url = one\n\turl=two\n", "one"},
        {"empty value", "[remote \"origin\"]\nurl =\n", ""},
        {"only the origin section", "[remote \"upstream\"]\nurl = up\n[remote \"origin\"]\nurl = mine\n", "mine"},
        {"section ends at the next header", "[remote \"origin\"]\nfetch = x\n[branch]\nurl = no\n", std::nullopt},
        {"key is exact", "[remote \"origin\"]\nURL = no\npushurl = no\n", std::nullopt},
        {"section header is exact", "[remote  \"origin\"]\nurl = no\n", std::nullopt},
        {"value keeps inner equals signs", "[remote \"origin\"]\nurl = a=b \n", "a=b"},
        {"CR LF text is one line", "[remote \"origin\"]\r\nurl = x\r\n", std::nullopt},
        {"no section", "url = x\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActivityRepositoryResolver::originURL(c.config), c.url);
    }
}

TEST(ActivityRepositoryResolver, PathKeysAndAccountHashes)
{
    const QString key = ActivityRepository::pathKey("/R");
    // Five characters of "path:" and 32 hex digits for 16 bytes.
    EXPECT_EQ(key.size(), 37);
    EXPECT_TRUE(key.startsWith("path:"));
    for (const QChar c : key.mid(5)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    // Paths keep their case, unlike origin keys, so /R and /r are two repositories.
    EXPECT_NE(key, ActivityRepository::pathKey("/r"));
    // The first 16 bytes of SHA-256("/r").
    EXPECT_EQ(ActivityRepository::pathKey("/r"), "path:6588117f7b5162325520a43670f6b2f8");

    const QString a = RepositoryIdentity::hash("origin:host/team/app", "Account-7");
    // The full 32 bytes in hex, twice as long as the digits of a path key.
    EXPECT_EQ(a.size(), 64);
    // The account is lower-cased before it serves as the key, so its spelling in capitals does not
    // change the hash.
    EXPECT_EQ(a, RepositoryIdentity::hash("origin:host/team/app", "account-7"));
    EXPECT_NE(a, RepositoryIdentity::hash("origin:host/team/other", "account-7"));
    // HMAC-SHA256 with the key "jefe", the lower-cased account.
    EXPECT_EQ(RepositoryIdentity::hash("what do ya want for nothing?", "JEFE"),
              QStringLiteral("f5886a2776d40a671830efd161726e21b7dbd9f0d3a5515428de35324eacaadb"));
    // The length is given explicitly because the first byte is zero; as a C string the array would
    // be empty. Small bytes keep their leading zero.
    EXPECT_EQ(RepositoryIdentity::hexBytes(QByteArray("\x00\x0f\xa0", 3)), (QStringList{"00", "0f", "a0"}));

    // Only the hash's own form reads as a hash; the identities here never do.
    EXPECT_TRUE(RepositoryIdentity::isHash(a));
    // Besides the two identity forms, the entries each miss by one property: capital letters, 63
    // or 65 characters, a letter outside hex, or no text at all.
    for (const QString& other : {QStringLiteral("origin:host/team/app"), key, a.toUpper(), a.left(63), a + u'0',
                                 QString(64, u'g'), QString()})
        EXPECT_FALSE(RepositoryIdentity::isHash(other)) << other.toStdString();
}

TEST(ActivityRepository, IdentityRules)
{
    // make works backwards from an identity: the identity also becomes the key, and the origin is
    // what follows the "origin:" prefix.
    const ActivityRepository made = ActivityRepository::make("origin:host/team/app", "app");
    EXPECT_EQ(made.origin, QStringLiteral("host/team/app"));
    EXPECT_EQ(made.identity, QStringLiteral("origin:host/team/app"));
    EXPECT_TRUE(made.isRepository);
    EXPECT_EQ(made.key, "origin:host/team/app");

    // A path identity says nothing about a remote, so the origin stays unset.
    EXPECT_EQ(ActivityRepository::make("path:0123", "x").origin, std::nullopt);
    EXPECT_EQ(ActivityRepository::make("path:0123", "x").identity, QStringLiteral("path:0123"));
    // The bare prefix gives an origin that is empty but set. The prefix itself must match in case,
    // as the next check shows.
    EXPECT_EQ(ActivityRepository::make("origin:", "x").origin, QString(""));
    EXPECT_EQ(ActivityRepository::make("Origin:host/a", "x").origin, std::nullopt);

    // With four arguments the constructor derives the identity. A folder that is no repository
    // gets none, even with a usable remote.
    EXPECT_EQ(ActivityRepository("/r", "r", "git@host:a/b", false).identity, std::nullopt);
    EXPECT_EQ(ActivityRepository("/r", "r", std::nullopt, true).identity, ActivityRepository::pathKey("/r"));
    // The remote is given but yields no origin key, so the path decides. The two checks around it
    // show the same fallback without a remote and the case where the remote wins.
    EXPECT_EQ(ActivityRepository("/r", "r", "file:///tmp/repo", true).identity,
              ActivityRepository::pathKey("/r"));
    EXPECT_EQ(ActivityRepository("/r", "r", "git@host:a/b", true).identity, QStringLiteral("origin:host/a/b"));
}

TEST(ActivityRepository, EqualityAndHashing)
{
    // The four values below each differ from this one in a single field. An empty origin and an
    // unset one are different.
    const ActivityRepository base("/r", "r", std::nullopt, true, "path:1");
    EXPECT_NE(base, ActivityRepository("/r", "R", std::nullopt, true, "path:1"));
    EXPECT_NE(base, ActivityRepository("/r", "r", "", true, "path:1"));
    EXPECT_NE(base, ActivityRepository("/r", "r", std::nullopt, false, "path:1"));
    EXPECT_NE(base, ActivityRepository("/r", "r", std::nullopt, true, std::nullopt));

    // Canonically equivalent texts are equal and hash alike; the value keeps its code points.
    const ActivityRepository composed(QString::fromUtf8("/caf\xC3\xA9"), "n", std::nullopt, false, std::nullopt);
    // Here the accent is a code point of its own after a plain e, while the text above has the
    // single composed character.
    const ActivityRepository decomposed(QString::fromUtf8("/cafe\xCC\x81"), "n", std::nullopt, false, std::nullopt);
    EXPECT_EQ(composed, decomposed);
    // Equal values must hash alike, or QHash would keep two entries for one repository.
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    // The key is not rewritten to a normal form, so it still holds the path exactly as it was
    // given.
    EXPECT_EQ(decomposed.key, QString::fromUtf8("/cafe\xCC\x81"));
    QHash<ActivityRepository, int> totals;
    totals[composed] = 1;
    // Finds the entry made with the composed spelling and raises it from 1 to 2.
    totals[decomposed] += 1;
    EXPECT_EQ(totals.size(), 1);
    EXPECT_EQ(totals.value(composed), 2);
}

namespace {

// A temporary repository, deleted with the object. The root is a subfolder, which leaves the
// folder above it free to serve as home in the tests.
struct TempRepo {
    QTemporaryDir dir;
    QString root() const { return dir.path() + "/repo"; }
    // Creates .git without a config; each test adds the kind of config it needs.
    TempRepo() { QDir().mkpath(root() + "/.git"); }
};

} // namespace

TEST(ActivityRepositoryResolverFiles, ReadsARealRepository)
{
    TempRepo repo;
    ASSERT_TRUE(repo.dir.isValid());
    QDir().mkpath(repo.root() + "/src/deep");
    QFile config(repo.root() + "/.git/config");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[remote \"origin\"]\n\turl = https://host/team/app.git\n");
    // QFile buffers its writes and the object lives on, so the text must be flushed by closing
    // before the resolver reads the file.
    config.close();
    // Starts two levels below the root, so the walk upwards runs on real folders.
    const ActivityRepository r = ActivityRepositoryResolver::resolve(
        repo.root() + "/src/deep", repo.dir.path(), ActivityRepositoryResolver::defaultAccess());
    EXPECT_EQ(r.key, repo.root());
    // The origin keeps the URL as written, with scheme and .git; just the identity is normalised.
    EXPECT_EQ(r.origin, QStringLiteral("https://host/team/app.git"));
    EXPECT_EQ(r.identity, QStringLiteral("origin:host/team/app"));
}

// A config that is a FIFO would hang a plain read, and a huge one would fill
// memory: both count as empty text, so the identity falls back to the path.
TEST(ActivityRepositoryResolverFiles, FifoAndOversizeConfigsCountAsEmpty)
{
    {
        TempRepo repo;
        // Mode 0600 lets the test's own user read it, so permissions are not what makes the config
        // count as empty.
        ASSERT_EQ(::mkfifo(QFile::encodeName(repo.root() + "/.git/config").constData(), 0600), 0);
        const ActivityRepository r =
            ActivityRepositoryResolver::resolve(repo.root(), repo.dir.path(), ActivityRepositoryResolver::defaultAccess());
        // The .git folder alone makes it a repository; an unusable config costs just the origin.
        EXPECT_TRUE(r.isRepository);
        EXPECT_EQ(r.origin, std::nullopt);
        EXPECT_EQ(r.identity, ActivityRepository::pathKey(repo.root()));
    }
    {
        TempRepo repo;
        QFile config(repo.root() + "/.git/config");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[remote \"origin\"]\n\turl = git@host:team/app.git\n");
        // The valid section comes first and the padding after it. A reader that cut the text at
        // its limit would still find the url, so the missing origin shows that the file is refused
        // as a whole.
        config.write(QByteArray(2 * 1024 * 1024, '#'));
        config.close();
        const ActivityRepository r =
            ActivityRepositoryResolver::resolve(repo.root(), repo.dir.path(), ActivityRepositoryResolver::defaultAccess());
        EXPECT_EQ(r.origin, std::nullopt);
        EXPECT_EQ(r.identity, ActivityRepository::pathKey(repo.root()));
    }
}

TEST(ActivityRepositoryResolverFiles, BoundedReads)
{
    QTemporaryDir dir;
    // Returns the path, so a case can create its file in the place where it names it. The file is
    // flushed and closed when the lambda returns.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    struct Case {
        const char* name;
        QString path;
        qint64 limit;
        std::optional<QString> text;
    };
    // Creates a symbolic link in the same folder and returns the link's own path.
    const auto link = [&](const QString& target, const QString& name) {
        EXPECT_TRUE(QFile::link(target, dir.path() + "/" + name));
        return dir.path() + "/" + name;
    };
    // Braced lists are evaluated from left to right, so "at" is written before the link to it is
    // made. The limit is inclusive: 16 bytes pass and 17 give nothing, not a shortened text. An
    // empty file gives an empty text, which differs from nullopt, and ill-formed UTF-8 is refused
    // instead of being patched with replacement characters.
    const std::vector<Case> cases = {
        {"at the limit", write("at", QByteArray(16, 'a')), 16, QString(16, 'a')},
        // Paths come from log content: a link is never followed, even to a
        // readable file.
        {"a link to a file", link(dir.path() + "/at", "to-file"), 16, std::nullopt},
        {"a link to a folder", link(dir.path(), "to-folder"), 16, std::nullopt},
        {"one byte over", write("over", QByteArray(17, 'a')), 16, std::nullopt},
        {"empty file", write("empty", QByteArray()), 16, QString()},
        {"ill-formed UTF-8", write("bad", "a\xff"), 16, std::nullopt},
        {"UTF-8 text", write("good", "caf\xC3\xA9"), 16, QString::fromUtf8("caf\xC3\xA9")},
        {"a folder", dir.path(), 16, std::nullopt},
        {"nothing there", dir.path() + "/missing", 16, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActivityRepositoryResolver::readBounded(c.path, c.limit), c.text);
    }
    // A folder has to count as existing, because .git is a folder in an ordinary checkout and a
    // file in a linked worktree.
    EXPECT_TRUE(ActivityRepositoryResolver::fileExists(dir.path()));
    EXPECT_FALSE(ActivityRepositoryResolver::fileExists(dir.path() + "/missing"));
    // A dangling symbolic link exists: the link itself is there.
    ASSERT_TRUE(QFile::link(dir.path() + "/missing", dir.path() + "/link"));
    EXPECT_TRUE(ActivityRepositoryResolver::fileExists(dir.path() + "/link"));
}
