// The browser sign-in: one sign-in at a time, resolved exactly once by the
// callback, by Cancel or by a refusal; idle after every outcome.

#include "BrowserOpener.h"
#include "Connection/ExternalSignIn.h"
#include "Services/SignIn/BrowserSignIn.h"
#include "SignIn/AppVersion.h"
#include "support/Async.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

using Quorvel::BrowserSignIn;
using QuorvelKit::ExternalSignInError;

// Records each address and returns a fixed answer, so no real browser starts. Setting answer to
// false plays a system that cannot open one.
class FakeOpener final : public QuorvelPlatform::BrowserOpener {
public:
    bool answer = true;
    QList<QUrl> opened;
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return answer;
    }
};

// An `open` followed from outside.
struct BrowserOutcome {
    bool done = false;
    std::optional<QUrl> url;
    bool failed = false;
};

// Awaits one sign-in and notes how it ended. The address is taken by value and the outcome is
// shared, because the coroutine goes on after its caller has returned and references to
// temporaries would dangle by then. The browser is only referenced and has to outlive the wait.
QCoro::Task<void> followOpen(BrowserSignIn& browser, QUrl url, std::shared_ptr<BrowserOutcome> outcome)
{
    try {
        // The state "1" given here is the one a callback must carry to be accepted. An empty url
        // afterwards, without a failure, means that the sign-in was cancelled.
        outcome->url = co_await browser.open(url, QStringLiteral("1"));
    } catch (const ExternalSignInError&) {
        outcome->failed = true;
    }
    // Set last, on success and failure alike, so that a test which sees done can rely on the other
    // two fields.
    outcome->done = true;
}

// Runs the event loop until the condition holds, because the waiting coroutine may resume only
// from there. After five seconds it returns false, so a sign-in that never resolves fails the test
// instead of hanging it.
bool runSignInUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class BrowserSignInTest : public ::testing::Test {
protected:
    // Starts a sign-in without waiting for it. A QCoro task runs at once up to its first
    // suspension and continues after the returned Task is dropped, so the tests can look at the
    // opener and at isBusy() right after this call.
    std::shared_ptr<BrowserOutcome> start(const QUrl& url = start_)
    {
        auto outcome = std::make_shared<BrowserOutcome>();
        followOpen(browser, url, outcome);
        return outcome;
    }

    // Static because a default argument, as in start(), cannot use a non-static member.
    static inline const QUrl start_ = QUrl(QStringLiteral("https://h.example/api/auth/external/google/start"));
    static inline const QUrl callback = QUrl(QStringLiteral("quorvel://auth/callback?code=x&state=1"));

    QObject window;
    // The window that counts as focused; the tests change it to null to play an app without one.
    QObject* focused = &window;
    QList<QObject*> raised;
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    // Declared last because it is built from the opener and its functions use the members above;
    // it is also destroyed first. The functions read focused at each call, so a change made in the
    // middle of a test takes effect at the next open.
    BrowserSignIn browser{opener,
                          {[this] { return focused; }, [this](QObject* anchor) { raised.append(anchor); }}};
};

TEST_F(BrowserSignInTest, theCallbackResolvesTheWaitingOpenWhateverItsQuery)
{
    const auto outcome = start();
    ASSERT_EQ(opener->opened, QList<QUrl>{start_});
    EXPECT_TRUE(browser.isBusy());
    EXPECT_EQ(browser.anchor(), &window);

    browser.receiveCallback(callback);
    ASSERT_TRUE(runSignInUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->url, callback);
    EXPECT_FALSE(outcome->failed);
    EXPECT_FALSE(browser.isBusy());
    EXPECT_EQ(browser.anchor(), nullptr);
    // The window that started the sign-in is raised once, when the callback arrives.
    EXPECT_EQ(raised, QList<QObject*>{&window});

    // The same address again, while nothing waits, changes nothing.
    browser.receiveCallback(callback);
    EXPECT_FALSE(browser.isBusy());
    EXPECT_EQ(raised.size(), 1);
}

TEST_F(BrowserSignInTest, aSecondOpenFailsAtOnceAndTheFirstStillResolves)
{
    const auto first = start();
    const auto second = start();
    ASSERT_TRUE(runSignInUntil([&] { return second->done; }));
    EXPECT_TRUE(second->failed);
    // The second open is refused before it reaches the opener, so the browser does not show a
    // second page and the first wait is left untouched.
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_FALSE(first->done);

    browser.receiveCallback(callback);
    ASSERT_TRUE(runSignInUntil([&] { return first->done; }));
    EXPECT_EQ(first->url, callback);
}

TEST_F(BrowserSignInTest, refusalsLeaveItIdle)
{
    // No focused window: nothing is opened.
    focused = nullptr;
    const auto noWindow = start();
    ASSERT_TRUE(runSignInUntil([&] { return noWindow->done; }));
    EXPECT_TRUE(noWindow->failed);
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_FALSE(browser.isBusy());
    // A refused open must leave no anchor behind, or the next attempt in this test would not start
    // from an idle state.
    EXPECT_EQ(browser.anchor(), nullptr);

    // The browser cannot be opened.
    focused = &window;
    opener->answer = false;
    const auto refused = start();
    ASSERT_TRUE(runSignInUntil([&] { return refused->done; }));
    EXPECT_TRUE(refused->failed);
    EXPECT_FALSE(browser.isBusy());
    EXPECT_EQ(browser.anchor(), nullptr);
}

TEST_F(BrowserSignInTest, cancelResolvesWithNothingAndTheNextOpenWorks)
{
    const auto cancelled = start();
    browser.cancel();
    ASSERT_TRUE(runSignInUntil([&] { return cancelled->done; }));
    EXPECT_FALSE(cancelled->failed);
    EXPECT_EQ(cancelled->url, std::nullopt);
    EXPECT_FALSE(browser.isBusy());
    // Cancel comes from within the app, so unlike a callback it does not raise the window.
    EXPECT_TRUE(raised.isEmpty());

    // A late callback for the cancelled sign-in reaches nobody.
    browser.receiveCallback(callback);
    EXPECT_FALSE(browser.isBusy());

    const auto next = start();
    // The count includes the cancelled sign-in: one address from then and one from now.
    EXPECT_EQ(opener->opened.size(), 2);
    browser.receiveCallback(QUrl(QStringLiteral("https://h.example/elsewhere"))); // not the app's scheme
    EXPECT_TRUE(browser.isBusy());
    browser.receiveCallback(callback);
    ASSERT_TRUE(runSignInUntil([&] { return next->done; }));
    EXPECT_EQ(next->url, callback);
}

// Any page can send the browser to a callback address: one without the
// sign-in's state neither ends nor answers it.
TEST_F(BrowserSignInTest, callbacksWithoutTheSignInsStateAreIgnored)
{
    const auto outcome = start();
    // None of these carries the state "1" exactly once: two have no state, one has another, and
    // the last repeats it with two values, which is refused although one of them matches.
    for (const char* foreign : {"quorvel://auth/callback?error=cancelled", "quorvel://auth/callback?code=evil",
                                "quorvel://auth/callback?state=2&code=evil", "quorvel://auth/callback?state=1&state=2&code=x"}) {
        SCOPED_TRACE(foreign);
        browser.receiveCallback(QUrl(QString::fromUtf8(foreign)));
        // Gives a wrongly resumed coroutine the chance to run; without it, done could still be
        // false only because no event had been processed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(browser.isBusy());
        EXPECT_FALSE(outcome->done);
    }
    EXPECT_TRUE(raised.isEmpty());

    // With the right state, a callback that reports an error does end the wait. It is returned as
    // an address like any other, not as a failure, and reading the error is left to the caller.
    const QUrl cancelled(QStringLiteral("quorvel://auth/callback?state=1&error=cancelled"));
    browser.receiveCallback(cancelled);
    ASSERT_TRUE(runSignInUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->url, cancelled);
    EXPECT_FALSE(browser.isBusy());
}

TEST(AppVersionString, readsTheShortVersionAndTheBuild)
{
    struct Case {
        QVariant shortVersion;
        QVariant build;
        QString expected;
    };
    // Only variants that hold a text are used. The number 731 could be converted to one, but it
    // reads as "?" just like a missing value, and each half is judged separately.
    const Case cases[] = {
        {QStringLiteral("2.4.1"), QStringLiteral("731"), QStringLiteral("2.4.1 (731)")},
        {QStringLiteral("3.0"), QVariant(), QStringLiteral("3.0 (?)")},
        {QStringLiteral("3.0"), QVariant(731), QStringLiteral("3.0 (?)")},
        {QVariant(3.0), QStringLiteral("7"), QStringLiteral("? (7)")},
        {QVariant(), QVariant(), QStringLiteral("? (?)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quorvel::appVersionString(c.shortVersion, c.build), c.expected) << c.expected.toStdString();
    // The app's own keys are texts.
    EXPECT_FALSE(Quorvel::appVersionString().contains(QLatin1Char('?'))) << Quorvel::appVersionString().toStdString();
}

} // namespace
