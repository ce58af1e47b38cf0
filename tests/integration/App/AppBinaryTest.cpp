// The app's program itself, offscreen in temporary XDG folders, as a unit-test
// host (it starts nothing on its own): it stays up, a second launch hands over
// and ends at once, and a build without a usable server address says so.

#include "integration/OutboxHarness.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using OutboxTesting::runUntil;

namespace {

class AppBinaryTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XCTestBundlePath"), home.path());
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.insert(QString::fromLatin1(name), home.path() + u'/' + QString::fromLatin1(name).toLower());
        env.insert(QStringLiteral("QuorvelServerURL"), QStringLiteral("http://127.0.0.1:9"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    void launch(QProcess& process, const QProcessEnvironment& env, const QStringList& arguments = {}) const
    {
        QDir().mkpath(env.value(QStringLiteral("XDG_RUNTIME_DIR")));
        QFile::setPermissions(env.value(QStringLiteral("XDG_RUNTIME_DIR")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(QUORVEL_APP_BINARY));
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // Whether the app on the socket answers "show" with "ok".
    static bool answersShow(const QString& socketPath)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(1000)) return false;
        socket.write("show\n");
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(1000)) answer += socket.readAll();
        return answer == "ok\n";
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(AppBinaryTest, ASecondLaunchHandsOverAndEnds)
{
    const QProcessEnvironment env = environment();
    QProcess first;
    launch(first, env);
    const QString socket = env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/quorvel.socket");
    ASSERT_TRUE(runUntil([&] { return QFile::exists(socket) || first.state() == QProcess::NotRunning; }, 60000))
        << first.readAllStandardError().toStdString();
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    // The first app answers once its event loop runs.
    ASSERT_TRUE(runUntil([&] { return answersShow(socket); }, 60000)) << first.readAllStandardError().toStdString();

    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("quorvel://auth/callback?code=x")},
                                         QStringList{QStringLiteral("--quick-entry")}}) {
        QProcess second;
        launch(second, env, arguments);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    // A link over the socket's limit: the later launch says what became of
    // it, rather than that the running app did not answer.
    {
        QProcess second;
        launch(second, env, {QStringLiteral("quorvel://auth/callback?code=") + QString(9 * 1024, u'x')});
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 1);
        const QByteArray said = second.readAllStandardError();
        EXPECT_TRUE(said.contains("the link is too long")) << said.toStdString();
        EXPECT_FALSE(said.contains("did not answer")) << said.toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    const QByteArray log = first.readAllStandardError();
    EXPECT_FALSE(log.contains("code=x")) << log.toStdString();
    stop(first);
}

TEST_F(AppBinaryTest, AnUnusableServerAddressEndsTheAppWithAMessage)
{
    // Plain http to a server outside this computer and the local network is no usable address either.
    for (const char* address : {"ftp://x", "http://api.example.com"}) {
        SCOPED_TRACE(address);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QuorvelServerURL"), QString::fromUtf8(address));
        QProcess app;
        launch(app, env);
        ASSERT_TRUE(app.waitForFinished(60000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(app.exitCode(), 0);
        EXPECT_TRUE(app.readAllStandardError().contains("QuorvelServerURL"));
    }
}
