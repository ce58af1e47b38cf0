#pragma once

// The sign-in screen's models over a signed-out app model on the stateful
// stand-in: the screen's model, a browser whose opener the test controls (or
// that follows the start address to the server's redirect), and the hosted
// server over https for the passkey flows.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "integration/Services/AppModel/SignInDrivers.h"

#include "BrowserOpener.h"
#include "Services/SignIn/BrowserSignIn.h"
#include "SignIn/AuthViewModel.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace AuthTesting {

using namespace AppModelTesting;
using Quorvel::AuthViewModel;
using Quorvel::BrowserSignIn;

// The user's browser: records what it opens; with `follow`, it loads the
// address and hands the server's redirect target to the sign-in, as the
// desktop's scheme handler does.
class TestBrowser final : public QuorvelPlatform::BrowserOpener {
public:
    bool answer = true;
    bool follow = false;
    QList<QUrl> opened;
    QNetworkAccessManager* manager = nullptr;
    std::function<void(QUrl)> callback;

    bool open(const QUrl& url) override
    {
        opened.append(url);
        if (answer && follow && manager) {
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply = manager->get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, callback = callback] {
                const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
                reply->deleteLater();
                if (callback && location.isValid()) callback(location);
            });
        }
        return answer;
    }
};

class AuthHarness : public AppModelHarness {
protected:
    // The real browser sign-in over the test's browser and window.
    AppModel::Seams authSeams()
    {
        AppModel::Seams s = seams();
        browserOpener->manager = &manager;
        browser = std::make_shared<BrowserSignIn>(
            browserOpener, BrowserSignIn::Window{[this] { return &window; }, [](QObject*) {}});
        browserOpener->callback = [b = std::weak_ptr<BrowserSignIn>(browser)](QUrl url) {
            if (auto held = b.lock()) held->receiveCallback(url);
        };
        s.browserSignIn = browser;
        s.passkeyAuthorization = passkeys;
        return s;
    }

    // Signed out on the stand-in's own address (an own server), with the
    // screen's model on it.
    void startSignedOut()
    {
        model = makeModel(authSeams());
        QuorvelTest::waitFor(model->start());
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
        view = std::make_unique<AuthViewModel>();
        view->setApp(model.get());
    }

    // The hosted server at "https://localhost:<port>/", reached over loopback.
    void startHosted()
    {
        QUrl hosted = serverURL();
        hosted.setScheme(QStringLiteral("https"));
        hosted.setHost(QStringLiteral("localhost"));
        AppModel::Seams s = authSeams();
        s.liveSync.delays = {std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)};
        const AppModel::URLSession loopback{&manager, std::make_shared<LoopbackTransport>(urlSession.transport)};
        model = std::make_unique<AppModel>(tokens, loopback, defaults, hosted, hosted, QList<QUrl>{}, cloudWebApp,
                                           &AppModel::defaultOpenStore, std::move(s));
        QuorvelTest::waitFor(model->start());
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
        view = std::make_unique<AuthViewModel>();
        view->setApp(model.get());
    }

    void loadServerInfo()
    {
        QuorvelTest::waitFor(model->loadServerInfo());
        ASSERT_TRUE(model->serverInfo());
    }

    void TearDown() override
    {
        view.reset();
        AppModelHarness::TearDown();
    }

    int requests(const QByteArray& method, const QByteArray& path) const { return server.requestCount(method, path); }

    QObject window;
    std::shared_ptr<TestBrowser> browserOpener = std::make_shared<TestBrowser>();
    std::shared_ptr<BrowserSignIn> browser;
    std::shared_ptr<FakePasskeyAuthorization> passkeys = std::make_shared<FakePasskeyAuthorization>();
    std::unique_ptr<AuthViewModel> view;
};

} // namespace AuthTesting
