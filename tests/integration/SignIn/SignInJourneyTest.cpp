// A new user's way through the sign-in screen's models against the stateful
// stand-in: register with the terms ticked, sign out, a wrong then the right
// password, the browser with the provider's redirect, and an own server.

#include "integration/AuthHarness.h"

#include "SignIn/ExternalSignInButtonsModel.h"
#include "SignIn/RegisterFormModel.h"
#include "SignIn/ServerFormModel.h"
#include "SignIn/SignInFormModel.h"

namespace {

using namespace AuthTesting;
using Quorvel::ExternalSignInButtonsModel;
using Quorvel::RegisterFormModel;
using Quorvel::ServerFormModel;
using Quorvel::SignInFormModel;

class SignInJourneyTest : public SignInHarness {};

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

} // namespace
