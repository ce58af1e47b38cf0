// The whole app with the hosted server's address pointed at the stand-in by
// the environment, as a person runs it against a server of their own. Alone
// in its file: the built-in addresses are read once per process, and this
// test must be the first to read them.

#include "qml/App/QuorvelAppHarness.h"
#include "qml/QuorvelPluginImport.h"
#include "qml/VisibleItems.h"
#include "support/AppWindows.h"
#include "support/LoadedView.h"

#include "App/QuorvelApp.h"
#include "BrowserOpener.h"
#include "LoginItem.h"
#include "MemoryTrayIcon.h"
#include "Services/ServerAddress/ServerAddress.h"
#include "Services/Updates/UpdaterBackend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;

namespace {

// The desktop's browser: records what it opens, or opens nothing, as on a
// computer without a browser.
class PageBrowser final : public QuorvelPlatform::BrowserOpener {
public:
    bool open(const QUrl& url) override
    {
        if (fails) return false;
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
    bool fails = false;
};

class IdleUpdater final : public Quorvel::UpdaterBackend {
public:
    bool automaticallyChecks() const override { return false; }
    void setAutomaticallyChecks(bool) override {}
    bool canCheck() const override { return false; }
    void checkForUpdates() override {}
};

// An environment variable for one scope; what was there comes back after.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QByteArray& text)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, text);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class ReplacedHostedServerScreenTest : public QuorvelTest::QuorvelAppHarness {
protected:
    QQuickItem* visible(const char* name)
    {
        QQuickItem* found = nullptr;
        runUntil([&] {
            return (found = QuorvelTest::findVisibleItem(app->mainWindow()->contentItem(), QString::fromUtf8(name)));
        }, 5000);
        return found;
    }

    void click(const char* name)
    {
        QQuickItem* target = visible(name);
        ASSERT_NE(target, nullptr) << name;
        QTest::mouseClick(app->mainWindow(), Qt::LeftButton, {}, QuorvelTest::centre(target));
    }
};

} // namespace

// Every name the screens give the server and every web page the app opens
// are the stand-in's; a page no browser opens is named in a notice whose
// button copies its address.
TEST_F(ReplacedHostedServerScreenTest, TheAppNamesAndOpensTheServerTheEnvironmentGave)
{
    EnvironmentValue hosted("QuorvelServerURL", serverURL().toString().toUtf8());
    ASSERT_EQ(Quorvel::ServerAddress::cloud(), serverURL());
    EXPECT_EQ(Quorvel::ServerAddress::cloudWebApp(), serverURL());

    auto browser = std::make_shared<PageBrowser>();
    Quorvel::QuorvelApp::Options options;
    options.tokens = tokens;
    options.defaults = defaults;
    options.seams = seams();
    options.seams.webBrowser = browser;
    options.loginItem = std::make_shared<QuorvelPlatform::MemoryLoginItem>();
    options.trayIcon = std::make_shared<QuorvelPlatform::MemoryTrayIcon>();
    options.updaterBackend = [](const QString&) { return std::make_shared<IdleUpdater>(); };
    options.desktopBackgroundWork = false;
    app = std::make_unique<Quorvel::QuorvelApp>(std::move(options));
    QQuickWindow* window = app->mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(app->model().server(), serverURL());

    ASSERT_NE(visible("AuthView"), nullptr);
    ASSERT_NE(visible("serverLabel"), nullptr);
    EXPECT_EQ(visible("serverLabel")->property("text").toString(), QStringLiteral("127.0.0.1"));
    click("changeServer");
    QQuickItem* hostedChoice = visible("cloud");
    ASSERT_NE(hostedChoice, nullptr);
    EXPECT_EQ(hostedChoice->property("text").toString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(hostedChoice->property("checked").toBool());
    EXPECT_FALSE(visible("own")->property("checked").toBool());
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(window, QStringLiteral("cardContent")));
    EXPECT_FALSE(QuorvelTest::saveWindow(window, QStringLiteral("server-choice-replaced-hosted")).isEmpty());
    click("backToSignIn");

    QuorvelTest::waitFor(app->model().signIn(email, password));
    ASSERT_NE(visible("MainView"), nullptr);
    const QString base = serverURL().toString(QUrl::FullyEncoded);
    click("accountButton");
    click("workspaceSettings");
    ASSERT_TRUE(runUntil([&] { return browser->opened.size() == 1; }));
    EXPECT_EQ(browser->opened.at(0), QUrl(base + QStringLiteral("settings")));

    // No browser: the notice gives the address, and its button copies it.
    browser->fails = true;
    click("accountButton");
    click("openWeb");
    ASSERT_TRUE(runUntil([&] { return app->model().notices()->hasNotice(); }));
    const Quorvel::Notice notice = *app->model().notices()->current();
    EXPECT_EQ(notice.text(), QStringLiteral("Couldn't open a browser. Open this address yourself: ") + base
                                 + QStringLiteral("timer"));
    EXPECT_TRUE(notice.isError());
    EXPECT_EQ(notice.actionTitle(), QStringLiteral("Copy Address"));
    ASSERT_NE(visible("NoticeView"), nullptr);
    EXPECT_FALSE(QuorvelTest::saveWindow(window, QStringLiteral("web-page-not-opened")).isEmpty());
    app->model().notices()->performAction();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), base + QStringLiteral("timer"));
}
