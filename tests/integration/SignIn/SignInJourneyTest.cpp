// A new user's way through the sign-in screen's models against the stateful
// stand-in: register with the terms ticked, sign out, a wrong then the right
// password, the browser with the provider's redirect, and an own server.

#include "integration/AuthHarness.h"

#include "SignIn/ExternalSignInButtonsModel.h"
#include "SignIn/RegisterFormModel.h"
#include "SignIn/ServerFormModel.h"
#include "SignIn/SignInFormModel.h"

#include <QUrlQuery>

namespace {

using namespace AuthTesting;
using Quorvel::ExternalSignInButtonsModel;
using Quorvel::RegisterFormModel;
using Quorvel::ServerFormModel;
using Quorvel::SignInFormModel;

class SignInJourneyTest : public SignInHarness {};

// A task followed from outside.
struct Followed {
    bool done = false;
    std::exception_ptr error;
};

QCoro::Task<void> followSignIn(QCoro::Task<void> task, std::shared_ptr<Followed> run)
{
    try {
        co_await std::move(task);
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
}

TEST_F(SignInJourneyTest, ANewUserRegistersSignsInAgainByPasswordAndBrowserAndMovesServer)
{
    const QString newEmail = QStringLiteral("new@example.com");
    server.account().setServer(
        {{QStringLiteral("hosted"), false},
         {QStringLiteral("registrationOpen"), true},
         {QStringLiteral("termsUrl"), QStringLiteral("https://h.example/terms")},
         {QStringLiteral("privacyUrl"), QStringLiteral("https://h.example/privacy")},
         {QStringLiteral("signInProviders"),
          QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("github")},
                                 {QStringLiteral("displayName"), QStringLiteral("GitHub")}}}}});
    server.account().setWorkspaces(newEmail, {{QStringLiteral("w9"), QStringLiteral("Mine")}});
    server.auth().addExternalAccount(QStringLiteral("github"), newEmail);
    startSignedOut();
    view->appeared();
    ASSERT_TRUE(runUntil([&] { return model->serverInfo().has_value(); }));

    // Register with the terms ticked.
    view->showRegister();
    {
        RegisterFormModel form;
        form.setView(view.get());
        ASSERT_TRUE(form.showsTerms());
        form.setFullName(QStringLiteral("New Person"));
        view->setEmail(newEmail);
        form.setPassword(QStringLiteral("a good password"));
        form.setAcceptTerms(true);
        form.submit();
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
        EXPECT_TRUE(form.errors().isEmpty());
    }
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(model->me()->fullName, QStringLiteral("New Person"));

    QuorvelTest::waitFor(model->signOut());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);

    // A fresh screen: a wrong password shows the server's words, then the right one.
    view = std::make_unique<AuthViewModel>();
    view->setApp(model.get());
    EXPECT_EQ(view->modeName(), QStringLiteral("signIn"));
    EXPECT_EQ(view->email(), QString());
    {
        SignInFormModel form;
        form.setView(view.get());
        view->setEmail(newEmail);
        form.setPassword(QStringLiteral("not it at all"));
        form.submit();
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
        EXPECT_EQ(form.bannerText(), QStringLiteral("Invalid e-mail or password."));
        form.setPassword(QStringLiteral("a good password"));
        form.submit();
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    }
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
    QuorvelTest::waitFor(model->signOut());

    // The browser: the provider's page redirects to the app with a code, the
    // code is exchanged with the verifier of the start's challenge.
    browserOpener->follow = true;
    {
        SignInFormModel form;
        form.setView(view.get());
        ExternalSignInButtonsModel block;
        block.setForm(&form);
        ASSERT_EQ(block.buttons().count(), 1);
        block.start(QStringLiteral("github"));
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
        EXPECT_TRUE(form.errors().isEmpty()) << form.errors().form.value_or(QString()).toStdString();
    }
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(model->me()->email, newEmail);
    EXPECT_FALSE(browser->isBusy());
    QuorvelTest::waitFor(model->signOut());

    // The stand-in as an own server, by the address a user would type.
    model->useServer(cloud);
    view->showServer();
    {
        ServerFormModel form;
        form.setView(view.get());
        EXPECT_FALSE(form.own());
        form.setOwn(true);
        form.setAddress(QStringLiteral("http://localhost:") + QString::number(serverURL().port()));
        form.submit();
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
        EXPECT_EQ(form.error(), QString());
    }
    EXPECT_EQ(model->server().host(), QStringLiteral("localhost"));
    EXPECT_EQ(view->modeName(), QStringLiteral("signIn"));
    EXPECT_EQ(view->serverLabel(), QStringLiteral("localhost"));
    ASSERT_TRUE(runUntil([&] { return model->serverInfo().has_value(); }));
    {
        SignInFormModel form;
        form.setView(view.get());
        form.setPassword(QStringLiteral("a good password"));
        form.submit();
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    }
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
}

// Any page can send the browser to "quorvel://auth/callback?…": while a
// sign-in waits, such an address without its state (a cancel, a foreign
// code, another state) neither ends nor answers it; the server's redirect,
// which keeps the state the start address gave it, does.
TEST_F(SignInJourneyTest, OnlyTheCallbackWithTheSignInsStateAnswersIt)
{
    const QString email = QStringLiteral("state@example.com");
    server.account().setWorkspaces(email, {{QStringLiteral("w9"), QStringLiteral("Mine")}});
    startSignedOut();
    view->appeared();
    ASSERT_TRUE(runUntil([&] { return model->serverInfo().has_value(); }));

    auto run = std::make_shared<Followed>();
    followSignIn(model->signInWithBrowser(QStringLiteral("github"), std::nullopt), run);
    ASSERT_TRUE(runUntil([&] { return browser->isBusy(); }));
    ASSERT_EQ(browserOpener->opened.size(), 1);
    const QString redirect = QUrlQuery(browserOpener->opened.last()).queryItemValue(QStringLiteral("redirectUri"), QUrl::FullyDecoded);
    ASSERT_TRUE(redirect.startsWith(QStringLiteral("quorvel://auth/callback?state="))) << redirect.toStdString();

    server.auth().addExternalCode(QStringLiteral("foreign-code"), email);
    for (const char* foreign : {"quorvel://auth/callback?error=cancelled", "quorvel://auth/callback?code=foreign-code",
                                "quorvel://auth/callback?state=guess&code=foreign-code"}) {
        SCOPED_TRACE(foreign);
        browser->receiveCallback(QUrl(QString::fromUtf8(foreign)));
        server.settle(20);
        EXPECT_TRUE(browser->isBusy());
        EXPECT_FALSE(run->done);
    }
    EXPECT_EQ(server.requestCount("POST", "/api/auth/external/exchange"), 0);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);

    server.auth().addExternalCode(QStringLiteral("own-code"), email);
    browser->receiveCallback(QUrl(redirect + QStringLiteral("&code=own-code")));
    ASSERT_TRUE(runUntil([&] { return run->done; }));
    EXPECT_FALSE(run->error);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(model->me()->email, email);
}

} // namespace
