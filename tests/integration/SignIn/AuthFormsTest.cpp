// The sign-in screen's forms over a signed-out app model on the stand-in:
// local checks, what is sent, where failures show, focus requests, shared
// pending flags and the screen's modes.

#include "integration/AuthHarness.h"

#include "Connection/PasskeyError.h"
#include "Services/ServerAddress/ServerAddress.h"
#include "SignIn/ExternalSignInButtonsModel.h"
#include "SignIn/ForgotPasswordFormModel.h"
#include "SignIn/RegisterFormModel.h"
#include "SignIn/ServerFormModel.h"
#include "SignIn/SignInFormModel.h"
#include "standin/StandinProblems.h"

#include <QSignalSpy>
#include <QTimeZone>

namespace {

using namespace AuthTesting;
using Quorvel::ExternalSignInButtonsModel;
using Quorvel::ForgotPasswordFormModel;
using Quorvel::FormErrors;
using Quorvel::RegisterFormModel;
using Quorvel::ServerFormModel;
using Quorvel::SignInFormModel;
using QuorvelKit::PasskeyError;

// Drives the sign-in screen's form models and compares their errors, focus signals, pending flags
// and banner with the requests a test server received. A typical test starts a signed-out app
// model, attaches a form to the shared view with setView, fills in the fields and calls submit or
// a similar action. Local refusals can be read straight after the call, while work that reaches
// the server is awaited with runUntil on the pending flag. The address lives in the view rather
// than in a form, so it outlasts a form and a change of mode. Scripted answers must be queued
// before the action that uses them.
const QByteArray loginPath = "/api/auth/login";
const QByteArray registerPath = "/api/auth/register";
const QByteArray forgotPath = "/api/auth/forgot-password";
const QByteArray healthPath = "/health";

// An absent field gives a null QString, which compares equal to an empty one, so a case can write
// "" to mean that the field has no message.
QString fieldError(const FormErrors& errors, const char* name)
{
    const auto found = errors.fields.find(QLatin1String(name));
    return found == errors.fields.end() ? QString() : found->second;
}

// Matches on the path alone and lets later matches overwrite earlier ones, so after several
// submissions the newest body is returned. With no match, or a body that is not a JSON object, the
// result is an empty object and string lookups in it give an empty string.
QJsonObject lastBody(const QuorvelStandin::StandinServer& server, const QByteArray& path)
{
    QJsonObject body;
    for (const auto& r : server.requests())
        if (r.path == path) body = QJsonDocument::fromJson(r.body).object();
    return body;
}

// Builds one entry of the server's signInProviders list. The name ends up in the start path, as in
// /api/auth/external/google/start, while displayName appears in the button titles, as in "Continue
// with Google".
QJsonObject provider(const char* name, const char* displayName)
{
    return {{QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("displayName"), QString::fromUtf8(displayName)}};
}

class AuthFormsTest : public SignInHarness {};

// Refusals are checked first because they need no event loop: errors, focus and the pending flag
// are compared directly after submit. One submission that passes the local checks follows.
TEST_F(AuthFormsTest, SignInChecksTheFieldsAndMovesTheFocus)
{
    startSignedOut();
    SignInFormModel form;
    form.setView(view.get());
    // The spy has to exist before the first submit, since it records just what is emitted after
    // its creation. The signal's argument is the name of the field to focus.
    QSignalSpy focus(&form, &SignInFormModel::focusRequested);

    // An empty message means that the field must show no error. The focus column names the first
    // wrong field.
    struct Case {
        const char* name;
        QString email;
        QString password;
        QString emailMessage;
        QString passwordMessage;
        QString focus;
    };
    // With both fields empty both messages appear, yet the focus goes to the email field alone. In
    // the last case "ann@example" has no dot after the @, and the one-character password "x" draws
    // no message, so its length is not judged here.
    const Case cases[] = {
        {"both empty", "", "", "Enter your email address.", "Enter your password.", "email"},
        {"only the password empty", "ann@example.com", "", "", "Enter your password.", "password"},
        {"a malformed address", "ann@example", "x", "Enter a valid email address.", "", "email"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the count below would include the emissions of earlier cases and the size
        // check of 1 would fail from the second case on.
        focus.clear();
        view->setEmail(c.email);
        form.setPassword(c.password);
        form.submit();
        EXPECT_EQ(fieldError(form.errors(), "email"), c.emailMessage);
        EXPECT_EQ(fieldError(form.errors(), "password"), c.passwordMessage);
        // A local refusal belongs to the fields and leaves the message for the whole form unset.
        EXPECT_FALSE(form.errors().form);
        ASSERT_EQ(focus.size(), 1);
        EXPECT_EQ(focus.at(0).at(0).toString(), c.focus);
        EXPECT_FALSE(form.pending());
    }
    // The three refused submissions above must not have reached the server.
    EXPECT_EQ(requests("POST", loginPath), 0);

    // The address is checked and sent trimmed while the field keeps its
    // spaces; a password of spaces is sent as it is (and refused).
    view->setEmail(QStringLiteral("  ann@example.com \t"));
    form.setPassword(QStringLiteral("   "));
    form.submit();
    // Read before the event loop runs again: a pending form here shows that the blank password
    // passed the local check.
    EXPECT_TRUE(form.pending());
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    EXPECT_EQ(view->email(), QStringLiteral("  ann@example.com \t"));
    const QJsonObject body = lastBody(server, loginPath);
    EXPECT_EQ(body.value(QLatin1String("email")).toString(), email);
    EXPECT_EQ(body.value(QLatin1String("password")).toString(), QStringLiteral("   "));
    EXPECT_EQ(form.errors().form, QStringLiteral("Invalid e-mail or password."));
    EXPECT_EQ(form.bannerKind(), QStringLiteral("error"));
    // A refused sign-in leaves the app model where it was, so the user can try again.
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
}

// The banner has one place for two sources, the model's notice and the form's own error. The error
// wins while it is set, and clearing it uncovers the notice, which is still held by the model.
TEST_F(AuthFormsTest, TheNoticeGivesWayToAFailureAndComesBack)
{
    startSignedOut();
    // The notice is put on the model before the form is attached, so the form has to pick up
    // existing state and not just later changes.
    model->enterSignedOut(AppModel::sessionEndedNotice());
    SignInFormModel form;
    form.setView(view.get());
    EXPECT_EQ(form.bannerKind(), QStringLiteral("notice"));
    EXPECT_EQ(form.bannerText(), QStringLiteral("Your session has ended. Please sign in again."));

    view->setEmail(email);
    form.setPassword(QStringLiteral("wrong password"));
    form.submit();
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    EXPECT_EQ(form.bannerKind(), QStringLiteral("error"));
    EXPECT_EQ(form.bannerText(), QStringLiteral("Invalid e-mail or password."));

    // The next submission clears the form message: the notice shows again.
    form.setPassword(QString());
    // The empty password fails the local check, which sets a field error but no form message. The
    // old message is gone at once, so the banner can be compared without waiting.
    form.submit();
    EXPECT_EQ(form.bannerKind(), QStringLiteral("notice"));

    // Two quick Returns start one sign-in, which succeeds.
    form.setPassword(password);
    form.submit();
    form.submit();
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedIn; }));
    // One request comes from the wrong password and one from the pair of quick submits. The
    // submission with an empty password added none.
    EXPECT_EQ(requests("POST", loginPath), 2);
    // Signed in, the form has neither an error nor a notice to show, so the kind is empty.
    EXPECT_EQ(form.bannerKind(), QString());
}

// The passkey authorization is a fake whose failure the test sets. Three kinds of failure have to
// take the same way into the form message, leaving the fields without errors.
TEST_F(AuthFormsTest, PasskeyFailuresShowAsTheFormMessage)
{
    // The passkey button is tied to the hosted server, so this test cannot begin with
    // startSignedOut.
    startHosted();
    SignInFormModel form;
    form.setView(view.get());
    EXPECT_TRUE(form.showsPasskey());

    const PasskeyError errors[] = {PasskeyError::busy(), PasskeyError::cancelled(), PasskeyError::unavailable()};
    for (const PasskeyError& error : errors) {
        SCOPED_TRACE(error.errorDescription().toStdString());
        passkeys->fails = error;
        // One options answer is queued for each round, because the form asks the server for
        // options before it turns to the passkey authorization.
        server.script("POST", "/api/auth/passkeys/options",
                      optionsAnswer(assertionOptions(QStringLiteral("localhost")), QStringLiteral("ct")));
        form.usePasskey();
        form.usePasskey(); // pending: nothing more
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
        EXPECT_EQ(form.errors().form, error.errorDescription());
        EXPECT_TRUE(form.errors().fields.empty());
    }
    // Six calls of usePasskey over three rounds lead to three assertions, so the second call in a
    // round was ignored.
    EXPECT_EQ(passkeys->assertions.size(), 3u);

    // An own server offers no passkey button.
    view.reset();
    // The view was given a raw pointer to this model, which is why it was released first.
    // startSignedOut then builds a new pair on the server's own address.
    model.reset();
    startSignedOut();
    SignInFormModel own;
    own.setView(view.get());
    EXPECT_FALSE(own.showsPasskey());
}

// The minimum of 8 is counted in characters as a reader sees them, not in UTF-16 units, and the
// cases are chosen so that the two counts disagree.
TEST_F(AuthFormsTest, RegistrationCountsUserPerceivedCharacters)
{
    startSignedOut();
    RegisterFormModel form;
    form.setView(view.get());
    view->setEmail(QStringLiteral("new@example.com"));
    form.setFullName(QStringLiteral("New Person"));

    // A plain e followed by a combining acute accent: two UTF-16 units that are read as one
    // character.
    const QString accented = QStringLiteral("e\u0301");
    // Here passes means that the local password check lets the form through, not that an account
    // is made.
    struct Case {
        const char* name;
        QString password;
        bool passes;
    };
    // Seven accented letters are 14 units but 7 characters, so they are refused. "abcdef" with the
    // emoji is 8 units, as the emoji takes a surrogate pair, but again 7 characters. Adding the g
    // makes 8 characters and passes. Eight spaces pass too, so the password is not trimmed before
    // counting.
    const Case cases[] = {
        {"8 characters", QStringLiteral("abcdefgh"), true},
        {"7 characters", QStringLiteral("abcdefg"), false},
        {"8 spaces", QStringLiteral("        "), true},
        {"eight accented e", accented.repeated(8), true},
        {"seven accented e", accented.repeated(7), false},
        {"an emoji counts once", QStringLiteral("abcdef\U0001F600"), false},
        {"an emoji among 8", QStringLiteral("abcdefg\U0001F600"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A taken address stops every passing case at the server.
        view->setEmail(email);
        form.setPassword(c.password);
        form.submit();
        // A local refusal is complete when submit returns, so there is nothing to wait for and the
        // next case can begin.
        if (!c.passes) {
            EXPECT_EQ(fieldError(form.errors(), "password"), QStringLiteral("Use at least 8 characters."));
            EXPECT_FALSE(form.pending());
            continue;
        }
        // Checked before the wait, so it reflects the local check and not the server's answer.
        EXPECT_EQ(fieldError(form.errors(), "password"), QString());
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
        // The refusal comes back as an error on the address field. It also keeps the model signed
        // out, which lets the same form serve the next case.
        EXPECT_EQ(fieldError(form.errors(), "email"), QStringLiteral("This e-mail address is already registered."));
    }
}

// Walks through the fields in order, repairing one at a time. The first wrong field gets the
// focus: fullName, then email, then password. The terms box comes last and has no field to focus.
TEST_F(AuthFormsTest, RegistrationFocusAndTerms)
{
    // The terms address is on the server from the start, but the model learns of it through
    // loadServerInfo further down. Until then the form behaves as if there were no terms.
    server.account().setServer({{QStringLiteral("hosted"), false},
                                {QStringLiteral("registrationOpen"), true},
                                {QStringLiteral("termsUrl"), QStringLiteral("https://h.example/terms")}});
    startSignedOut();
    RegisterFormModel form;
    form.setView(view.get());
    QSignalSpy focus(&form, &RegisterFormModel::focusRequested);

    // Without the server's information no agreement is asked for.
    EXPECT_FALSE(form.showsTerms());
    form.submit();
    // takeFirst removes the emission it returns, so the next check sees the signal of its own
    // submission.
    EXPECT_EQ(focus.takeFirst().at(0).toString(), QStringLiteral("fullName"));
    EXPECT_FALSE(form.errors().fields.count(QStringLiteral("acceptTerms")));

    // A name of spaces counts as missing. The address "x" is wrong as well, but the name comes
    // before it in the focus order.
    form.setFullName(QStringLiteral("  "));
    view->setEmail(QStringLiteral("x"));
    form.setPassword(QStringLiteral("long enough"));
    form.submit();
    EXPECT_EQ(fieldError(form.errors(), "fullName"), QStringLiteral("Enter your name."));
    EXPECT_EQ(focus.takeFirst().at(0).toString(), QStringLiteral("fullName"));
    form.setFullName(QStringLiteral("Ann"));
    // With the name repaired, both the address and the password are wrong, which shows that email
    // is chosen before password.
    form.setPassword(QString());
    form.submit();
    EXPECT_EQ(focus.takeFirst().at(0).toString(), QStringLiteral("email"));
    view->setEmail(QStringLiteral("new@example.com"));
    form.submit();
    EXPECT_EQ(focus.takeFirst().at(0).toString(), QStringLiteral("password"));

    // With terms, only the unticked box is wrong: the focus is cleared.
    loadServerInfo();
    EXPECT_TRUE(form.showsTerms());
    EXPECT_EQ(form.termsUrl(), QStringLiteral("https://h.example/terms"));
    // The password is filled in again so that the unticked box is the sole remaining error.
    form.setPassword(QStringLiteral("long enough"));
    form.submit();
    EXPECT_EQ(fieldError(form.errors(), "acceptTerms"),
              QStringLiteral("Agree to the terms of service and privacy policy to create an account."));
    // The signal is still emitted, with an empty field name.
    EXPECT_EQ(focus.takeFirst().at(0).toString(), QString());
    // Five submissions have been refused by now, and none was sent.
    EXPECT_EQ(requests("POST", registerPath), 0);

    // Ticked: the account is made, the notice cleared, and the form stays
    // pending until the account is loaded.
    model->enterSignedOut(QStringLiteral("A notice."));
    form.setAcceptTerms(true);
    form.submit();
    EXPECT_TRUE(form.pending());
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    // The notice set just before the submission must not outlive a successful registration.
    EXPECT_EQ(model->signInNotice(), std::nullopt);
    const QJsonObject body = lastBody(server, registerPath);
    EXPECT_EQ(body.value(QLatin1String("acceptTerms")).toBool(), true);
    EXPECT_EQ(body.value(QLatin1String("fullName")).toString(), QStringLiteral("Ann"));
    // The form has no input for the time zone: it sends the system's own zone ID along with the
    // typed values.
    EXPECT_EQ(body.value(QLatin1String("timeZone")).toString(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

// The server can refuse the terms although the form shows no box for them. An error bound to that
// hidden field would be invisible, so it has to move to the form message.
TEST_F(AuthFormsTest, AnAcceptTermsErrorWithoutAgreementReachesTheBanner)
{
    startSignedOut();
    RegisterFormModel form;
    form.setView(view.get());
    // An ASSERT, because with the box on screen the rest of the test would check a different case.
    ASSERT_FALSE(form.showsTerms());
    server.script("POST", registerPath,
                  QuorvelStandin::fieldProblem(QStringLiteral("acceptTerms"), QStringLiteral("Accept the terms first.")));
    form.setFullName(QStringLiteral("Ann"));
    view->setEmail(QStringLiteral("new@example.com"));
    form.setPassword(QStringLiteral("long enough"));
    form.submit();
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    EXPECT_EQ(form.errors().form, QStringLiteral("Accept the terms first."));
    // The message was moved and not copied: no field error is left behind.
    EXPECT_TRUE(form.errors().fields.empty());
}

// The block of external buttons gets its rows and its terms line from the server's information,
// reached through the form it is attached to.
TEST_F(AuthFormsTest, ExternalButtonsFollowTheServersProviders)
{
    // The server object is what the server reports about itself; the last two members are the
    // expected number of buttons and whether the terms line shows.
    struct Case {
        const char* name;
        QJsonObject server;
        int buttons;
        bool terms;
    };
    // The second case has two providers and a privacy address but no terms, and shows no terms
    // line. The third adds a terms address and does.
    const Case cases[] = {
        {"no providers", {{"hosted", false}, {"registrationOpen", true}}, 0, false},
        {"providers, privacy but no terms",
         {{"hosted", false},
          {"registrationOpen", true},
          {"privacyUrl", "https://h.example/privacy"},
          {"signInProviders", QJsonArray{provider("google", "Google"), provider("apple", "Apple")}}},
         2, false},
        {"providers and terms",
         {{"hosted", false},
          {"registrationOpen", true},
          {"termsUrl", "https://h.example/terms"},
          {"signInProviders", QJsonArray{provider("google", "Google")}}},
         1, true},
    };
    startSignedOut();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.account().setServer(c.server);
        // Loading again makes the model take over this case's information before the new form and
        // block are attached.
        loadServerInfo();
        SignInFormModel form;
        form.setView(view.get());
        ExternalSignInButtonsModel block;
        block.setForm(&form);
        EXPECT_EQ(block.buttons().count(), c.buttons);
        EXPECT_EQ(block.shown(), c.buttons > 0);
        EXPECT_EQ(block.showsTerms(), c.terms);
    }
    // Marks are matched by exact, case-sensitive name: "google" has one, while "Google" and the
    // unknown "github" give an empty string.
    EXPECT_EQ(ExternalSignInButtonsModel::markFor(QStringLiteral("google")), QStringLiteral("google"));
    EXPECT_EQ(ExternalSignInButtonsModel::markFor(QStringLiteral("apple")), QStringLiteral("apple"));
    EXPECT_EQ(ExternalSignInButtonsModel::markFor(QStringLiteral("Google")), QString());
    EXPECT_EQ(ExternalSignInButtonsModel::markFor(QStringLiteral("github")), QString());
}

// The block and its form share one pending state. Starting in the browser locks the form, and both
// a cancel and a failed opening release it.
TEST_F(AuthFormsTest, ABrowserSignInDisablesTheFormAndCancelEndsIt)
{
    server.account().setServer({{"hosted", false}, {"registrationOpen", true},
                                {"signInProviders", QJsonArray{provider("google", "Google"), provider("apple", "Apple")}}});
    startSignedOut();
    loadServerInfo();
    SignInFormModel form;
    form.setView(view.get());
    // An old error is planted so that its clearing by start can be seen.
    form.setErrors({{}, QStringLiteral("An earlier failure.")});
    ExternalSignInButtonsModel block;
    block.setForm(&form);

    block.start(QStringLiteral("google"));
    EXPECT_TRUE(form.pending());
    EXPECT_TRUE(form.errors().isEmpty());
    EXPECT_EQ(block.opening(), QStringLiteral("google"));
    // The test browser records the address and, with follow left false, loads nothing. No callback
    // arrives, so the sign-in stays open until it is cancelled.
    ASSERT_EQ(browserOpener->opened.size(), 1);
    EXPECT_TRUE(browserOpener->opened.at(0).path().endsWith(QStringLiteral("/api/auth/external/google/start")));
    EXPECT_EQ(block.buttons().row(0).title, QStringLiteral("Opening Google\u2026"));
    EXPECT_EQ(block.buttons().row(1).title, QStringLiteral("Continue with Apple"));
    // Everything waits: another press, the form's own buttons.
    block.start(QStringLiteral("apple"));
    form.submit();
    EXPECT_EQ(browserOpener->opened.size(), 1);
    // The form's submit was ignored as well while the browser sign-in was open.
    EXPECT_EQ(requests("POST", loginPath), 0);

    block.cancel();
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    // Cancelling is the user's own choice, so it leaves no error message.
    EXPECT_TRUE(form.errors().isEmpty());
    EXPECT_EQ(block.opening(), QString());
    EXPECT_EQ(block.buttons().row(0).title, QStringLiteral("Continue with Google"));

    // A browser that cannot be opened: the form's message.
    browserOpener->answer = false;
    // The opener records the address but reports failure, which ends the sign-in without a cancel.
    block.start(QStringLiteral("apple"));
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    EXPECT_EQ(form.errors().form,
              QStringLiteral("Signing in didn't finish. Please try again, or sign in with your email."));
    EXPECT_EQ(block.opening(), QString());
}

// Uses the view alone, with no form attached: labels first, then the modes and what each one
// shows.
TEST_F(AuthFormsTest, TheScreensModesLabelsAndSharedAddress)
{
    // The hosted address has a fixed label. Other addresses are cut down to their host, so port
    // 8443 and the path are dropped. An address without a host, such as x-local:/srv, is shown
    // whole.
    EXPECT_EQ(AuthViewModel::serverLabel(cloud, cloud), QStringLiteral("Quorvel Cloud"));
    EXPECT_EQ(AuthViewModel::serverLabel(QUrl(QStringLiteral("https://h.example:8443/x")), cloud),
              QStringLiteral("h.example"));
    EXPECT_EQ(AuthViewModel::serverLabel(QUrl(QStringLiteral("https://h.example/a%20b")), cloud), QStringLiteral("h.example"));
    EXPECT_EQ(AuthViewModel::serverLabel(QUrl(QStringLiteral("x-local:/srv")), cloud), QStringLiteral("x-local:/srv"));

    server.account().setServer({{"hosted", false}, {"registrationOpen", false}});
    startSignedOut();
    EXPECT_EQ(view->serverLabel(), QStringLiteral("127.0.0.1"));
    // Registration is offered until the server says it is closed.
    EXPECT_TRUE(view->offersRegistration());
    // appeared starts loading the server's information. The offer is withdrawn when the answer
    // arrives, hence the wait.
    view->appeared();
    ASSERT_TRUE(runUntil([&] { return !view->offersRegistration(); }));

    // Holds a pointer to the view's method that switches the mode, followed by what the view
    // should report afterwards.
    struct Step {
        void (AuthViewModel::*go)();
        const char* mode;
        const char* title;
        bool serverRow;
        const char* linkRow; // registration is closed: sign-in has none
    };
    view->setEmail(QStringLiteral("a@b.de"));
    // Registration can still be entered by a direct call although it is closed. Both visits to
    // signIn then have an empty link row.
    const Step steps[] = {
        {&AuthViewModel::showRegister, "register", "Create your account", true, "signIn"},
        {&AuthViewModel::showSignIn, "signIn", "Sign in", true, ""},
        {&AuthViewModel::showForgotPassword, "forgotPassword", "Forgot your password?", false, "backToSignIn"},
        {&AuthViewModel::showServer, "server", "Choose a server", false, "backToSignIn"},
        {&AuthViewModel::showSignIn, "signIn", "Sign in", true, ""},
    };
    QSignalSpy linkRows(view.get(), &AuthViewModel::linkRowChanged);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        (view.get()->*s.go)();
        EXPECT_EQ(view->modeName(), QLatin1String(s.mode));
        EXPECT_EQ(view->title(), QLatin1String(s.title));
        EXPECT_EQ(view->showsServerRow(), s.serverRow);
        EXPECT_EQ(view->linkRow(), QLatin1String(s.linkRow));
        // The address typed once must survive each change of mode.
        EXPECT_EQ(view->email(), QStringLiteral("a@b.de"));
    }
    // One signal comes for each of the five steps. The row's text itself changes four times at
    // most, since forgotPassword and server share backToSignIn.
    EXPECT_EQ(linkRows.count(), 5);
    view->showResetSent(QStringLiteral("a@b.de"));
    EXPECT_EQ(view->modeName(), QStringLiteral("resetSent"));
    EXPECT_EQ(view->subtitle(), QStringLiteral("If an account uses a@b.de, we sent it a link to choose a new password."));
    EXPECT_FALSE(view->showsServerRow());
    EXPECT_EQ(view->linkRow(), QString());
}

// One form goes through a local refusal, a server refusal and a success. Just the success may emit
// sent and move the view on to resetSent.
TEST_F(AuthFormsTest, ForgottenPasswordSendsTheTrimmedAddress)
{
    startSignedOut();
    view->showForgotPassword();
    ForgotPasswordFormModel form;
    form.setView(view.get());
    QSignalSpy sent(&form, &ForgotPasswordFormModel::sent);

    view->setEmail(QString());
    form.submit();
    EXPECT_EQ(fieldError(form.errors(), "email"), QStringLiteral("Enter your email address."));

    // A refusal keeps the form and the address.
    server.script("POST", forgotPath, QuorvelStandin::titledProblem(429, QStringLiteral("Too many requests.")));
    view->setEmail(QStringLiteral(" ann@example.com "));
    form.submit();
    // This second call falls while the first is pending and must be ignored. Otherwise it would
    // add another entry to the reset requests compared below.
    form.submit();
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    EXPECT_EQ(form.errors().form, QStringLiteral("Too many requests."));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(view->modeName(), QStringLiteral("forgotPassword"));

    // The scripted refusal was used up by the first request, so this one gets the server's regular
    // handling.
    form.submit();
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    EXPECT_EQ(server.auth().passwordResetRequests(), QStringList{email});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), email);
    EXPECT_EQ(view->modeName(), QStringLiteral("resetSent"));
    // The trimmed address is kept separately for the confirmation, while the input field still
    // holds the text with its spaces.
    EXPECT_EQ(view->resetAddress(), email);
    EXPECT_EQ(view->email(), QStringLiteral(" ann@example.com "));
}

// An own server is taken over after its health check passes, while the hosted one needs no check.
// The first form lives in an inner scope so that the screen can be reopened with a new one.
TEST_F(AuthFormsTest, TheServerFormChecksBeforeItSwitches)
{
    startSignedOut();
    view->showServer();
    {
        // Reopened on an own server: its full address.
        ServerFormModel form;
        form.setView(view.get());
        EXPECT_TRUE(form.own());
        EXPECT_EQ(form.address(), QuorvelKit::absoluteText(serverURL()));
        // Created after setView, so the signals counted later come from the two setOwn calls.
        QSignalSpy focus(&form, &ServerFormModel::focusRequested);

        struct Case {
            const char* name;
            QString address;
            QString message;
        };
        const Case cases[] = {
            {"empty", "", "Enter the server's address, e.g. quorvel.example.com."},
            {"plain http to a public host", "http://time.example.org",
             Quorvel::ServerAddress::OwnServerError(Quorvel::ServerAddress::OwnServerError::Kind::needsHTTPS).description()},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            form.setAddress(c.address);
            form.submit();
            EXPECT_EQ(form.error(), c.message);
            EXPECT_FALSE(form.pending());
        }
        // Both addresses were refused locally, before a health request was made.
        EXPECT_EQ(requests("GET", healthPath), 0);

        // Switching clears the message and asks for the focus.
        form.setOwn(false);
        EXPECT_EQ(form.error(), QString());
        form.setOwn(true);
        // One signal per switch: an empty name when the address field goes away, and "address"
        // when it returns.
        ASSERT_EQ(focus.size(), 2);
        EXPECT_EQ(focus.at(0).at(0).toString(), QString());
        EXPECT_EQ(focus.at(1).at(0).toString(), QStringLiteral("address"));

        // A server that does not pass the check.
        server.script("GET", healthPath, QuorvelStandin::Answer::text(200, "Sick", "text/plain"));
        form.setAddress(QStringLiteral("  http://localhost:") + QString::number(serverURL().port()) + QStringLiteral("/x "));
        form.submit();
        ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
        EXPECT_EQ(form.error(),
                  QStringLiteral("No Quorvel server answered at localhost. Check the address, and that the server is running."));
        EXPECT_EQ(view->modeName(), QStringLiteral("server"));

        // "Quorvel Cloud" switches at once, with no request.
        const int health = requests("GET", healthPath);
        form.setOwn(false);
        form.submit();
        // Read without waiting: the switch has to be complete when submit returns.
        EXPECT_EQ(model->server(), cloud);
        EXPECT_EQ(view->modeName(), QStringLiteral("signIn"));
        EXPECT_EQ(requests("GET", healthPath), health);
    }

    // Reopened on the hosted server: "Quorvel Cloud" and no address.
    view->showServer();
    // A form takes its starting values from the model's server when it is attached, so a new one
    // is needed to see the changed server.
    ServerFormModel form;
    form.setView(view.get());
    EXPECT_FALSE(form.own());
    EXPECT_EQ(form.address(), QString());

    // A check that answers after "Quorvel Cloud" was chosen changes nothing.
    server.script("GET", healthPath, [] {
        QuorvelStandin::Answer a = QuorvelStandin::Answer::text(200, "Healthy", "text/plain");
        // The delay keeps the check open long enough for the test to switch to "Quorvel Cloud"
        // before the answer comes.
        a.delayMs = 200;
        return a;
    }());
    form.setOwn(true);
    form.setAddress(QuorvelKit::absoluteText(serverURL()));
    form.submit();
    EXPECT_TRUE(form.pending());
    form.setOwn(false);
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    // The late answer was a healthy one, so taking it over would have moved the model to the own
    // server.
    EXPECT_EQ(model->server(), cloud);
    EXPECT_EQ(form.error(), QString());

    // A healthy own server is used.
    form.setOwn(true);
    // No address is set again: the one typed before the switch to "Quorvel Cloud" is still in the
    // form.
    form.submit();
    ASSERT_TRUE(runUntil([&] { return !form.pending(); }));
    EXPECT_EQ(model->server().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(model->server().port(), serverURL().port());
    EXPECT_EQ(view->modeName(), QStringLiteral("signIn"));
    EXPECT_EQ(view->serverLabel(), QStringLiteral("127.0.0.1"));
}

// Covers a form that is destroyed while its health check is still running; the late answer must
// change neither the server nor the mode.
TEST_F(AuthFormsTest, ALateCheckOfAFormThatWentChangesNothing)
{
    startSignedOut();
    view->showServer();
    // Held by pointer so that the test can destroy it in the middle of the check.
    auto form = std::make_unique<ServerFormModel>();
    form->setView(view.get());
    QuorvelStandin::Answer slow = QuorvelStandin::Answer::text(200, "Healthy", "text/plain");
    slow.delayMs = 200;
    server.script("GET", healthPath, slow);
    form->setAddress(QStringLiteral("http://localhost:") + QString::number(serverURL().port()));
    form->submit();
    form.reset();
    view->showSignIn();
    // Makes sure the request really reached the server. Without this the test would also pass if
    // no check had been sent.
    ASSERT_TRUE(runUntil([&] { return requests("GET", healthPath) == 1; }));
    // Twice the 200 ms delay of the answer, so a late reaction would have happened by the time the
    // state is compared.
    settle(400);
    EXPECT_EQ(model->server(), serverURL());
    EXPECT_EQ(view->modeName(), QStringLiteral("signIn"));
}

} // namespace
