// The passkey requests: one at a time, each finished exactly once by the
// authenticator's answer for its id or by the caller's cancellation.

#include "Authenticator.h"
#include "Connection/Base64URL.h"
#include "Connection/PasskeyAssertionOptions.h"
#include "Connection/PasskeyError.h"
#include "Connection/PasskeyRegistrationOptions.h"
#include "LinuxAuthenticator.h"
#include "Services/SignIn/PasskeyAuthorization.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Quorvel::PasskeyAuthorization;
using QuorvelKit::CancelToken;
using QuorvelKit::PasskeyError;
using QuorvelPlatform::PasskeyAnswer;
using QuorvelPlatform::PasskeyRequest;

// Keeps every request and cancel; answers only when the test says.
class FakeAuthenticator final : public QuorvelPlatform::Authenticator {
public:
    // Grows in step with requests: the same index in both lists belongs to one call, so a test
    // takes the id from one and the content from the other.
    QList<QUuid> performed;
    QList<PasskeyRequest> requests;
    QList<QUuid> cancelled;

    // Returns without answering, which leaves the request open until a test calls answer() with
    // its id.
    void perform(QUuid id, PasskeyRequest request) override
    {
        performed.append(id);
        requests.append(request);
    }
    void cancel(QUuid id) override { cancelled.append(id); }
    void answer(QUuid id, PasskeyAnswer answer) { reply(id, std::move(answer)); }
};

// Shared between a test and the coroutine that fills it. A PasskeyError and any other exception
// are kept apart, because a token cancelled beforehand ends in the latter.
struct PasskeyOutcome {
    bool done = false;
    QString credential;
    std::optional<PasskeyError> error;
    bool otherError = false;
};

// Both parameters are taken by value: the coroutine can outlive the call that starts it, and
// references to the caller's objects could dangle once it suspends.
QCoro::Task<void> followRequest(QCoro::Task<QString> task, std::shared_ptr<PasskeyOutcome> outcome)
{
    try {
        outcome->credential = co_await std::move(task);
    } catch (const PasskeyError& error) {
        outcome->error = error;
    } catch (...) {
        outcome->otherError = true;
    }
    // Comes last and after either catch, so a test that sees done can already read the credential
    // or the error.
    outcome->done = true;
}

// Runs the event loop by hand until the condition holds, and gives up with false after 5 seconds
// so that a lost answer fails the test instead of hanging it. A condition that is true at the
// start returns before any event is handled.
bool runPasskeyUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QuorvelKit::PasskeyAssertionOptions assertion()
{
    return {QByteArray(16, 'c'), QStringLiteral("quorvel.example")};
}

// "cred" is the raw credential id; the first test expects it base64url-encoded in the JSON.
PasskeyAnswer assertionAnswer()
{
    return {PasskeyAnswer::Assertion{"cred", "{}", "auth", "sig", "user"}};
}

class PasskeyAuthorizationTest : public ::testing::Test {
protected:
    // A QCoro coroutine starts at the call and keeps running after its task object is dropped, so
    // the returned outcome is all a test needs to follow it. The trailing underscore keeps the
    // name apart from the assert macro.
    std::shared_ptr<PasskeyOutcome> assert_(CancelToken cancel = {})
    {
        auto outcome = std::make_shared<PasskeyOutcome>();
        followRequest(authorization.assertPasskey(assertion(), cancel), outcome);
        return outcome;
    }

    // Declaration order matters: focused points at window, and authorization is built from
    // authenticator. The lambda reads focused when it is called, so a test can take the window
    // away after construction.
    QObject window;
    QObject* focused = &window;
    std::shared_ptr<FakeAuthenticator> authenticator = std::make_shared<FakeAuthenticator>();
    PasskeyAuthorization authorization{authenticator, [this] { return focused; }};
};

TEST_F(PasskeyAuthorizationTest, aSecondRequestIsBusyAndTheFirstCompletes)
{
    // perform() is reached before assert_ returns, so the id can be read without running the event
    // loop.
    const auto first = assert_();
    ASSERT_EQ(authenticator->performed.size(), 1);
    EXPECT_EQ(authenticator->requests.at(0).kind, PasskeyRequest::Kind::assertion);
    EXPECT_EQ(authenticator->requests.at(0).relyingParty, QStringLiteral("quorvel.example"));
    EXPECT_EQ(authorization.anchor(), &window);
    EXPECT_EQ(authorization.requestID(), authenticator->performed.at(0));

    const auto second = assert_();
    ASSERT_TRUE(runPasskeyUntil([&] { return second->done; }));
    EXPECT_EQ(second->error, PasskeyError::busy());
    EXPECT_EQ(authenticator->performed.size(), 1);

    authenticator->answer(authenticator->performed.at(0), assertionAnswer());
    ASSERT_TRUE(runPasskeyUntil([&] { return first->done; }));
    EXPECT_FALSE(first->error);
    const QJsonObject json = QJsonDocument::fromJson(first->credential.toUtf8()).object();
    EXPECT_EQ(json.value(QLatin1String("type")).toString(), QStringLiteral("public-key"));
    EXPECT_EQ(json.value(QLatin1String("id")).toString(), QuorvelKit::base64URL("cred"));
    EXPECT_FALSE(authorization.isBusy());
    EXPECT_EQ(authorization.anchor(), nullptr);
}

TEST_F(PasskeyAuthorizationTest, noWindowIsUnavailableAndChangesNothing)
{
    // The window is looked up when a request starts, so clearing it here is enough to have the
    // request refused before perform().
    focused = nullptr;
    const auto outcome = assert_();
    ASSERT_TRUE(runPasskeyUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->error, PasskeyError::unavailable());
    EXPECT_TRUE(authenticator->performed.isEmpty());
    EXPECT_FALSE(authorization.isBusy());
    EXPECT_EQ(authorization.anchor(), nullptr);
}

TEST_F(PasskeyAuthorizationTest, platformAnswersMapToTheirErrors)
{
    struct Case {
        const char* name;
        PasskeyAnswer answer;
        std::optional<PasskeyError> error;
    };
    // The registration and the other credential are sent in reply to an assertion request as well.
    // A null error stands for success.
    const Case cases[] = {
        {"cancelled", {PasskeyAnswer::Failure{PasskeyAnswer::cancelledCode}}, PasskeyError::cancelled()},
        {"other code", {PasskeyAnswer::Failure{1004}}, PasskeyError::unavailable()},
        {"other credential", {PasskeyAnswer::OtherCredential{}}, PasskeyError::unavailable()},
        {"registration without attestation", {PasskeyAnswer::Registration{"cred", "{}", std::nullopt}},
         PasskeyError::unavailable()},
        {"assertion", assertionAnswer(), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto outcome = assert_();
        // last() is this round's id only because the round before left nothing open. A busy
        // authorization would not call perform(), and an old id would be answered instead.
        authenticator->answer(authenticator->performed.last(), c.answer);
        ASSERT_TRUE(runPasskeyUntil([&] { return outcome->done; })) << c.name;
        EXPECT_EQ(outcome->error, c.error) << c.name;
        // The next request is accepted at once.
        EXPECT_FALSE(authorization.isBusy()) << c.name;
    }
}

TEST_F(PasskeyAuthorizationTest, cancellingTheTokenCancelsThePlatformRequestOnly)
{
    CancelToken cancel;
    // The token is passed by value, yet cancelling the test's own copy must reach the request.
    const auto first = assert_(cancel);
    const QUuid firstID = authenticator->performed.at(0);
    cancel.cancel();
    ASSERT_TRUE(runPasskeyUntil([&] { return first->done; }));
    EXPECT_EQ(first->error, PasskeyError::cancelled());
    EXPECT_EQ(authenticator->cancelled, QList<QUuid>{firstID});
    EXPECT_FALSE(authorization.isBusy());

    // A late answer for the cancelled request, and a second cancel, reach nobody.
    const auto second = assert_();
    authenticator->answer(firstID, assertionAnswer());
    cancel.cancel();
    // Lets queued work run first; otherwise second could look unfinished only because its
    // resumption had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(second->done);
    EXPECT_TRUE(authorization.isBusy());
    EXPECT_EQ(authenticator->cancelled.size(), 1);

    // The answer for the open request resumes it once; a repeat does nothing.
    const QUuid secondID = authenticator->performed.at(1);
    authenticator->answer(secondID, assertionAnswer());
    // Sent before the event loop is run again, so a failure that replaced the first answer would
    // show up in second->error.
    authenticator->answer(secondID, PasskeyAnswer{PasskeyAnswer::Failure{PasskeyAnswer::cancelledCode}});
    ASSERT_TRUE(runPasskeyUntil([&] { return second->done; }));
    EXPECT_FALSE(second->error);
    EXPECT_FALSE(second->credential.isEmpty());

    // A token cancelled before the request shows nothing.
    CancelToken already;
    already.cancel();
    // Ends in an exception other than PasskeyError, unlike a token cancelled while its request is
    // open. The count of 2 below shows that perform() was not called a third time.
    const auto third = assert_(already);
    ASSERT_TRUE(runPasskeyUntil([&] { return third->done; }));
    EXPECT_TRUE(third->otherError);
    EXPECT_EQ(authenticator->performed.size(), 2);
    EXPECT_FALSE(authorization.isBusy());
}

TEST_F(PasskeyAuthorizationTest, registrationAsksWithTheUserAndListsOnlyTheInternalTransport)
{
    auto outcome = std::make_shared<PasskeyOutcome>();
    followRequest(authorization.registerPasskey({QByteArray(16, 'c'), QStringLiteral("quorvel.example"), "uid",
                                          QStringLiteral("ann@example.com")}),
           outcome);
    ASSERT_EQ(authenticator->requests.size(), 1);
    EXPECT_EQ(authenticator->requests.at(0).kind, PasskeyRequest::Kind::registration);
    EXPECT_EQ(authenticator->requests.at(0).userID, QByteArray("uid"));
    EXPECT_EQ(authenticator->requests.at(0).userName, QStringLiteral("ann@example.com"));
    // The attestation is present here; the table of platform answers has a registration without it
    // ending as unavailable.
    authenticator->answer(authenticator->performed.at(0),
                          {PasskeyAnswer::Registration{"cred", "{}", QByteArray("attestation")}});
    ASSERT_TRUE(runPasskeyUntil([&] { return outcome->done; }));
    const QJsonObject response =
        QJsonDocument::fromJson(outcome->credential.toUtf8()).object().value(QLatin1String("response")).toObject();
    EXPECT_EQ(response.value(QLatin1String("transports")).toArray(), QJsonArray{QStringLiteral("internal")});
}

TEST(LinuxAuthenticator, answersUnavailableAndShowsNothing)
{
    QObject window;
    // A window is supplied, so the unavailable error comes from the authenticator and not from the
    // check for a missing window.
    PasskeyAuthorization authorization(std::make_shared<QuorvelPlatform::LinuxAuthenticator>(),
                                       [&]() -> QObject* { return &window; });
    auto outcome = std::make_shared<PasskeyOutcome>();
    followRequest(authorization.assertPasskey(assertion()), outcome);
    ASSERT_TRUE(runPasskeyUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->error, PasskeyError::unavailable());
    EXPECT_EQ(outcome->error->errorDescription(),
              QStringLiteral("Passkeys are unavailable. Check that this app can access passkeys for Quorvel, or sign "
                             "in with your password."));
    EXPECT_FALSE(authorization.isBusy());
}

} // namespace
