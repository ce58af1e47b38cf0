// The ways in: a password, a passkey on the hosted server, the browser with
// a code exchange; what each checks before it asks the user or the server,
// and what a failure leaves as it was.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "integration/Services/AppModel/SignInDrivers.h"

#include "Connection/APIError.h"
#include "Connection/Base64URL.h"
#include "Connection/PasskeyError.h"
#include "Records/SignInProviderResponse.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <QUrlQuery>

namespace {

using namespace AppModelTesting;
using QuorvelKit::ExternalSignInError;
using QuorvelKit::PasskeyError;

const QByteArray passkeyOptionsPath = "/api/auth/passkeys/options";
const QByteArray passkeyLoginPath = "/api/auth/passkeys/login";
const QByteArray creationOptionsPath = "/api/me/passkeys/options";
const QByteArray savePasskeyPath = "/api/me/passkeys";
const QByteArray exchangePath = "/api/auth/external/exchange";
// Put up before a sign-in is tried: it must survive each failure and be gone after a success.
const QString deletedNotice = QStringLiteral("Your account was deleted.");

// Runs the sign-in to its end and returns what it threw, or null if it returned normally. Keeping
// the exception as a pointer lets a test first ask whether there was a failure at all and then,
// through thrown, of which type.
std::exception_ptr signInFailure(QCoro::Task<void> task)
{
    try {
        QuorvelTest::waitFor(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Rethrows the failure to test its type and copies the error out. No failure and a failure of
// another type both give nullopt, so an ASSERT_TRUE on the result rejects either.
template <class E>
std::optional<E> thrown(std::exception_ptr failure)
{
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

// A task followed from outside.
struct Followed {
    // Set on success and on failure alike; error stays null when the task returned normally.
    bool done = false;
    std::exception_ptr error;
};

// Both arguments are taken by value, so the coroutine's frame owns the task and a share of the
// result. The caller can drop the returned task and watch run from the event loop.
QCoro::Task<void> followSignIn(QCoro::Task<void> task, std::shared_ptr<Followed> run)
{
    try {
        co_await std::move(task);
    } catch (...) {
        run->error = std::current_exception();
    }
    // Comes last, so whoever sees done can already read error.
    run->done = true;
}

// Copies the matching requests in the order the server recorded them, so index 1 is the second
// such request of the test. The list does not grow with later requests; callers ask again after
// each step.
QList<RecordedRequest> requestsTo(const QuorvelStandin::StandinServer& server, const QByteArray& method,
                                  const QByteArray& path)
{
    QList<RecordedRequest> found;
    for (const auto& r : server.requests())
        if (r.method == method && r.path == path) found.append(r);
    return found;
}

// A body that is not a JSON object gives an empty one. Looking up a value then yields an empty
// string, and the comparison fails instead of the test crashing.
QJsonObject bodyOf(const RecordedRequest& request) { return QJsonDocument::fromJson(request.body).object(); }


class AppModelSignInTest : public AppModelHarness {
protected:
    AppModel::Seams driverSeams()
    {
        // Starts from the harness's seams and replaces only the two that would ask the user.
        AppModel::Seams s = seams();
        s.browserSignIn = browser;
        s.passkeyAuthorization = passkeys;
        return s;
    }

    // Signed out on the stand-in's own address (an own server).
    void startSignedOut()
    {
        model = makeModel(driverSeams());
        QuorvelTest::waitFor(model->start());
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
    }

    // The hosted server at "https://localhost:<port>/": requests reach the
    // stand-in over loopback; live sync, which does not go through the
    // transport, waits long after its first failed try.
    QUrl hostedURL() const
    {
        QUrl url = serverURL();
        url.setScheme(QStringLiteral("https"));
        url.setHost(QStringLiteral("localhost"));
        return url;
    }
    void startHosted()
    {
        AppModel::Seams s = driverSeams();
        s.liveSync.delays = {1h, 1h, 1h, 1h, 1h};
        QuorvelTest::AppModelParts parts = modelParts();
        parts.urlSession = {&manager, std::make_shared<LoopbackTransport>(urlSession.transport)};
        // The fixed server and the hosted one must be the same address, and https, or
        // passkeysAvailable would be false and each passkey operation would refuse at the start.
        parts.fixedServer = hostedURL();
        parts.cloud = hostedURL();
        parts.seams = std::move(s);
        model = QuorvelTest::makeAppModel(std::move(parts));
        QuorvelTest::waitFor(model->start());
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
    }

    // Shared with the model, so answers can be changed between tries and the recorded calls read
    // afterwards, even while a sign-in is running.
    std::shared_ptr<FakeBrowserSignIn> browser = std::make_shared<FakeBrowserSignIn>();
    std::shared_ptr<FakePasskeyAuthorization> passkeys = std::make_shared<FakePasskeyAuthorization>();
};

// ---- Password ----

TEST_F(AppModelSignInTest, ARefusedPasswordIsThrownAndChangesNothing)
{
    startSignedOut();
    model->enterSignedOut(deletedNotice);
    // Created after enterSignedOut, so only changes made by the sign-in itself are counted.
    QSignalSpy phases(model.get(), &AppModel::phaseChanged);

    const std::exception_ptr failure = signInFailure(model->signIn(email, QStringLiteral("wrong horse")));
    const std::optional<QuorvelKit::APIError> refused = thrown<QuorvelKit::APIError>(failure);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(model->signInNotice(), deletedNotice);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_EQ(phases.count(), 0);
    // The refusal ends the sign-in before the user is asked for.
    EXPECT_EQ(server.requestCount("GET", mePath), 0);
    EXPECT_FALSE(model->client()->session()->isSignedIn());

    // The right password: the notice goes and the account opens.
    QuorvelTest::waitFor(model->signIn(email, password));
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(model->signInNotice(), std::nullopt);
    EXPECT_TRUE(model->hasAccount());
    // The tracker's load may still be running when signIn returns, so its end is waited for.
    EXPECT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
}

TEST_F(AppModelSignInTest, AnAcceptedPasswordWithTheServerGoneAfterwardsReturnsAndShowsUnavailable)
{
    startSignedOut();
    // Only the request for the user is dropped. The password itself is accepted first, which
    // splits the sign-in into a part that succeeds and one that fails.
    server.faults().drop("GET", mePath);
    // An exception would tell the caller that the password was refused. Here the failure appears
    // as the unavailable phase instead, and the session keeps its tokens.
    QuorvelTest::waitFor(model->signIn(email, password)); // returns normally
    EXPECT_EQ(model->phase(),
              AppModel::Phase::unavailable(QStringLiteral("Couldn't reach Quorvel. Check your connection and try again.")));
    EXPECT_TRUE(model->client()->session()->isSignedIn());
}

TEST_F(AppModelSignInTest, ProvidersComeFromWhatTheServerSaid)
{
    startSignedOut();
    // Before the server has described itself the list is empty, not an error.
    EXPECT_TRUE(model->signInProviders().empty());
    QuorvelTest::waitFor(model->loadServerInfo());
    const auto providers = model->signInProviders();
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_EQ(providers[0].name, QStringLiteral("github"));

    // A server that names no list offers none.
    server.account().setServer({{QStringLiteral("hosted"), false}, {QStringLiteral("registrationOpen"), true}});
    QuorvelTest::waitFor(model->loadServerInfo());
    ASSERT_TRUE(model->serverInfo());
    // The description arrived but its provider list is absent. signInProviders turns that into an
    // empty list, so callers need not tell the two apart.
    EXPECT_FALSE(model->serverInfo()->signInProviders);
    EXPECT_TRUE(model->signInProviders().empty());
}

// ---- Passkeys ----

TEST_F(AppModelSignInTest, PasskeysOnlyOnTheHostedServerOverHttps)
{
    struct Case {
        const char* name;
        const char* server;
        const char* cloud;
        bool available;
    };
    // Two conditions have to hold: the server is the hosted one, and it is reached over https. The
    // second row meets only the first, the last row only the second, and the third fails because
    // its scheme differs from the hosted address.
    const Case cases[] = {
        {"the hosted server over https", "https://cloud.example/", "https://cloud.example/", true},
        {"the hosted server over http", "http://cloud.example/", "http://cloud.example/", false},
        {"the hosted host over http", "http://cloud.example/", "https://cloud.example/", false},
        {"an own server over https", "https://time.example.org/", "https://cloud.example/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorvelTest::AppModelParts parts = modelParts();
        parts.fixedServer = QUrl(QString::fromUtf8(c.server));
        parts.cloud = QUrl(QString::fromUtf8(c.cloud));
        // Not started: availability follows from the two addresses alone.
        const std::unique_ptr<AppModel> m = QuorvelTest::makeAppModel(std::move(parts));
        EXPECT_EQ(m->passkeysAvailable(), c.available);
    }

    // On an own server both passkey operations refuse before they ask anyone.
    startSignedOut();
    // The unary plus turns each lambda without captures into a plain function pointer. Both then
    // have one type, which the braced list needs to be looped over.
    for (auto* operation : {+[](AppModel& m) { return m.signInWithPasskey(); },
                            +[](AppModel& m) { return m.addPasskey(QStringLiteral("Laptop"), std::nullopt); }}) {
        const auto refused = thrown<PasskeyError>(signInFailure(operation(*model)));
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, PasskeyError::unavailable());
    }
    EXPECT_EQ(server.requestCount("POST", passkeyOptionsPath), 0);
    EXPECT_EQ(server.requestCount("POST", creationOptionsPath), 0);
    EXPECT_TRUE(passkeys->assertions.empty());
    EXPECT_TRUE(passkeys->registrations.empty());
}

TEST_F(AppModelSignInTest, APasskeySignInAsksTheSheetOnlyForTheServersOwnHost)
{
    startHosted();
    model->enterSignedOut(deletedNotice);

    struct Case {
        const char* name;
        QByteArray optionsJson;
    };
    // The server's host is "localhost". A foreign name is refused, and so is the right name with a
    // port, since a relying party is a bare host. The third options text is JSON cut off after a
    // key.
    const Case refused[] = {
        {"another relying party", assertionOptions(QStringLiteral("cloud.example"))},
        {"the host with its port", assertionOptions(QStringLiteral("localhost:") + QString::number(serverURL().port()))},
        {"options that do not read", "{\"challenge\":"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        server.script("POST", passkeyOptionsPath, optionsAnswer(c.optionsJson, QStringLiteral("ct-1")));
        const auto error = thrown<PasskeyError>(signInFailure(model->signInWithPasskey()));
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, PasskeyError::invalidOptions());
    }
    // Checked after the loop, so it covers all three refusals: no sheet was shown and no login was
    // sent.
    EXPECT_TRUE(passkeys->assertions.empty());
    EXPECT_EQ(server.requestCount("POST", passkeyLoginPath), 0);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_EQ(model->signInNotice(), deletedNotice);

    // The server's own host: the sheet's credential signs in with the challenge token.
    server.script("POST", passkeyOptionsPath, optionsAnswer(assertionOptions(QStringLiteral("localhost")), QStringLiteral("ct-2")));
    server.script("POST", passkeyLoginPath, server.auth().issueTokens(email));
    QuorvelTest::waitFor(model->signInWithPasskey());
    ASSERT_EQ(passkeys->assertions.size(), 1u);
    EXPECT_EQ(passkeys->assertions[0].relyingParty, QStringLiteral("localhost"));
    EXPECT_EQ(passkeys->assertions[0].challenge, challengeBytes());
    const QList<RecordedRequest> logins = requestsTo(server, "POST", passkeyLoginPath);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(bodyOf(logins[0]).value(QStringLiteral("credentialJson")).toString(), passkeys->credential);
    // The token must be the one that came with these options, not "ct-1" from the refused tries.
    EXPECT_EQ(bodyOf(logins[0]).value(QStringLiteral("challengeToken")).toString(), QStringLiteral("ct-2"));
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(model->signInNotice(), std::nullopt);
}

TEST_F(AppModelSignInTest, AddingAPasskeyRegistersOnlyForTheServersOwnHost)
{
    startHosted();
    // Adding a passkey belongs to an account, so the user signs in with the password first.
    QuorvelTest::waitFor(model->signIn(email, password));
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);

    // An account without a password asks with none.
    server.script("POST", creationOptionsPath, optionsAnswer(registrationOptions(QStringLiteral("cloud.example")), std::nullopt));
    const auto error = thrown<PasskeyError>(signInFailure(model->addPasskey(QStringLiteral("Laptop"), std::nullopt)));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, PasskeyError::invalidOptions());
    EXPECT_TRUE(passkeys->registrations.empty());
    EXPECT_EQ(server.requestCount("POST", savePasskeyPath), 0);
    QList<RecordedRequest> asked = requestsTo(server, "POST", creationOptionsPath);
    ASSERT_EQ(asked.size(), 1);
    // Without a password the key is left out of the body altogether, not sent as null or as an
    // empty string.
    EXPECT_FALSE(bodyOf(asked[0]).contains(QStringLiteral("password")));

    // Now the relying party matches the host, so the flow runs through: options, the sheet, then
    // saving the new credential under its name.
    server.script("POST", creationOptionsPath, optionsAnswer(registrationOptions(QStringLiteral("localhost")), std::nullopt));
    server.script("POST", savePasskeyPath,
                  Answer::json(200, R"({"id":"pk-1","name":"Laptop","createdAt":"2030-01-07T09:00:00Z"})"));
    QuorvelTest::waitFor(model->addPasskey(QStringLiteral("Laptop"), password));
    asked = requestsTo(server, "POST", creationOptionsPath);
    // The refused try's request is still in the record, so this try's is the second, asked[1].
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(bodyOf(asked[1]).value(QStringLiteral("password")).toString(), password);
    ASSERT_EQ(passkeys->registrations.size(), 1u);
    EXPECT_EQ(passkeys->registrations[0].relyingParty, QStringLiteral("localhost"));
    EXPECT_EQ(passkeys->registrations[0].userID, QByteArray("user"));
    const QList<RecordedRequest> saved = requestsTo(server, "POST", savePasskeyPath);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(bodyOf(saved[0]).value(QStringLiteral("credentialJson")).toString(), passkeys->credential);
    EXPECT_EQ(bodyOf(saved[0]).value(QStringLiteral("name")).toString(), QStringLiteral("Laptop"));
}

// ---- Browser ----

TEST_F(AppModelSignInTest, ABrowserSignInEndsAsTheCallbackSays)
{
    startSignedOut();
    model->enterSignedOut(deletedNotice);

    struct Case {
        const char* name;
        std::optional<QUrl> answer;
        bool browserFails;
        bool throwsFailed;
    };
    // None of these signs in. Closing the browser and error=cancelled are the user's own choice
    // and end without an exception. Another error, a callback with a foreign scheme and a failing
    // browser throw ExternalSignInError, even though the foreign address carries a code.
    const Case quiet[] = {
        {"the browser closed", std::nullopt, false, false},
        {"cancelled in the browser", QUrl(QStringLiteral("quorvel://auth/callback?error=cancelled")), false, false},
        {"refused by the provider", QUrl(QStringLiteral("quorvel://auth/callback?error=access_denied")), false, true},
        {"an address of another app", QUrl(QStringLiteral("other://auth/callback?code=c")), false, true},
        {"the browser failed", std::nullopt, true, true},
    };
    for (const Case& c : quiet) {
        SCOPED_TRACE(c.name);
        // The fake is shared by all rounds, so both of its settings are written each time.
        browser->answer = c.answer;
        browser->fails = c.browserFails;
        const std::exception_ptr failure = signInFailure(model->signInWithBrowser(QStringLiteral("github"), std::nullopt));
        if (c.throwsFailed)
            EXPECT_TRUE(thrown<ExternalSignInError>(failure));
        else
            EXPECT_FALSE(failure);
        // Whether or not it throws, the try leaves the phase and the notice as they were.
        EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
        EXPECT_EQ(model->signInNotice(), deletedNotice);
    }
    // The last row left the fake failing, which would break the successful try below.
    browser->fails = false;
    EXPECT_EQ(server.requestCount("POST", exchangePath), 0);

    // A code: exchanged with the verifier of the challenge the browser was sent.
    server.auth().addExternalCode(QStringLiteral("code-1"), email);
    browser->answer = QUrl(QStringLiteral("quorvel://auth/callback?code=code-1&state=x"));
    QuorvelTest::waitFor(model->signInWithBrowser(QStringLiteral("github"), QStringLiteral("inv-7")));
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(model->signInNotice(), std::nullopt);

    // The fake keeps the address of each try, so the last one belongs to the sign-in that
    // succeeded.
    const QUrl start = browser->opened.last();
    EXPECT_EQ(start.path(), QStringLiteral("/api/auth/external/github/start"));
    const QUrlQuery query(start);
    // Zone names such as "Europe/Berlin" hold a slash that may be percent-encoded in the query, so
    // the value is compared fully decoded.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("timeZone"), QUrl::FullyDecoded), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("invitation")), QStringLiteral("inv-7"));
    const QList<RecordedRequest> exchanges = requestsTo(server, "POST", exchangePath);
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_EQ(bodyOf(exchanges[0]).value(QStringLiteral("code")).toString(), QStringLiteral("code-1"));
    const QString verifier = bodyOf(exchanges[0]).value(QStringLiteral("codeVerifier")).toString();
    // Works out the challenge from the verifier as the server can: SHA-256 over the verifier's
    // text, then base64url. A match with the start address shows that the exchange used the
    // verifier of that same try.
    EXPECT_EQ(QuorvelKit::base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)),
              query.queryItemValue(QStringLiteral("codeChallenge")));
    // Each try made its own pair.
    EXPECT_NE(QUrlQuery(browser->opened.first()).queryItemValue(QStringLiteral("codeChallenge")),
              query.queryItemValue(QStringLiteral("codeChallenge")));
}

TEST_F(AppModelSignInTest, ABrowserSignInThatEndsAfterAServerSwitchKeepsItsTokensWithTheOldServer)
{
    QuorvelStandin::StandinServer other;
    ASSERT_TRUE(other.listen());
    other.auth();
    other.account();
    startSignedOut();

    server.auth().addExternalCode(QStringLiteral("code-2"), email);
    browser->answer = QUrl(QStringLiteral("quorvel://auth/callback?code=code-2"));
    // Holds the callback back, so that the switch of server falls between opening the browser and
    // its answer.
    browser->holds = true;
    auto run = std::make_shared<Followed>();
    // The returned task is dropped on purpose: the sign-in has to stay open while the test goes
    // on, and run tells when it has ended.
    followSignIn(model->signInWithBrowser(QStringLiteral("github"), std::nullopt), run);
    // Switching before the browser is open would test a different order of events.
    ASSERT_TRUE(runUntil([&] { return browser->isWaiting(); }));

    const QUrl otherURL = other.url(QStringLiteral("/"));
    model->useServer(otherURL);
    ASSERT_EQ(model->server(), otherURL);
    browser->release();
    ASSERT_TRUE(runUntil([&] { return run->done; }));
    // The sign-in that was overtaken ends quietly; it is not reported as a failure.
    EXPECT_FALSE(run->error);

    // The exchange goes to the server that the sign-in began with, the one that knows the code,
    // although the model has moved on.
    EXPECT_EQ(server.requestCount("POST", exchangePath), 1);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    // Gives a stray request for the user time to arrive before the counts of 0 are taken.
    server.settle(100);
    EXPECT_EQ(server.requestCount("GET", mePath), 0);
    EXPECT_EQ(other.requestCount("GET", mePath), 0);
    // The tokens are stored under the old server's address. The new server has none, so its
    // session stays signed out and tokens of one server are not used with another.
    EXPECT_TRUE(tokens->get(QuorvelKit::absoluteText(serverURL())).has_value());
    EXPECT_FALSE(tokens->get(QuorvelKit::absoluteText(otherURL)).has_value());
    EXPECT_FALSE(model->client()->session()->isSignedIn());
}

} // namespace
