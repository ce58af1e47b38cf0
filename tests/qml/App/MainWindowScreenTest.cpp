// The main window's screens by the app model's phase, against the stateful
// stand-in: the progress indicator in a test host, the unavailable screen and
// its retry, the signed-in window, the screen without a workspace, and the
// question before a sign-out that would lose unsent changes.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "qml/QuorvelPluginImport.h"
#include "qml/VisibleItems.h"
#include "support/LoadedView.h"

#include "BrowserOpener.h"
#include "Entries/EntryDetails.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/SignIn/BrowserSignIn.h"

#include <QUrlQuery>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;

// The desktop's browser: records what it is asked to open.
class RecordingBrowser final : public QuorvelPlatform::BrowserOpener {
public:
    // Answers true without launching anything, so a sign-in under test takes the browser as opened
    // and goes on waiting for its callback.
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    // Oldest first, so the last one belongs to the newest attempt, and the size counts how many
    // times a sign-in got as far as opening a browser.
    QList<QUrl> opened;
};

// Each test sets up the server and any stored sign-in first, then makes the model, then loads the
// window, because the model's start already depends on what the first two steps left behind.
class MainWindowScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    // Needs `model` to be made already, since it is dereferenced here, and opens the desktop first
    // for the same reason. The window is loaded but not shown; each test calls `show()` itself. A
    // missing window is recorded as a failure, yet the view is still returned.
    std::unique_ptr<LoadedView> load(bool testHost = false)
    {
        openDesktop();
        auto view = QuorvelTest::loadMainWindow(*model, *desktop, {}, testHost);
        EXPECT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        return view;
    }

    // The outcome of `runUntil` is dropped because the pointer carries it: null means the item
    // never turned up within the limit. The type is a parameter because the sign-out question is
    // looked up as a plain `QObject`, not as a `QQuickItem`.
    template <typename T = QQuickItem>
    static T* waitForItem(const LoadedView& view, const QString& name)
    {
        T* found = nullptr;
        runUntil([&] { return (found = view.find<T>(name)) != nullptr; }, 10000);
        return found;
    }

    // A missing item reads as an empty string, so a comparison with the expected words fails, or
    // keeps polling inside `runUntil`, instead of dereferencing null.
    static QString text(QObject* item) { return item ? item->property("text").toString() : QString(); }
};

} // namespace

TEST_F(MainWindowScreenTest, InATestHostTheWindowStaysOnTheProgressIndicatorAndStartsNothing)
{
    // With a sign-in stored there is something the model could load, which gives the count of zero
    // requests below its meaning.
    storeSignIn();
    // From here on the count covers only what the model and the window send.
    server.clearRequests();
    model = makeModel();
    auto view = load(true);
    QQuickWindow* window = view->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    EXPECT_EQ(window->title(), QStringLiteral("Quorvel"));
    EXPECT_EQ(window->width(), 1100);
    EXPECT_EQ(window->height(), 720);

    ASSERT_TRUE(view->show());
    EXPECT_NE(view->find<QQuickItem>(QStringLiteral("starting")), nullptr);
    // A start that takes long enough to notice shows its spinner.
    QQuickItem* spinner = view->find<QQuickItem>(QStringLiteral("startingSpinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->isVisible() && spinner->property("running").toBool(); }, 10000));
    // Gives a late request time to arrive; a count read straight away could be zero merely because
    // nothing had been sent yet.
    server.settle(200);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(model->phaseKind(), PhaseKind::starting);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("root-starting")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowScreenTest, TryAgainWaitsForTheHeldAccountLoadThenShowsTheNewPhase)
{
    storeSignIn();
    // Scripted before the model exists so that its first account load meets the failure. The
    // problem's title is the text the screen must show. Each scripted answer serves one load: this
    // one the start, the next one the first retry, and the last retry finds none left and
    // succeeds.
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
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(text(tryAgain), QStringLiteral("Trying again…"));
    EXPECT_FALSE(tryAgain->isEnabled());
    // A second click while the first retry is held must not send another request: after the pause
    // the held count is still 1, not 2.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(tryAgain));
    server.settle(100);
    EXPECT_EQ(server.heldCount(), 1);
    // The held request takes its answer on release, so the new failure has to be scripted before
    // that. Its title differs from the first one so that the two can be told apart.
    server.script("GET", mePath, Answer::problem(500, R"({"title":"Still down.","status":500})"));
    server.release("GET", mePath);
    // Waits for the new words, not just for a message, since the old screen has one too. The item
    // is looked up on every pass because the screen may be rebuilt in between.
    ASSERT_TRUE(runUntil([&] { return text(view->find<QQuickItem>(QStringLiteral("message"))) == QStringLiteral("Still down."); }));
    // Looked up again for the same reason: the earlier pointer may belong to a screen that has
    // been replaced.
    tryAgain = view->find<QQuickItem>(QStringLiteral("tryAgain"));
    ASSERT_NE(tryAgain, nullptr);
    EXPECT_EQ(text(tryAgain), QStringLiteral("Try Again"));
    EXPECT_TRUE(tryAgain->isEnabled());

    // Return presses it; the server answers now and the signed-in window replaces the screen.
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    // The old screen may outlive the arrival of the new one for a moment, so its absence is polled
    // rather than checked once.
    EXPECT_TRUE(runUntil([&] { return view->find<QQuickItem>(QStringLiteral("UnavailableView")) == nullptr; }));
}

TEST_F(MainWindowScreenTest, SignedInShowsTheMainViewOrTheScreenWithoutAWorkspace)
{
    storeSignIn();
    model = makeModel();
    auto view = load();
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    auto* sidebar = view->find<QQuickItem>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    // The workspace switcher at the sidebar's top, 10 in from either side and 6 above the sections.
    auto* switcher = view->find<QQuickItem>(QStringLiteral("WorkspaceSwitcher"));
    auto* sections = view->find<QQuickItem>(QStringLiteral("sections"));
    ASSERT_TRUE(switcher && sections);
    // Until the first layout the width is 0, and the margins measured below would mean nothing.
    ASSERT_TRUE(runUntil([&] { return switcher->width() > 0; }));
    // Mapped into the sidebar's coordinates, so the edges read directly as margins. In a sidebar
    // 240 wide, for example, the box would have to run from 10 to 230.
    const QRectF box = switcher->mapRectToItem(sidebar, QRectF(0, 0, switcher->width(), switcher->height()));
    EXPECT_DOUBLE_EQ(box.top(), 0);
    EXPECT_DOUBLE_EQ(box.left(), 10);
    EXPECT_DOUBLE_EQ(sidebar->width() - box.right(), 10);
    EXPECT_DOUBLE_EQ(sections->mapToItem(sidebar, QPointF(0, 0)).y() - box.bottom(), 6);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window")).isEmpty());

    server.account().setWorkspaces(email, {});
    // Changing the account on the server does not tell the model; the reload fetches the empty
    // list and so brings on the change of screen.
    QuorvelTest::waitFor(model->reloadMe());
    ASSERT_NE(waitForItem(*view, QStringLiteral("NoWorkspaceView")), nullptr);
    EXPECT_TRUE(runUntil([&] { return view->find<QQuickItem>(QStringLiteral("MainView")) == nullptr; }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("root-no-workspace")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// At its smallest the window leaves the screen under the menus and the
// toolbar the sizes it needs: 480 by 560 for the sign-in screen, 900 by 560
// for the signed-in split view.
TEST_F(MainWindowScreenTest, AtItsMinimumTheWindowLeavesEachScreenItsOwnMinimum)
{
    // No sign-in is stored, so the window starts on the sign-in screen, the first of the two
    // measured.
    model = makeModel();
    auto view = load();
    ASSERT_TRUE(view->show());
    QQuickWindow* window = view->window();
    QQuickItem* screen = view->find<QQuickItem>(QStringLiteral("screen"));
    ASSERT_NE(screen, nullptr);
    // A failed `ASSERT` in here leaves only the lambda, and the test carries on with the next
    // screen.
    const auto atMinimum = [&](const char* name, QSize least) {
        SCOPED_TRACE(name);
        ASSERT_NE(waitForItem(*view, QString::fromUtf8(name)), nullptr);
        // Asked for less, it keeps its minimum.
        window->resize(300, 300);
        EXPECT_TRUE(runUntil([&] { return window->size() == window->minimumSize(); }));
        window->resize(window->minimumSize());
        // The window can have its new size before its content is laid out again, so the screen's
        // width is awaited too; otherwise the checks could read the previous layout.
        ASSERT_TRUE(runUntil([&] { return window->size() == window->minimumSize() && screen->width() == window->width(); }));
        // The screen is measured, not the window: a window 560 high that also holds menus and a
        // toolbar would leave the screen less than 560 and fail.
        EXPECT_GE(screen->width(), least.width());
        EXPECT_GE(screen->height(), least.height());
    };
    atMinimum("AuthView", QSize(480, 560));
    // Copied while the sign-in screen is up, so that the later comparison proves the minimum grew
    // with the signed-in view.
    const QSize signedOut = window->minimumSize();

    QuorvelTest::waitFor(model->signIn(email, password));
    atMinimum("MainView", QSize(900, 560));
    EXPECT_GT(window->minimumWidth(), signedOut.width());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window-minimum")).isEmpty());

    // The timer bar holds each of its modes whole at the minimum: every
    // control inside the bar, none over the next, room left to type a
    // description.
    QQuickItem* bar = waitForItem(*view, QStringLiteral("TimerBar"));
    ASSERT_NE(bar, nullptr);
    // Scene coordinates let the bar and its controls be compared whatever parents lie between
    // them.
    const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    // Names must be given from left to right, because each control is compared with the one before
    // it. The first also serves as the sign that the bar has switched to the mode.
    const auto holdsWhole = [&](const char* mode, QStringList names) {
        SCOPED_TRACE(mode);
        bar->property("barModel").value<QObject*>()->setProperty("mode", QString::fromLatin1(mode));
        const auto inBar = [&](const QString& name) {
            QQuickItem* found = nullptr;
            runUntil([&] { return (found = QuorvelTest::findVisibleItem(bar, name)) != nullptr; }, 10000);
            return found;
        };
        ASSERT_NE(inBar(names.first()), nullptr);
        // The minimum is read afresh after the switch, so a mode that changes it is measured at
        // its own minimum.
        window->resize(window->minimumSize());
        ASSERT_TRUE(runUntil([&] { return window->size() == window->minimumSize(); }));
        QCoreApplication::processEvents();
        // Keeps 8 free at either end: a bar from 0 to 900 leaves 8 to 892 for the controls. The
        // height is not narrowed.
        const QRectF inside = sceneRect(bar).adjusted(8, 0, -8, 0);
        QRectF previous;
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            QQuickItem* item = inBar(name);
            ASSERT_NE(item, nullptr);
            const QRectF box = sceneRect(item);
            EXPECT_TRUE(inside.contains(box)) << box.left() << ".." << box.right() << " in " << inside.left() << ".."
                                              << inside.right();
            // The first control has no neighbour, which the null rectangle marks. Half a unit of
            // overlap is allowed for rounding: after a control ending at 100, the next may begin
            // at 99.5 but not at 99.
            if (!previous.isNull()) EXPECT_GE(box.left(), previous.right() - 0.5) << "over the control before it";
            previous = box;
        }
        QQuickItem* description = inBar(QStringLiteral("descriptionField"));
        ASSERT_NE(description, nullptr);
        EXPECT_GE(description->width(), 80) << "the description is squeezed";
    };
    holdsWhole("manual", {QStringLiteral("dayPicker"), QStringLiteral("startField"), QStringLiteral("endField"),
                          QStringLiteral("durationField"), QStringLiteral("addButton"), QStringLiteral("modePicker")});
    holdsWhole("timer", {QStringLiteral("idleDuration"), QStringLiteral("startButton"), QStringLiteral("modePicker")});
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window-minimum-timer")).isEmpty());
    // Back to manual after the timer mode, which also checks the switch in the other direction
    // before the screen is saved.
    holdsWhole("manual", {QStringLiteral("dayPicker"), QStringLiteral("addButton")});
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window-minimum-manual")).isEmpty());
}

TEST_F(MainWindowScreenTest, TheSignOutQuestionFollowsTheOutboxAndDismissingItKeepsTheStore)
{
    storeSignIn();
    model = makeModel();
    auto view = load();
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    // The tracker may not exist yet, so it is tested before its state is read. The timer is
    // started only once the entries have loaded.
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
    const QString user = model->me()->id;

    // With its answer held, the new entry has been sent but not confirmed, so it keeps counting as
    // one pending change while the question is asked.
    server.faults().hold("POST", entriesPath);
    auto started = model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Draft")});
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    ASSERT_EQ(model->account()->outbox().pendingCount(), 1);

    model->requestSignOut();
    ASSERT_TRUE(model->confirmingSignOut());
    QObject* question = waitForItem<QObject>(*view, QStringLiteral("signOutQuestion"));
    ASSERT_NE(question, nullptr);
    // Awaited so that the question has finished opening before its text is read, its picture saved
    // and its button clicked.
    ASSERT_TRUE(runUntil([&] { return question->property("opened").toBool(); }));
    QQuickItem* message = view->find<QQuickItem>(QStringLiteral("signOutMessage"));
    EXPECT_EQ(text(message), QStringLiteral("1 change hasn't reached the server yet. If you sign out now, it is lost."));
    EXPECT_EQ(question->property("title").toString(), QStringLiteral("Sign out with changes still waiting?"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("sign-out-question")).isEmpty());

    // The change reaches the server while the question is open.
    server.release("POST", entriesPath);
    // The same message item is read again right after the count drops to 0, which shows that the
    // open question follows the outbox without being asked anew.
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().pendingCount() == 0; }));
    EXPECT_EQ(text(message), QStringLiteral("Every change has reached the server. Signing out now loses nothing."));

    QQuickItem* cancel = view->find<QQuickItem>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(cancel));
    ASSERT_TRUE(runUntil([&] { return !question->property("visible").toBool(); }));
    EXPECT_FALSE(model->confirmingSignOut());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_TRUE(model->hasAccount());
    // Cancelling must leave the local store in place; the sign-out test at the end expects the
    // same file to disappear.
    EXPECT_TRUE(QFile::exists(storePath(user)));
}

// The account's store cannot read the changes it kept: the question is asked
// with nothing known to be waiting, and says the number is not known.
TEST_F(MainWindowScreenTest, TheSignOutQuestionOfAnOutboxThatCouldNotLoadNamesNoNumber)
{
    storeSignIn();
    model = makeModel(seams(), [](const QUrl& server, const QString& user) {
        QuorvelKit::LocalStore::Options options;
        options.faultHook = [](std::string_view sql) -> std::optional<QuorvelKit::StoreError> {
            // Only the statement that reads the kept changes fails; the others get no error, so
            // the store opens and the main view still appears. The match is on the exact start of
            // the SQL, so if that query is reworded the fault no longer strikes and the
            // `loadFailed` assertion below stops the test.
            if (sql.starts_with("SELECT seq, change FROM outbox")) return QuorvelKit::StoreError(QStringLiteral("disk I/O error"));
            return std::nullopt;
        };
        return std::make_shared<QuorvelKit::LocalStore>(QuorvelKit::LocalStore::fileURL(server, user), std::move(options));
    });
    auto view = load();
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    // Both are needed: a count of 0 alone is also what a fully sent outbox gives, and that one
    // leads to the message that nothing will be lost. The failed load is what sets this case
    // apart.
    ASSERT_TRUE(model->account()->outbox().loadFailed());
    ASSERT_EQ(model->account()->outbox().pendingCount(), 0);

    model->requestSignOut();
    ASSERT_TRUE(model->confirmingSignOut());
    QObject* question = waitForItem<QObject>(*view, QStringLiteral("signOutQuestion"));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(runUntil([&] { return question->property("opened").toBool(); }));
    EXPECT_EQ(text(view->find<QQuickItem>(QStringLiteral("signOutMessage"))),
              QStringLiteral("Some changes may not have reached the server yet. If you sign out now, they are lost."));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("sign-out-question-unknown")).isEmpty());
}

// A browser sign-in is under way when the user follows a link to another
// form: the sign-in ends with the form that offered its Cancel, and the next
// one opens the browser again and signs in.
TEST_F(MainWindowScreenTest, LeavingTheFormOfABrowserSignInEndsItAndTheNextOneSignsIn)
{
    // Set before the model is made, so the sign-in form finds it from the start. The provider's
    // name `google` is the ending of the button name clicked below.
    server.account().setServer({{"hosted", false}, {"registrationOpen", true},
                                {"signInProviders", QJsonArray{QJsonObject{{"name", "google"}, {"displayName", "Google"}}}}});
    auto opener = std::make_shared<RecordingBrowser>();
    // The model needs a way to reach the window before the window exists, so the callback reads
    // this pointer when called: null until the view is shown, and null again once the window is
    // destroyed.
    QPointer<QQuickWindow> shown;
    AppModel::Seams s = seams();
    s.browserSignIn = std::make_shared<Quorvel::BrowserSignIn>(
        opener, Quorvel::BrowserSignIn::Window{[&shown]() -> QObject* { return shown.data(); }, [](QObject*) {}});
    model = makeModel(s);
    auto view = load();
    ASSERT_TRUE(view->show());
    shown = view->window();
    // Looks for a visible item, since one that is present but hidden cannot take the click, and
    // waits for it because the previous click may still be changing the form.
    const auto click = [&](const char* name) {
        QQuickItem* target = nullptr;
        runUntil([&] { return (target = QuorvelTest::findVisibleItem(view->window()->contentItem(), QString::fromUtf8(name))); }, 5000);
        ASSERT_NE(target, nullptr) << name;
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(target));
    };
    Quorvel::BrowserSignIn& browser = model->browserSignIn();

    // Each pair is a link that leaves the sign-in form and the one on the next form that leads
    // back.
    const struct {
        const char* away;
        const char* back;
    } links[] = {{"forgotPassword", "backToSignIn"}, {"createAccount", "signInLink"}, {"changeServer", "backToSignIn"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.away);
        click("provider-google");
        // Without seeing the sign-in busy first, the wait for it to end would pass even if it had
        // never begun.
        ASSERT_TRUE(runUntil([&] { return browser.isBusy(); }));
        click(link.away);
        ASSERT_TRUE(runUntil([&] { return !browser.isBusy(); }));
        click(link.back);
        ASSERT_NE(waitForItem(*view, QStringLiteral("SignInForm")), nullptr);
    }
    // One opening for each of the three links: no attempt was refused because of the one abandoned
    // before it.
    EXPECT_EQ(opener->opened.size(), 3);

    // Cancel ends a sign-in, and the one after it is not refused.
    click("provider-google");
    ASSERT_TRUE(runUntil([&] { return browser.isBusy(); }));
    click("cancel");
    ASSERT_TRUE(runUntil([&] { return !browser.isBusy(); }));
    // Cancelling is the user's own choice, so it must not leave a visible banner on the form.
    EXPECT_FALSE(QuorvelTest::findVisibleItem(view->window()->contentItem(), QStringLiteral("banner")));

    // The server has to know the code before the callback hands it over, or the exchange would
    // have nothing to match.
    server.auth().addExternalCode(QStringLiteral("code-1"), email);
    click("provider-google");
    ASSERT_TRUE(runUntil([&] { return browser.isBusy(); }));
    // Three from the links, one cancelled and this one make five.
    EXPECT_EQ(opener->opened.size(), 5);
    // The browser comes back to the redirect address the start gave the server, with the code added.
    const QString redirect =
        QUrlQuery(opener->opened.last()).queryItemValue(QStringLiteral("redirectUri"), QUrl::FullyDecoded);
    // Joining with `&` relies on the redirect address already having a query.
    browser.receiveCallback(QUrl(redirect + QStringLiteral("&code=code-1")));
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
}

TEST_F(MainWindowScreenTest, SignOutAnywaySignsOutToTheSignInScreen)
{
    storeSignIn();
    model = makeModel();
    auto view = load();
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitForItem(*view, QStringLiteral("MainView")), nullptr);
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
    // Copied while the account is still there, because the store's path is needed after the
    // sign-out.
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
    // Polled because the file may be removed some time after the phase has changed.
    ASSERT_TRUE(runUntil([&] { return !QFile::exists(storePath(user)); }));
    // Released only at the end, so the change is still unconfirmed throughout the sign-out and the
    // store goes although something was waiting in it.
    server.release("POST", entriesPath);
}
