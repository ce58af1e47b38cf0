// The sign-in screen and the passkeys section rendered offscreen over app
// models on the stateful stand-in: each mode as a PNG, and the keys and
// clicks that wire them to their models.

#include "integration/AuthHarness.h"
#include "qml/QuorvelPluginImport.h"
#include "qml/VisibleItems.h"
#include "support/AppWindows.h"
#include "support/LoadedView.h"

#include "Connection/TokenStore.h"
#include "Settings/AccountSettings/PasskeysSectionModel.h"
#include "SignIn/ExternalSignInButtonsModel.h"
#include "SignIn/RegisterFormModel.h"
#include "SignIn/ServerFormModel.h"
#include "SignIn/SignInFormModel.h"
#include "Support/Async.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

using namespace AuthTesting;
using Quorvel::PasskeysSectionModel;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;
using QuorvelTest::findVisibleItem;

// The name also decides how a test finds the button: an entry named google is looked up later as
// provider-google.
QJsonObject provider(const char* name, const char* displayName)
{
    return {{QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("displayName"), QString::fromUtf8(displayName)}};
}

// A keyring whose writes wait until the test lets them through, as an
// unlock prompt waiting for the user holds them.
class PromptingTokenStore final : public QuorvelKit::TokenStore {
public:
    // An absent key gives nullopt rather than an empty string, so a stored empty value stays
    // distinguishable from none.
    std::optional<QString> get(const QString& key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    // Writes at once and overwrites an earlier value; only keep has the wait in front of it.
    void set(const QString& value, const QString& key) override { values.insert_or_assign(key, value); }
    void remove(const QString& key) override { values.erase(key); }

    // The arguments are taken by value because the coroutine suspends: references could dangle by
    // the time the value is stored. The wait ends in one of two ways, unlock, which lets the value
    // in, or cancellation, which throws and leaves the map untouched.
    QCoro::Task<void> keep(QString value, QString key, QuorvelKit::CancelToken cancel) override
    {
        // The loop below sleeps on the notifier, so a cancellation has to notify it as well;
        // otherwise the coroutine would stay suspended until unlock. The subscription is held in a
        // local so that it lasts as long as the wait.
        const auto subscription = cancel.onCancel([this] { wake.notifyFromAnyThread(); });
        while (!unlocked && !cancel.isCancelled()) co_await wake.next();
        // Checked again after the loop, since a wake-up does not say which condition ended it.
        // Cancellation wins even if the store was unlocked in the meantime, so a cancelled sign-in
        // never leaves a token behind.
        if (cancel.isCancelled())
            throw QuorvelKit::TokenStoreError(QuorvelKit::TokenStoreError::Kind::timedOut,
                                              QStringLiteral("The wait for the keyring was cancelled."));
        set(value, key);
    }

    void unlock()
    {
        // The flag is set before the notification so that the woken loop finds it true. It is
        // never reset, so later calls of keep store without waiting.
        unlocked = true;
        wake.notify();
    }

private:
    std::map<QString, QString> values;
    bool unlocked = false;
    // Shared by unlock and by the cancel callback. It carries no reason, which is why keep rereads
    // both the flag and the token after each wake-up.
    QuorvelKit::Notifier wake;
};

// Adds the rendered screen to the sign-in harness. A test first brings the model to the phase it
// wants, then calls showScreen, and from there drives the window through item, click and type
// while checking the form models behind it.
class AuthScreensTest : public SignInHarness {
protected:
    // Needs a started model, because the view is loaded over whatever model holds at this moment.
    // A load failure is reported with the QML warnings, which usually name the cause.
    void showScreen()
    {
        screen = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/SignIn/AuthView.qml"),
                                              QuorvelTest::Environment{model.get()},
                                              QVariantMap{},
                                              QSize(560, 820));
        ASSERT_TRUE(screen->root()) << screen->warnings().join(u'\n').toStdString();
        ASSERT_TRUE(screen->show());
        // Set nowhere else, so a test may read screenModel only after showScreen. It is a plain
        // pointer and must not be used once the screen is gone.
        screenModel = screen->root()->property("viewModel").value<AuthViewModel*>();
        ASSERT_TRUE(screenModel);
    }

    // Finding is also waiting: the event loop runs until a visible item of that name appears or
    // the limit passes, and then null comes back. To check that something is absent, the tests
    // call findVisibleItem directly, as this would sit out the whole limit first.
    QQuickItem* item(const QString& name)
    {
        QQuickItem* found = nullptr;
        runUntil([&] { return (found = findVisibleItem(screen->window()->contentItem(), name)) != nullptr; }, 5000);
        return found;
    }

    // Null means either that the form never became visible or that its form property holds another
    // type, since the QVariant conversion yields null on a mismatch. One assertion on the result
    // thus covers both.
    template <class T>
    T* formModel(const char* formName)
    {
        QQuickItem* form = item(QString::fromUtf8(formName));
        return form ? form->property("form").value<T*>() : nullptr;
    }

    // Sends a real mouse event to the window at the item's centre instead of calling a handler, so
    // the QML wiring is part of what is tested.
    void click(const QString& name)
    {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        QTest::mouseClick(screen->window(), Qt::LeftButton, Qt::NoModifier, centre(target));
    }

    // The keys go to the window and reach whichever item has the focus, so the field is focused
    // first. With an empty text this only moves the focus, which the Return test makes use of.
    void type(const QString& field, const QString& text)
    {
        QQuickItem* target = item(field);
        ASSERT_TRUE(target) << field.toStdString();
        target->forceActiveFocus();
        QuorvelTest::typeText(screen->window(), text);
    }

    // The warnings live in the screen, so they are read before it is reset. The view goes before
    // the harness because it was built over the harness's model. A test that never showed the
    // screen skips the check.
    void TearDown() override
    {
        if (screen) {
            EXPECT_TRUE(screen->warnings().isEmpty()) << screen->warnings().join(u'\n').toStdString();
        }
        screen.reset();
        SignInHarness::TearDown();
    }

    std::unique_ptr<LoadedView> screen;
    AuthViewModel* screenModel = nullptr;
};

TEST_F(AuthScreensTest, SignInWithProvidersAndANotice)
{
    // Set before the app starts, so that the providers and links are there when it asks the server
    // about itself.
    server.account().setServer({{"hosted", false}, {"registrationOpen", true},
                                {"termsUrl", "https://h.example/terms"},
                                {"privacyUrl", "https://h.example/privacy"},
                                {"signInProviders", QJsonArray{provider("google", "Google"), provider("apple", "Apple")}}});
    startHosted();
    // Enters the signed-out phase directly with the notice, which spares the test a session that
    // really ends.
    model->enterSignedOut(AppModel::sessionEndedNotice());
    showScreen();
    ASSERT_TRUE(item(QStringLiteral("provider-apple")));
    ASSERT_TRUE(item(QStringLiteral("passkey")));
    type(QStringLiteral("email"), QStringLiteral("ann@example.com"));
    // The picture is taken only once the card is fully opaque, so a fade in progress does not end
    // up in the PNG.
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(screen->window(), QStringLiteral("cardContent")));
    EXPECT_FALSE(screen->saveScreen(QStringLiteral("auth-sign-in")).isEmpty());

    // "Opening Google…" with its Cancel link; the form waits.
    click(QStringLiteral("provider-google"));
    ASSERT_TRUE(item(QStringLiteral("cancel")));
    auto* form = formModel<Quorvel::SignInFormModel>("SignInForm");
    ASSERT_TRUE(form);
    // Opening a provider makes the same form pending that the password sign-in uses, and that is
    // what disables the submit button checked next.
    EXPECT_TRUE(form->pending());
    EXPECT_FALSE(item(QStringLiteral("submit"))->isEnabled());
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(screen->window(), QStringLiteral("cardContent")));
    EXPECT_FALSE(screen->saveScreen(QStringLiteral("auth-opening-google")).isEmpty());
    click(QStringLiteral("cancel"));
    ASSERT_TRUE(runUntil([&] { return !form->pending(); }));
    EXPECT_TRUE(item(QStringLiteral("submit"))->isEnabled());
}

TEST_F(AuthScreensTest, ReturnPressesSignInOnceAndNotWhilePending)
{
    startSignedOut();
    showScreen();
    // Searched directly because the button should be missing here; item would wait for it until
    // its limit.
    EXPECT_FALSE(findVisibleItem(screen->window()->contentItem(), QStringLiteral("passkey")));
    auto* form = formModel<Quorvel::SignInFormModel>("SignInForm");
    ASSERT_TRUE(form);

    // Empty: Return shows both messages and focuses the e-mail field.
    type(QStringLiteral("password"), QString());
    // The empty text typed above put the focus on the password field, so finding it on the e-mail
    // field afterwards proves that Return moved it.
    QTest::keyClick(screen->window(), Qt::Key_Return);
    EXPECT_EQ(form->errors().fields.size(), 2u);
    EXPECT_TRUE(item(QStringLiteral("email"))->hasActiveFocus());

    type(QStringLiteral("email"), email);
    type(QStringLiteral("password"), password);
    QTest::keyClick(screen->window(), Qt::Key_Return);
    // The second Return arrives while the first sign-in is still under way. It must be ignored,
    // which the single login request counted below shows.
    QTest::keyClick(screen->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedIn; }));
    EXPECT_EQ(requests("POST", "/api/auth/login"), 1);
}

TEST_F(AuthScreensTest, RegistrationWithFieldErrorsAndTerms)
{
    server.account().setServer({{"hosted", false}, {"registrationOpen", true},
                                {"termsUrl", "https://h.example/terms"},
                                {"privacyUrl", "https://h.example/privacy"},
                                {"signInProviders", QJsonArray{provider("google", "Google")}}});
    startSignedOut();
    showScreen();
    // Whether registration is open comes with the server's information, so the link to create an
    // account is clicked only after that has arrived.
    ASSERT_TRUE(runUntil([&] { return model->serverInfo().has_value(); }));
    click(QStringLiteral("createAccount"));
    ASSERT_TRUE(item(QStringLiteral("RegisterForm")));
    type(QStringLiteral("email"), QStringLiteral("new@example"));
    type(QStringLiteral("password"), QStringLiteral("short"));
    click(QStringLiteral("submit"));
    auto* form = formModel<Quorvel::RegisterFormModel>("RegisterForm");
    ASSERT_TRUE(form);
    // The name is never typed and the terms are never accepted; together with the incomplete
    // address and the short password that makes four messages.
    EXPECT_EQ(form->errors().fields.size(), 4u);
    // The password was the last field typed in, so the focus on the name shows that the failed
    // submit moved it there.
    EXPECT_TRUE(item(QStringLiteral("fullName"))->hasActiveFocus());
    EXPECT_TRUE(item(QStringLiteral("terms")));
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(screen->window(), QStringLiteral("cardContent")));
    EXPECT_FALSE(screen->saveScreen(QStringLiteral("auth-register")).isEmpty());
}

TEST_F(AuthScreensTest, ForgottenPasswordAndResetSent)
{
    startSignedOut();
    showScreen();
    type(QStringLiteral("email"), QStringLiteral("a@b.de"));
    click(QStringLiteral("forgotPassword"));
    ASSERT_TRUE(item(QStringLiteral("ForgotPasswordForm")));
    EXPECT_FALSE(findVisibleItem(screen->window()->contentItem(), QStringLiteral("serverRow")));
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(screen->window(), QStringLiteral("cardContent")));
    EXPECT_FALSE(screen->saveScreen(QStringLiteral("auth-forgot-password")).isEmpty());

    item(QStringLiteral("email"))->forceActiveFocus();
    QTest::keyClick(screen->window(), Qt::Key_Return);
    ASSERT_TRUE(item(QStringLiteral("backToSignInButton")));
    EXPECT_EQ(screenModel->subtitle(),
              QStringLiteral("If an account uses a@b.de, we sent it a link to choose a new password."));
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(screen->window(), QStringLiteral("cardContent")));
    EXPECT_FALSE(screen->saveScreen(QStringLiteral("auth-reset-sent")).isEmpty());

    // Return leads back to sign-in.
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("backToSignInButton"))->hasActiveFocus(); }));
    // The wait above matters: a key goes to the focused item, and sent before the button has the
    // focus it would be lost.
    QTest::keyClick(screen->window(), Qt::Key_Return);
    EXPECT_EQ(screenModel->modeName(), QStringLiteral("signIn"));
    EXPECT_TRUE(item(QStringLiteral("serverRow")));
}

TEST_F(AuthScreensTest, ServerChoiceWithAnErrorBanner)
{
    startSignedOut();
    showScreen();
    click(QStringLiteral("changeServer"));
    auto* form = formModel<Quorvel::ServerFormModel>("ServerForm");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->own());
    // Scripted only now, after the app has started normally, so that the check made by Return
    // meets the 503 and the form stays open with its error.
    server.script("GET", "/health", QuorvelStandin::Answer::text(503, "Down", "text/plain"));
    item(QStringLiteral("address"))->forceActiveFocus();
    QTest::keyClick(screen->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !form->pending() && !form->error().isEmpty(); }));
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(screen->window(), QStringLiteral("cardContent")));
    EXPECT_FALSE(screen->saveScreen(QStringLiteral("auth-server")).isEmpty());
}

TEST_F(AuthScreensTest, AStoredPlainHTTPServerOutsideTheLocalNetworkOpensTheServerChoice)
{
    // Must be stored before the model is made, because the server in use is already checked before
    // start is called.
    defaults->setValue(QStringLiteral("ownServer"), QStringLiteral("http://time.example.org:8080"));
    QuorvelTest::AppModelParts parts = modelParts();
    parts.fixedServer = std::nullopt;
    parts.cloud = serverURL();
    parts.seams = authSeams();
    model = QuorvelTest::makeAppModel(std::move(parts));
    EXPECT_EQ(model->server(), serverURL());
    EXPECT_EQ(model->client()->session()->server(), serverURL());
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);

    showScreen();
    EXPECT_EQ(screenModel->modeName(), QStringLiteral("server"));
    auto* form = formModel<Quorvel::ServerFormModel>("ServerForm");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->own());
    // The refused address stays in the field, so the user can correct it instead of typing it
    // again.
    EXPECT_EQ(form->address(), QStringLiteral("http://time.example.org:8080"));
    EXPECT_EQ(form->error(), QStringLiteral("Use an https address. Only a server on this computer or the local "
                                            "network can be plain http."));
    ASSERT_TRUE(item(QStringLiteral("banner")));
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(screen->window(), QStringLiteral("cardContent")));
    EXPECT_FALSE(screen->saveScreen(QStringLiteral("auth-refused-server")).isEmpty());

    // Choosing the hosted server, already in use, forgets the refused one.
    click(QStringLiteral("cloud"));
    click(QStringLiteral("submit"));
    ASSERT_TRUE(runUntil([&] { return screenModel->modeName() == QStringLiteral("signIn"); }));
    EXPECT_FALSE(model->refusedServer());
    // The stored setting has to go as well as the remembered refusal; left in place, it would be
    // refused again at the next start.
    EXPECT_FALSE(defaults->contains(QStringLiteral("ownServer")));
}

TEST_F(AuthScreensTest, ASignInWaitingForTheKeyringSaysSoAndCanBeCancelled)
{
    // Shared with the model, so the test keeps a handle through which it can unlock the store
    // later.
    auto prompting = std::make_shared<PromptingTokenStore>();
    QuorvelTest::AppModelParts parts = modelParts();
    parts.tokens = prompting;
    parts.seams = authSeams();
    model = QuorvelTest::makeAppModel(std::move(parts));
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
    server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw"));
    showScreen();
    type(QStringLiteral("email"), QStringLiteral("ann@example.com"));
    type(QStringLiteral("password"), QStringLiteral("secret-pw"));
    click(QStringLiteral("submit"));
    // Reached only after the server has accepted the password: the sign-in is now suspended in
    // keep, with tokens in hand that are not stored yet.
    ASSERT_TRUE(runUntil([&] { return model->waitingForKeyring(); }));
    QQuickItem* submit = item(QStringLiteral("submit"));
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->property("text").toString(), QStringLiteral("Waiting for the keyring\u2026"));
    ASSERT_TRUE(item(QStringLiteral("cancelKeyringWait")));
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(screen->window(), QStringLiteral("cardContent")));
    EXPECT_FALSE(screen->saveScreen(QStringLiteral("auth-waiting-for-keyring")).isEmpty());

    // Cancel: the sign-in ends here and on the server, and the form says why.
    click(QStringLiteral("cancelKeyringWait"));
    auto* form = formModel<Quorvel::SignInFormModel>("SignInForm");
    ASSERT_TRUE(form);
    ASSERT_TRUE(runUntil([&] { return !form->pending(); }));
    EXPECT_FALSE(model->waitingForKeyring());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_TRUE(form->bannerText().contains(QStringLiteral("ended on the server"))) << form->bannerText().toStdString();
    // The server had already opened a session when the wait began, so cancelling must also log out
    // there, and exactly once.
    EXPECT_EQ(server.requestCount("POST", "/api/auth/logout"), 1);

    // Unlocked, the next sign-in goes through.
    prompting->unlock();
    // Nothing is retyped, so the form must have kept both the address and the password. The store
    // is unlocked now, and keep returns without waiting.
    click(QStringLiteral("submit"));
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedIn; }));
}

// Adds nothing to the fixture; it gives the passkeys tests a suite name of their own.
class PasskeysScreenTest : public AuthScreensTest {};

TEST_F(PasskeysScreenTest, TwoPasskeysTheAddFormAndAnError)
{
    server.account().setPasskeys(email, {QJsonObject{{"id", "k1"}, {"name", "Laptop"}, {"createdAt", "2026-03-05T10:00:00Z"}},
                                         QJsonObject{{"id", "k2"}, {"name", "Phone"}, {"createdAt", "2026-04-18T16:20:00Z"}}});
    startHosted();
    QuorvelTest::waitFor(model->signIn(email, password));
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);

    // A local view in place of the fixture's screen, which stays null. The shared teardown
    // therefore checks no warnings here, and the test does so itself at the end. It is destroyed
    // when the body returns, before the model.
    LoadedView view(QStringLiteral("qrc:/Quorvel/Settings/AccountSettings/PasskeysSection.qml"),
                    QuorvelTest::Environment{model.get()},
                    QVariantMap{}, QSize(520, 480));
    ASSERT_TRUE(view.root()) << view.warnings().join(u'\n').toStdString();
    ASSERT_TRUE(view.show());
    auto* section = view.root()->property("section").value<PasskeysSectionModel*>();
    ASSERT_TRUE(section);
    ASSERT_TRUE(runUntil([&] { return section->passkeys().count() == 2; }));

    // The question: "Remove passkey?" with "Remove Laptop"; cancelling removes nothing.
    QQuickItem* row = nullptr;
    QQuickItem* second = nullptr;
    // Visible is not enough: until the first row ends above the start of the second, positions may
    // still change and a click could land on the wrong row.
    ASSERT_TRUE(runUntil([&] {
        row = findVisibleItem(view.window()->contentItem(), QStringLiteral("passkey-k1"));
        second = findVisibleItem(view.window()->contentItem(), QStringLiteral("passkey-k2"));
        // Both rows laid out, one under the other.
        return row && second && row->mapToScene({0, 0}).y() + row->height() <= second->mapToScene({0, 0}).y();
    }));
    // Searched inside the first row, since the name remove does not say which passkey it belongs
    // to.
    QQuickItem* remove = findVisibleItem(row, QStringLiteral("remove"));
    ASSERT_TRUE(remove);
    QTest::mouseClick(view.window(), Qt::LeftButton, Qt::NoModifier, centre(remove));
    QQuickItem* confirm = nullptr;
    ASSERT_TRUE(runUntil([&] { return (confirm = findVisibleItem(view.window()->contentItem(), QStringLiteral("confirmRemoval"))); }));
    EXPECT_EQ(confirm->property("text").toString(), QStringLiteral("Remove Laptop"));
    EXPECT_EQ(view.find<QObject>(QStringLiteral("removal"))->property("title").toString(), QStringLiteral("Remove passkey?"));
    QQuickItem* cancel = findVisibleItem(view.window()->contentItem(), QStringLiteral("cancelRemoval"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(view.window(), Qt::LeftButton, Qt::NoModifier, centre(cancel));
    ASSERT_TRUE(runUntil([&] { return !section->removing(); }));
    // Leaves time for a DELETE sent by mistake to reach the server; without the pause a count of
    // zero would prove little.
    settle(100);
    EXPECT_EQ(section->passkeys().count(), 2);
    EXPECT_EQ(server.requestCount("DELETE", "/api/me/passkeys/k1"), 0);

    // A failed addition: the red line.
    passkeys->fails = QuorvelKit::PasskeyError::cancelled();
    // The options request succeeds, so the error shown comes from the passkey step, which was set
    // to fail as cancelled.
    server.script("POST", "/api/me/passkeys/options", optionsAnswer(registrationOptions(QStringLiteral("localhost")), std::nullopt));
    section->setName(QStringLiteral("Work desktop"));
    section->setPassword(password);
    section->add();
    ASSERT_TRUE(runUntil([&] { return !section->pending(); }));
    ASSERT_FALSE(section->error().isEmpty());
    settle(100);
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(u'\n').toStdString();
    EXPECT_FALSE(view.saveScreen(QStringLiteral("passkeys")).isEmpty());
}

} // namespace
