#include "AgentLogs/AgentActivityLoaderRecords.h"

#include "Support/Fnv1a.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace AgentActivityLoaderRecordsTests {

using QuorvelAPI::Instant;
using namespace QuorvelKit;
using namespace QuorvelKit::ActivityLoaderRecords;

namespace {

Request loaderRequest(std::vector<DayKey> days, std::initializer_list<AgentSource> sources, TextSet hashes = {})
{
    return Request{std::move(days), "UTC", "/home/u", {"/a", "/b", "/c"}, QSet<AgentSource>(sources), {"me", hashes}};
}

} // namespace

TEST(AgentActivityLoaderRecords, RequestEqualityAndHash)
{
    const DayKey d1{2025, 3, 1}, d2{2025, 3, 2};
    const Request base = loaderRequest({d1, d2}, {AgentSource::claude, AgentSource::codex});
    struct Case {
        const char* name;
        Request other;
        bool equal;
    };
    const std::vector<Case> cases{
        {"sources in another order", loaderRequest({d1, d2}, {AgentSource::codex, AgentSource::claude}), true},
        {"days in another order", loaderRequest({d2, d1}, {AgentSource::claude, AgentSource::codex}), false},
        {"a repeated day", loaderRequest({d1, d2, d2}, {AgentSource::claude, AgentSource::codex}), false},
        {"other hashes", loaderRequest({d1, d2}, {AgentSource::claude, AgentSource::codex}, {"x"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base == c.other, c.equal);
        if (c.equal) { EXPECT_EQ(qHash(base, 7), qHash(c.other, 7)); }
    }
    Request composed = base;
    composed.home = QString::fromUtf8("/home/e\u0301");
    Request precomposed = base;
    precomposed.home = QString::fromUtf8("/home/\u00e9");
    EXPECT_EQ(composed, precomposed);
    EXPECT_EQ(qHash(composed), qHash(precomposed));
}

TEST(AgentActivityLoaderRecords, Fingerprint)
{
    EXPECT_EQ(fnv1a64("abc"), 0xe71fa2190541574bULL);
    QTemporaryDir dir;
    QByteArray bytes(10000, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
    const QString path = dir.filePath("log");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Fingerprint::of(fd, 0), (Fingerprint{14695981039346656037ULL, 14695981039346656037ULL}));
    const Fingerprint at100 = Fingerprint::of(fd, 100);
    EXPECT_EQ(at100.prefix, fnv1a64(bytes.first(100)));
    EXPECT_EQ(at100.boundary, at100.prefix);
    const Fingerprint at10000 = Fingerprint::of(fd, 10000);
    EXPECT_EQ(at10000.prefix, fnv1a64(bytes.first(4096)));
    EXPECT_EQ(at10000.boundary, fnv1a64(bytes.sliced(5904, 4096)));
    ::close(fd);
}

TEST(AgentActivityLoaderRecords, IsCurrent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dep");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_TRUE(isCurrent({}, {}));
    const Dependencies deps{{file, *ActivityFileStamp::of(file)}};
    EXPECT_TRUE(isCurrent(deps, {dir.filePath("absent")}));

    Dependencies touched = deps;
    touched[file].nanoseconds += 1; // only the modification time differs
    EXPECT_FALSE(isCurrent(touched, {}));

    const QString dangling = dir.filePath("link");
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dangling).constData()), 0);
    EXPECT_FALSE(isCurrent({}, {dangling}));

    if (::geteuid() != 0) {
        const QString locked = dir.filePath("locked");
        ASSERT_TRUE(QDir().mkpath(locked + "/inner"));
        QFile::setPermissions(locked, QFileDevice::Permissions());
        EXPECT_TRUE(isCurrent({}, {locked + "/inner"}));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_EQ(dependencyCost({}, {}), 0);
    EXPECT_EQ(dependencyCost({{"ab", {}}}, {"abc"}), 256 + 4 + 64 + 6);
}

TEST(AgentActivityLoaderRecords, AllFilesAndEventKeys)
{
    const ActivityFileInventory::File claude{"/c1", {}}, copilot{"/p1", {}};
    FilesBySource files;
    files[AgentSource::copilot] = {copilot, copilot};
    files[AgentSource::claude] = {claude};
    EXPECT_EQ(allFiles(files), (std::vector<ActivityFileInventory::File>{claude, copilot, copilot}));

    const Instant t = Instant::fromMicros(5);
    EXPECT_NE((EventKey{t, true}), (EventKey{t, false}));
    EXPECT_EQ(qHash(EventKey{t, true}, 1), qHash(EventKey{t, true}, 1));
}

TEST(AgentActivityLoaderRecords, EventsWithinAWindow)
{
    const auto h = [](double hours) { return *Instant::fromSeconds(hours * 3600); };
    AgentSession s;
    s.id = "a";
    s.events = {{h(9), false}, {h(10), true}, {h(11), false}};
    const AgentSession kept = eventsWithin(s, h(10), h(11));
    EXPECT_EQ(kept.events, (std::vector<AgentEvent>{{h(10), true}, {h(11), false}}));
    EXPECT_EQ(kept.id, "a");
    EXPECT_TRUE(eventsWithin(s, *h(11).addingSeconds(1), h(12)).events.empty());
}

} // namespace AgentActivityLoaderRecordsTests
