// The main window's screens by the app model's phase, against the stateful
// stand-in: the progress indicator in a test host, the unavailable screen and
// its retry, the signed-in window, the screen without a workspace, and the
// question before a sign-out that would lose unsent changes.

#include "integration/AppModel/AppModelHarness.h"
#include "qml/QuorvelPluginImport.h"
#include "qml/TestHostEnvironment.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"

#include "Desktop/Desktop.h"
#include "DesktopSettings/DesktopSettings.h"
#include "Entries/EntryDetails.h"
#include "LoginItem.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;
using QuorvelTest::TestHostEnvironment;

namespace {

using QuorvelTest::centre;

// Each test sets the stored sign-in and the server's answers first, then assigns `model`, then
// calls load(), which builds the desktop over that model and loads the window on both. From there
// the model or a mouse or key event changes the phase, and the test polls the view's items by name
// until the screen follows. The view is a local of the test body, so it is gone before TearDown()
// takes the desktop and then the harness's own state apart.
class MainWindowScreenTest : public AppModelHarness {
protected:
    void TearDown() override
    {
        // The desktop was built over `*model`, so it has to go before the harness tears down.
        desktop.reset();
        AppModelHarness::TearDown();
    }

    // Needs `model` set, as both the desktop and the window are built on it. A missing window is
    // reported with the QML warnings through EXPECT, since ASSERT can't be used in a function that
    // returns a value; callers still get the view.
    std::unique_ptr<LoadedView> load()
    {
        desktop = std::make_unique<Quorvel::Desktop>(*model, settings, false);
        auto view = QuorvelTest::loadMainWindow(*model, *desktop);
        EXPECT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        return view;
    }

    // Polls by name until the item exists and returns null once the limit of 10000 runs out, so
    // callers assert on the result. `T` is QObject where the thing looked for isn't taken as an
    // item, as with the sign-out question.
    template <typename T = QQuickItem>
    static T* waitForItem(const LoadedView& view, const QString& name)
    {
        T* found = nullptr;
        runUntil([&] { return (found = view.find<T>(name)) != nullptr; }, 10000);
        return found;
    }

    // A null item gives an empty string, so a missing item fails the text comparison instead of
    // crashing the test.
    static QString text(QObject* item) { return item ? item->property("text").toString() : QString(); }

    // Declared before `desktop`, which is built from it, so it is also destroyed after it.
    Quorvel::DesktopSettings settings{defaults, [] {}, std::make_shared<QuorvelPlatform::MemoryLoginItem>()};
    std::unique_ptr<Quorvel::Desktop> desktop;
};

} // namespace

TEST_F(MainWindowScreenTest, InATestHostTheWindowStaysOnTheProgressIndicatorAndStartsNothing)
{
    TestHostEnvironment host;
    storeSignIn();
    // Forgets earlier requests, so that the count of 0 below speaks for the model and the window
    // alone.
    server.clearRequests();
    model = makeModel();
    auto view = load();
    QQuickWindow* window = view->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    EXPECT_EQ(window->title(), QStringLiteral("Quorvel"));
    EXPECT_EQ(window->width(), 1100);
    EXPECT_EQ(window->height(), 720);

    ASSERT_TRUE(view->show());
    EXPECT_NE(view->find<QQuickItem>(QStringLiteral("starting")), nullptr);
    // Gives a stray request time to arrive; without the pause a count of 0 would prove little.
    server.settle(200);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(model->phaseKind(), PhaseKind::starting);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("root-starting")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowScreenTest, TryAgainWaitsForTheHeldAccountLoadThenShowsTheNewPhase)
{
    storeSignIn();
    server.script("GET", mePath, Answer::problem(500, R"({"title":"The server is down for maintenance.","status":500})"));
    model = makeModel();
    auto view = load();
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitForItem(*view, QStringLiteral("UnavailableView")), nullptr);
    EXPECT_EQ(text(view->find<QQuickItem>(QStringLiteral("message"))), QStringLiteral("The server is down for maintenance."));
    QQuickItem* tryAgain = view->find<QQuickItem>(QStringLiteral("tryAgain"));
    ASSERT_NE(tryAgain, nullptr);
    EXPECT_EQ(text(tryAgain), QStringLiteral("Try Again"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("root-unavailable")).isEmpty());

    // Still unavailable after a retry: the button comes back.
    server.faults().hold("GET", mePath);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(tryAgain));
    // With the request held, the state in between stands still and can be checked without a race.
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(text(tryAgain), QStringLiteral("Trying again…"));
    EXPECT_FALSE(tryAgain->isEnabled());
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(tryAgain));
    server.settle(100);
    // A second request would be held too and make this 2, so 1 shows that the click on the
    // disabled button sent nothing.
    EXPECT_EQ(server.heldCount(), 1);
    // Scripted while the request is still held: the answer is settled at the release. Its title
    // differs from the first one, so the wait below can't be satisfied by the old message.
    server.script("GET", mePath, Answer::problem(500, R"({"title":"Still down.","status":500})"));
    server.release("GET", mePath);
    ASSERT_TRUE(runUntil([&] { return text(view->find<QQuickItem>(QStringLiteral("message"))) == QStringLiteral("Still down."); }));
    // Looked up again, because the screen may have been rebuilt during the retry and the old
    // pointer may no longer be valid.
    tryAgain = view->find<QQuickItem>(QStringLiteral("tryAgain"));
    ASSERT_NE(tryAgain, nullptr);
    EXPECT_EQ(text(tryAgain), QStringLiteral("Try Again"));
    EXPECT_TRUE(tryAgain->isEnabled());

    // Return presses it; the server answers now and the signed-in window replaces the screen.
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    // The new screen can be there before the old one is gone, so its removal gets a wait of its
    // own.
    EXPECT_TRUE(runUntil([&] { return view->find<QQuickItem>(QStringLiteral("UnavailableView")) == nullptr; }));
}

TEST_F(MainWindowScreenTest, SignedInShowsTheMainViewOrTheScreenWithoutAWorkspace)
{
    storeSignIn();
    model = makeModel();
    auto view = load();
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    EXPECT_NE(view->find<QQuickItem>(QStringLiteral("sidebar")), nullptr);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window")).isEmpty());

    server.account().setWorkspaces(email, {});
    // The model learns of the emptied workspace list by loading the account again.
    QuorvelTest::waitFor(model->reloadMe());
    ASSERT_NE(waitForItem(*view, QStringLiteral("NoWorkspaceView")), nullptr);
    EXPECT_TRUE(runUntil([&] { return view->find<QQuickItem>(QStringLiteral("MainView")) == nullptr; }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("root-no-workspace")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowScreenTest, TheSignOutQuestionFollowsTheOutboxAndDismissingItKeepsTheStore)
{
    storeSignIn();
    model = makeModel();
    auto view = load();
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    // The tracker may still be null just after sign-in, hence the check before its state is read.
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
    const QString user = model->me()->id;

    server.faults().hold("POST", entriesPath);
    auto started = model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Draft")});
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    // A change counts as pending until the server has answered, so the held request, though
    // already sent, still counts as 1.
    ASSERT_EQ(model->account()->outbox().pendingCount(), 1);

    model->requestSignOut();
    ASSERT_TRUE(model->confirmingSignOut());
    QObject* question = waitForItem<QObject>(*view, QStringLiteral("signOutQuestion"));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(runUntil([&] { return question->property("opened").toBool(); }));
    QQuickItem* message = view->find<QQuickItem>(QStringLiteral("signOutMessage"));
    EXPECT_EQ(text(message), QStringLiteral("1 change hasn't reached the server yet. If you sign out now, it is lost."));
    EXPECT_EQ(question->property("title").toString(), QStringLiteral("Sign out with changes still waiting?"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("sign-out-question")).isEmpty());

    // The change reaches the server while the question is open.
    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().pendingCount() == 0; }));
    // The open question follows the count from 1 to 0 and changes from singular to plural; it
    // doesn't close by itself.
    EXPECT_EQ(text(message), QStringLiteral("0 changes haven't reached the server yet. If you sign out now, they are lost."));

    QQuickItem* cancel = view->find<QQuickItem>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(cancel));
    ASSERT_TRUE(runUntil([&] { return !question->property("visible").toBool(); }));
    EXPECT_FALSE(model->confirmingSignOut());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_TRUE(model->hasAccount());
    EXPECT_TRUE(QFile::exists(storePath(user)));
}

TEST_F(MainWindowScreenTest, SignOutAnywaySignsOutToTheSignInScreen)
{
    storeSignIn();
    model = makeModel();
    auto view = load();
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
    // Copied before the sign-out, since the store's path is still needed once the account is gone.
    const QString user = model->me()->id;
    server.faults().hold("POST", entriesPath);
    auto started = model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Draft")});
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));

    model->requestSignOut();
    QObject* question = waitForItem<QObject>(*view, QStringLiteral("signOutQuestion"));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(runUntil([&] { return question->property("opened").toBool(); }));
    QQuickItem* anyway = view->find<QQuickItem>(QStringLiteral("signOutAnyway"));
    ASSERT_NE(anyway, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(anyway));
    ASSERT_NE(waitForItem(*view, QStringLiteral("AuthView")), nullptr);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_FALSE(model->confirmingSignOut());
    // The store's file may go a little later than the phase changes, so this polls.
    ASSERT_TRUE(runUntil([&] { return !QFile::exists(storePath(user)); }));
    // Released last: the sign-out and the removal of the store went through while the server still
    // owed its answer.
    server.release("POST", entriesPath);
}
