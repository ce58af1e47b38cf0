// The single-instance socket: what a later launch may say, the primary's
// answers, a socket file left by a killed app, and who may connect.

#include "SingleInstance.h"
#include "integration/OutboxHarness.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QAtomicInt>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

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
    // A failed expectation here is recorded but does not return, so the caller still gets an
    // answer to compare.
    EXPECT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    QByteArray answer;
    bool closed = false;
    // The flag ends the wait when the primary closes without a line, instead of letting it run to
    // the full 5 s.
    QObject::connect(&socket, &QLocalSocket::disconnected, [&] { closed = true; });
    // In most tests the primary lives in this same thread, so the wait must keep the event loop
    // running. A blocking read would stop the primary from answering.
    runUntil([&] {
        answer += socket.readAll();
        return answer.contains('\n') || closed;
    }, 5000);
    // Bytes that came in together with the close, or just before the time ran out, are still
    // picked up.
    answer += socket.readAll();
    return answer;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The path is built from the folder above, so the folder has to stay declared before it:
    // members are initialized in the order of declaration.
    QString path = dir.path() + QStringLiteral("/quorvel.socket");
};

} // namespace

TEST(SingleInstanceLines, OnlyTheThreeMessagesWithAQuorvelAddressAndAValidTokenRead)
{
    // The 34 bytes of the prefix and 9,216 letters make 9,250 bytes, which is over the line limit
    // although the address itself is well formed.
    const QByteArray long9k = "open quorvel://auth/callback?code=" + QByteArray(9 * 1024, 'x');
    const QByteArray token = "gnome-shell/Quorvel/2653-10-host_TIME1234";
    const struct {
        const char* name;
        QByteArray line;
        std::optional<Message> message;
    } cases[] = {
        {"show", "show", Message::show()},
        {"quick entry", "quick-entry", Message::quickEntry()},
        {"a callback", "open quorvel://auth/callback?code=x",
         Message::open(QUrl(QStringLiteral("quorvel://auth/callback?code=x")))},
        {"show with a token", "show token=" + token, Message::show().withToken(token)},
        {"quick entry with a token", "quick-entry token=" + token, Message::quickEntry().withToken(token)},
        {"a callback with a token", "open quorvel://auth/callback?code=x token=" + token,
         Message::open(QUrl(QStringLiteral("quorvel://auth/callback?code=x"))).withToken(token)},
        {"an empty token", "show token=", std::nullopt},
        {"a token too long", "show token=" + QByteArray(SingleInstance::maxTokenBytes + 1, 't'), std::nullopt},
        {"two tokens", "show token=a token=b", std::nullopt},
        {"a token on something else", "quit token=a", std::nullopt},
        {"a token without its space", "showtoken=a", std::nullopt},
        {"quick entry spelled otherwise", "quick_entry", std::nullopt},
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
        // Each accepted line must also be produced again byte for byte from its message, so the
        // sending and the reading side cannot drift apart. Refused lines have no message to write.
        if (c.message) {
            EXPECT_EQ(SingleInstance::line(*c.message), c.line);
        }
    }
    // A line of exactly the limit still reads.
    const QByteArray prefix = "open quorvel://auth/callback?code=";
    // The padding fills the line to exactly the limit, so the two checks sit on both sides of the
    // boundary: the full line reads and one byte more does not.
    const QByteArray atLimit = prefix + QByteArray(SingleInstance::maxLineBytes - prefix.size(), 'x');
    EXPECT_TRUE(SingleInstance::parse(atLimit).has_value());
    EXPECT_FALSE(SingleInstance::parse(atLimit + 'x').has_value());
}

TEST(SingleInstanceLines, AMessageCarriesOnlyAValidToken)
{
    // An invalid token is dropped rather than making the message fail: the launch still shows the
    // app, just without a token.
    EXPECT_EQ(Message::show().withToken("has space").activationToken, QByteArray());
    EXPECT_EQ(Message::show().withToken("tab\t").activationToken, QByteArray());
    // The limit is inclusive: a token of exactly the greatest length is kept whole.
    EXPECT_EQ(Message::show().withToken(QByteArray(SingleInstance::maxTokenBytes, 't')).activationToken.size(),
              SingleInstance::maxTokenBytes);
    // An invalid token never reaches the line, so the line still reads.
    EXPECT_EQ(SingleInstance::line(Message{Message::Kind::show, {}, "a b"}), "show");
}

TEST(SingleInstanceLines, TheLaunchTakesTheDesktopsTokenAndClearsIt)
{
    const struct {
        const char* name;
        const char* wayland;
        const char* startup;
        QByteArray token;
    } cases[] = {
        {"Wayland's", "wayland-token", nullptr, "wayland-token"},
        {"X11's startup id", nullptr, "launcher-42_TIME9876", "launcher-42_TIME9876"},
        {"Wayland's before X11's", "wayland-token", "x11-id", "wayland-token"},
        {"none", nullptr, nullptr, {}},
        {"one with a space", "bad token", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer in the table means that the variable is unset. Both variables are written
        // or removed in each round, so nothing from the previous case or the surrounding session
        // leaks in.
        if (c.wayland) qputenv("XDG_ACTIVATION_TOKEN", c.wayland); else qunsetenv("XDG_ACTIVATION_TOKEN");
        if (c.startup) qputenv("DESKTOP_STARTUP_ID", c.startup); else qunsetenv("DESKTOP_STARTUP_ID");
        EXPECT_EQ(SingleInstance::takeActivationToken(), c.token);
        // Both variables go, even when the token came from the other one or was invalid. Left set,
        // they would be inherited by processes started later.
        EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        EXPECT_FALSE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
    }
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
        {{QStringLiteral("--quick-entry")}, Message::quickEntry()},
        // A link wins: it is what the desktop passed.
        {{QStringLiteral("--quick-entry"), QStringLiteral("quorvel://x")}, Message::open(QUrl(QStringLiteral("quorvel://x")))},
        {{QStringLiteral("--quick-entry=1")}, Message::show()},
    };
    // Arguments that are neither a quorvel address nor exactly "--quick-entry" are passed over. So
    // "--verbose" before a link does not hide it, and "--quick-entry=1" falls back to show.
    for (const auto& c : cases) EXPECT_EQ(SingleInstance::messageForArguments(c.arguments), c.message) << c.arguments.join(u' ').toStdString();
}

TEST_F(SingleInstanceTest, ThePrimaryHandsOnItsThreeMessagesAndRefusesTheRest)
{
    SingleInstance primary(path);
    // Nobody listens on the path yet, so this instance becomes the primary. The message is meant
    // for an app that is already running; the spies are attached afterwards and count just what
    // later connections ask for.
    ASSERT_EQ(primary.start(Message::show()), SingleInstance::Role::primary);
    QSignalSpy shows(&primary, &SingleInstance::showRequested);
    QSignalSpy opens(&primary, &SingleInstance::openRequested);
    QSignalSpy quickEntries(&primary, &SingleInstance::quickEntryRequested);

    EXPECT_EQ(exchange(path, "open quorvel://auth/callback?code=x token=t-1\n"), "ok\n");
    ASSERT_EQ(opens.count(), 1);
    EXPECT_EQ(opens.at(0).at(0).toUrl(), QUrl(QStringLiteral("quorvel://auth/callback?code=x")));
    // The token travels as the signal's second argument and is cut from the line before the
    // address is read, so the address above does not contain it.
    EXPECT_EQ(opens.at(0).at(1).toByteArray(), "t-1");

    EXPECT_EQ(exchange(path, "open https://example.org\n"), "refused\n");
    // Over the limit, with or without a line break within reach.
    EXPECT_EQ(exchange(path, "open quorvel://x?" + QByteArray(9 * 1024, 'a')), "too-long\n");
    EXPECT_EQ(exchange(path, "open quorvel://x?" + QByteArray(9 * 1024, 'a') + '\n'), "too-long\n");
    EXPECT_EQ(exchange(path, "show\n"), "ok\n");
    EXPECT_EQ(exchange(path, "quick-entry token=t-2\n"), "ok\n");
    ASSERT_EQ(shows.count(), 1);
    // A show without a token still reports one, as an empty byte array.
    EXPECT_EQ(shows.at(0).at(0).toByteArray(), QByteArray());
    ASSERT_EQ(quickEntries.count(), 1);
    EXPECT_EQ(quickEntries.at(0).at(0).toByteArray(), "t-2");
    // The count is unchanged since the first link: neither the foreign address nor the two
    // overlong lines were handed on.
    EXPECT_EQ(opens.count(), 1);

    // Only the socket's owner may use it.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask keeps the group's and others' bits, which must all be clear. Mode 0700 gives 0,
    // whereas 0755 would leave 0055 and fail.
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
    // The name is copied without its terminator; the structure was zeroed above, so the path still
    // ends in a null byte.
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Binding creates the file, but without a call to listen a connection to it is refused. That
    // is how a leftover differs from the socket of a living app.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // Closing the descriptor does not remove the file, and the test depends on it still being
    // there.
    ASSERT_TRUE(QFile::exists(path));

    SingleInstance primary(path);
    EXPECT_EQ(primary.start(Message::show()), SingleInstance::Role::primary);
    EXPECT_TRUE(primary.isListening());
    QSignalSpy shows(&primary, &SingleInstance::showRequested);
    // A complete exchange proves that the path now leads to the new primary and not to the
    // leftover.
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
    // The second connection is answered while the first is still open and incomplete, so one
    // unfinished line does not hold up the others.
    EXPECT_EQ(exchange(path, "show\n"), "ok\n");
    EXPECT_EQ(shows.count(), 1);
    // The primary has to close the silent connection by itself; the 8 s are the most the test
    // allows for it.
    EXPECT_TRUE(runUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 8000));
    // The cut-off "sho" must not be handed on as a message when its connection ends.
    EXPECT_EQ(shows.count(), 1);
}

namespace {

// A primary with an event loop of its own, as the running app is to a
// later launch in another process.
class PrimaryThread {
public:
    explicit PrimaryThread(const QString& path)
    {
        // The thread's event loop has to run before the blocking call below, which waits until
        // that loop has carried it out.
        m_thread.start();
        m_primary = new SingleInstance(path);
        // The object is made in the calling thread and then moved. It has no parent, as an object
        // with a parent cannot be moved to another thread.
        m_primary->moveToThread(&m_thread);
        // Starting inside the thread makes the listening socket belong to its event loop. Because
        // the call blocks, m_started is settled and the signals are connected when the constructor
        // returns.
        QMetaObject::invokeMethod(m_primary, [this] {
            m_started = m_primary->start(Message::show()) == SingleInstance::Role::primary;
            // With the primary as context the handler runs in its thread, while the test reads
            // from its own. Hence the lock around the list.
            QObject::connect(m_primary, &SingleInstance::quickEntryRequested, m_primary,
                             [this](const QByteArray& token) {
                                 const QMutexLocker lock(&m_mutex);
                                 m_quickEntryTokens.append(token);
                             });
            QObject::connect(m_primary, &SingleInstance::openRequested, m_primary,
                             [this] { m_opens.fetchAndAddOrdered(1); });
        }, Qt::BlockingQueuedConnection);
    }
    ~PrimaryThread()
    {
        // The primary is deleted in the thread it lives in, and the destructor waits for that. It
        // has to come before quit(), since a stopped loop would not run the call and the wait
        // would not end.
        QMetaObject::invokeMethod(m_primary, [this] { delete m_primary; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        // The thread must have finished before its QThread is destroyed; destroying one that still
        // runs aborts the program.
        m_thread.wait();
    }
    bool started() const { return m_started; }
    QList<QByteArray> quickEntryTokens() const
    {
        // The list is copied under the lock, so the caller can examine the result while more
        // tokens arrive.
        const QMutexLocker lock(&m_mutex);
        return m_quickEntryTokens;
    }
    int opens() const { return m_opens.loadAcquire(); }

private:
    QThread m_thread;
    // Owned by this class, but deleted by hand in its own thread rather than by a smart pointer in
    // the caller's.
    SingleInstance* m_primary = nullptr;
    bool m_started = false;
    mutable QMutex m_mutex;
    QList<QByteArray> m_quickEntryTokens;
    QAtomicInt m_opens;
};

} // namespace

TEST_F(SingleInstanceTest, ALaterLaunchHandsOverQuickEntryWithItsTokenAndHearsOfALinkTooLong)
{
    // A later launch blocks this thread in start() until it has its answer. A primary living here
    // could not give one, so it runs beside the test.
    PrimaryThread primary(path);
    ASSERT_TRUE(primary.started());

    SingleInstance later(path);
    // The forwarded role tells the launch that the running app accepted its message, so it can
    // end.
    EXPECT_EQ(later.start(Message::quickEntry().withToken("sway-token-1")), SingleInstance::Role::forwarded);
    // The token is recorded in the other thread, so the test waits for it to appear rather than
    // relying on it being there when start() returns.
    EXPECT_TRUE(runUntil([&] { return primary.quickEntryTokens().size() == 1; }, 5000));
    EXPECT_EQ(primary.quickEntryTokens(), QList<QByteArray>{"sway-token-1"});
    EXPECT_FALSE(later.isListening());

    // A link over the limit: the launch knows it was not opened, and says so
    // instead of calling the running app unresponsive.
    const QUrl tooLong(QStringLiteral("quorvel://auth/callback?code=") + QString(SingleInstance::maxLineBytes, u'x'));
    SingleInstance another(path);
    EXPECT_EQ(another.start(Message::open(tooLong)), SingleInstance::Role::tooLong);
    EXPECT_FALSE(another.isListening());
    // The primary must not have opened a shortened form of the link either.
    EXPECT_EQ(primary.opens(), 0);
}

TEST_F(SingleInstanceTest, AnAppThatDoesNotAnswerKeepsItsSocket)
{
    // An app still starting: it listens, but its event loop does not run yet.
    QLocalServer starting;
    // The option limits the socket to the current user, as the primary's own socket is in the
    // tests above.
    starting.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(starting.listen(path));
    SingleInstance later(path);
    // The system accepts the connection on behalf of the listening socket, so connecting succeeds
    // and just the answer is missing. The later launch must tell this from a refused connection
    // and not take over.
    EXPECT_EQ(later.start(Message::show()), SingleInstance::Role::unanswered);
    EXPECT_FALSE(later.isListening());
    EXPECT_TRUE(starting.isListening());
    // Removing the file would cut the starting app off from later launches, although it is still
    // listening.
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SingleInstanceTest, AMissingFolderIsMadeForTheUserAlone)
{
    const QString folder = dir.path() + QStringLiteral("/quorvel-1000");
    // With this mask a folder made with default permissions would come out as 0755, readable by
    // others. The 0700 below must therefore come from the app itself. The old mask is kept because
    // it applies to the whole process.
    const mode_t previous = ::umask(022);
    SingleInstance primary(folder + QStringLiteral("/quorvel.socket"));
    // The result is stored so that the mask can be put back before a failing assertion could leave
    // the test.
    const SingleInstance::Role role = primary.start(Message::show());
    ::umask(previous);
    EXPECT_EQ(role, SingleInstance::Role::primary);
    struct stat info {};
    // This call does not follow links, so a link to a folder would not pass as the folder itself.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The wide mask also takes in the set-user, set-group and sticky bits, so the mode has to be
    // exactly 0700.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(SingleInstanceTest, AFolderOthersCanReachOrALinkIsRefused)
{
    // As another local user could prepare the fallback folder before the app
    // first runs: open to others, or a link to a folder of the app's user.
    const QString open = dir.path() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    // The permissions are set explicitly, because those of a newly made folder depend on the
    // process's mask.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString target = dir.path() + QStringLiteral("/target");
    ASSERT_TRUE(QDir().mkpath(target));
    // The target has the very permissions the app would accept, so a refusal of the link below is
    // due to its being a link.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0700), 0);
    const QString link = dir.path() + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const QString file = dir.path() + QStringLiteral("/file");
    // A plain file in the folder's place is the third case: the path exists but cannot hold a
    // socket.
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();

    for (const QString& folder : {open, link, file}) {
        SCOPED_TRACE(folder.toStdString());
        // A value here means that the folder was refused; an accepted folder gives no value, as
        // the last check shows.
        EXPECT_TRUE(SingleInstance::prepareFolder(folder).has_value());
        SingleInstance instance(folder + QStringLiteral("/quorvel.socket"));
        // Without a usable folder the instance goes on alone: it neither listens nor hands its
        // message to another app.
        EXPECT_EQ(instance.start(Message::show()), SingleInstance::Role::alone);
        EXPECT_FALSE(instance.isListening());
    }
    // The target is checked under its own name, because a socket made through the link would have
    // landed there.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/quorvel.socket")));
    // The lock file is looked for too: the refusal has to come before anything is written to a
    // folder that others can reach.
    EXPECT_FALSE(QFile::exists(open + QStringLiteral("/quorvel.socket.lock")));
    // Named directly, the same target is accepted, which leaves the link as the reason for the
    // earlier refusal.
    EXPECT_EQ(SingleInstance::prepareFolder(target), std::nullopt);
}
