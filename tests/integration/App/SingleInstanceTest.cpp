// The single-instance socket: what a later launch may say, the primary's
// answers, a socket file left by a killed app, and who may connect.

#include "SingleInstance.h"
#include "integration/OutboxHarness.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using OutboxTesting::runUntil;
using QuorvelPlatform::SingleInstance;
using Message = SingleInstance::Message;

namespace {

// Sends raw bytes as a later launch would and answers what came back ("" when
// the primary closed without answering).
QByteArray exchange(const QString& path, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    EXPECT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    QByteArray answer;
    bool closed = false;
    QObject::connect(&socket, &QLocalSocket::disconnected, [&] { closed = true; });
    runUntil([&] {
        answer += socket.readAll();
        return answer.contains('\n') || closed;
    }, 5000);
    answer += socket.readAll();
    return answer;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/quorvel.socket");
};

} // namespace

TEST(SingleInstanceLines, OnlyTheTwoMessagesWithAQuorvelAddressRead)
{
    const QByteArray long9k = "open quorvel://auth/callback?code=" + QByteArray(9 * 1024, 'x');
    const struct {
        const char* name;
        QByteArray line;
        std::optional<Message> message;
    } cases[] = {
        {"show", "show", Message::show()},
        {"a callback", "open quorvel://auth/callback?code=x",
         Message::open(QUrl(QStringLiteral("quorvel://auth/callback?code=x")))},
        {"another scheme", "open https://example.org", std::nullopt},
        {"a file", "open file:///etc/passwd", std::nullopt},
        {"no address", "open ", std::nullopt},
        {"capitals", "SHOW", std::nullopt},
        {"trailing space", "show ", std::nullopt},
        {"a tab", "show\t", std::nullopt},
        {"a carriage return", "show\r", std::nullopt},
        {"not ASCII", "open quorvel://auth/callback?code=\xc3\xa9", std::nullopt},
        {"empty", "", std::nullopt},
        {"anything else", "quit", std::nullopt},
        {"9 KiB", long9k, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SingleInstance::parse(c.line), c.message);
        if (c.message) {
            EXPECT_EQ(SingleInstance::line(*c.message), c.line);
        }
    }
    // A line of exactly the limit still reads.
    const QByteArray prefix = "open quorvel://auth/callback?code=";
    const QByteArray atLimit = prefix + QByteArray(SingleInstance::maxLineBytes - prefix.size(), 'x');
    EXPECT_TRUE(SingleInstance::parse(atLimit).has_value());
    EXPECT_FALSE(SingleInstance::parse(atLimit + 'x').has_value());
}

TEST(SingleInstanceLines, ALaunchForwardsAQuorvelAddressOrAsksToShow)
{
    const struct {
        QStringList arguments;
        Message message;
    } cases[] = {
        {{}, Message::show()},
        {{QStringLiteral("quorvel://auth/callback?code=abc")},
         Message::open(QUrl(QStringLiteral("quorvel://auth/callback?code=abc")))},
        {{QStringLiteral("https://example.org")}, Message::show()},
        {{QStringLiteral("--verbose"), QStringLiteral("quorvel://x")}, Message::open(QUrl(QStringLiteral("quorvel://x")))},
    };
    for (const auto& c : cases) EXPECT_EQ(SingleInstance::messageForArguments(c.arguments), c.message) << c.arguments.join(u' ').toStdString();
}

TEST_F(SingleInstanceTest, ThePrimaryHandsOnItsTwoMessagesAndRefusesTheRest)
{
    SingleInstance primary(path);
    ASSERT_EQ(primary.start(Message::show()), SingleInstance::Role::primary);
    QSignalSpy shows(&primary, &SingleInstance::showRequested);
    QSignalSpy opens(&primary, &SingleInstance::openRequested);

    EXPECT_EQ(exchange(path, "open quorvel://auth/callback?code=x\n"), "ok\n");
    ASSERT_EQ(opens.count(), 1);
    EXPECT_EQ(opens.at(0).at(0).toUrl(), QUrl(QStringLiteral("quorvel://auth/callback?code=x")));

    EXPECT_EQ(exchange(path, "open https://example.org\n"), "refused\n");
    EXPECT_EQ(exchange(path, "open quorvel://x?" + QByteArray(9 * 1024, 'a')), "refused\n");
    EXPECT_EQ(exchange(path, "show\n"), "ok\n");
    EXPECT_EQ(shows.count(), 1);
    EXPECT_EQ(opens.count(), 1);

    // Only the socket's owner may use it.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
    EXPECT_EQ(info.st_uid, ::getuid());
}

TEST_F(SingleInstanceTest, ASocketLeftByAKilledAppDoesNotBlockANewPrimary)
{
    // A socket file nobody listens on, as a killed app leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    SingleInstance primary(path);
    EXPECT_EQ(primary.start(Message::show()), SingleInstance::Role::primary);
    EXPECT_TRUE(primary.isListening());
    QSignalSpy shows(&primary, &SingleInstance::showRequested);
    EXPECT_EQ(exchange(path, "show\n"), "ok\n");
    EXPECT_EQ(shows.count(), 1);
}

TEST_F(SingleInstanceTest, APeerThatSaysNothingIsCutOffAndTheNextIsServed)
{
    SingleInstance primary(path);
    ASSERT_EQ(primary.start(Message::show()), SingleInstance::Role::primary);
    QLocalSocket silent;
    silent.connectToServer(path);
    ASSERT_TRUE(silent.waitForConnected(2000));
    silent.write("sho"); // no line break, ever
    QSignalSpy shows(&primary, &SingleInstance::showRequested);
    EXPECT_EQ(exchange(path, "show\n"), "ok\n");
    EXPECT_EQ(shows.count(), 1);
    EXPECT_TRUE(runUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 8000));
    EXPECT_EQ(shows.count(), 1);
}

TEST_F(SingleInstanceTest, AnAppThatDoesNotAnswerKeepsItsSocket)
{
    // An app still starting: it listens, but its event loop does not run yet.
    QLocalServer starting;
    starting.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(starting.listen(path));
    SingleInstance later(path);
    EXPECT_EQ(later.start(Message::show()), SingleInstance::Role::unanswered);
    EXPECT_FALSE(later.isListening());
    EXPECT_TRUE(starting.isListening());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SingleInstanceTest, AMissingFolderIsMadeForTheUserAlone)
{
    const QString folder = dir.path() + QStringLiteral("/quorvel-1000");
    const mode_t previous = ::umask(022);
    SingleInstance primary(folder + QStringLiteral("/quorvel.socket"));
    const SingleInstance::Role role = primary.start(Message::show());
    ::umask(previous);
    EXPECT_EQ(role, SingleInstance::Role::primary);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(SingleInstanceTest, AFolderOthersCanReachOrALinkIsRefused)
{
    // As another local user could prepare the fallback folder before the app
    // first runs: open to others, or a link to a folder of the app's user.
    const QString open = dir.path() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString target = dir.path() + QStringLiteral("/target");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0700), 0);
    const QString link = dir.path() + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const QString file = dir.path() + QStringLiteral("/file");
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();

    for (const QString& folder : {open, link, file}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(SingleInstance::prepareFolder(folder).has_value());
        SingleInstance instance(folder + QStringLiteral("/quorvel.socket"));
        EXPECT_EQ(instance.start(Message::show()), SingleInstance::Role::alone);
        EXPECT_FALSE(instance.isListening());
    }
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/quorvel.socket")));
    EXPECT_FALSE(QFile::exists(open + QStringLiteral("/quorvel.socket.lock")));
    EXPECT_EQ(SingleInstance::prepareFolder(target), std::nullopt);
}
