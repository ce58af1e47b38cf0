// The agent proposals' screens against the stateful stand-in: the review
// with two days, a blocked card, a change card, a split card and the saved
// list (light and dark), "Nothing waiting", the banner over the Timer
// section with the whole road from "Review…" to Close, who the banner names
// as workspaces and answers change, and the entry row's chip.

#include "integration/AppModel/AppModelHarness.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Desktop/Desktop.h"
#include "DesktopSettings/DesktopSettings.h"
#include "LoginItem.h"
#include "Notices/Notices.h"
#include "ProposalInbox/ProposalInbox.h"
#include "Proposals/ProposalBannerModel.h"
#include "Proposals/ProposalReviewModel.h"
#include "standin/StandinProposals.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

using namespace AppModelTesting;
using QuorvelStandin::StandinProposals;
using QuorvelTest::LoadedView;

namespace {

// Mouse events take window coordinates, so the item's middle is mapped through the scene and
// rounded to whole pixels. An item that has no size yet gives its corner instead, which is why the
// tests wait for a width above zero before they click something that has just appeared.
QPoint centre(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
// A null item reads as an empty string, so a lookup that finds nothing shows up as a failed
// comparison and not as a crash.
QString text(QObject* item) { return item ? item->property("text").toString() : QString(); }

QJsonObject projectJson(const char* id, const char* name, const char* color)
{
    return QJsonObject{{"id", id},           {"name", name},       {"color", color},      {"isPrivate", false},
                       {"isBillable", true}, {"separateBilledTime", false},             {"trackedSeconds", 0},
                       {"tasks", QJsonArray{}}, {"canManage", true}, {"billingMode", "asTracked"}};
}

// The two-argument setColor fills the active, inactive and disabled groups alike, so disabled
// controls get the same colours as enabled ones under this palette.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x1E, 0x1E, 0x20), text(0xEC, 0xEC, 0xEE), base(0x28, 0x28, 0x2B);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4F));
    p.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x46));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    p.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1C));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x7E, 0xD8));
    p.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    return p;
}

// Both propose helpers send this as the client, and the banner's sentence repeats it word for
// word, so changing it changes the expected texts too.
const QString codex = QStringLiteral("Codex");

class ProposalsScreenTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below use its server and workspace. The app model
        // is not made here: each test seeds its data first and creates the model afterwards.
        AppModelHarness::SetUp();
        server.proposals();
        server.catalog().setProjects(workspace, QJsonArray{projectJson("p1", "Website", "#4A90D9"),
                                                           projectJson("p2", "Backend", "#D9534A")});
        storeSignIn();
    }
    void TearDown() override
    {
        // Torn down in the reverse order of building. The view's QML holds plain pointers to the
        // desktop and the model, and the desktop was built on a reference to the model, so each
        // has to go before what it points at.
        view.reset();
        desktop.reset();
        AppModelHarness::TearDown();
    }

    // Writes the entry on the server only, past the app. Times are minutes from the harness's base
    // instant, so 24 * 60 + 60 = 1500 lies one day and one hour after it.
    void seedEntry(const QString& id, const QString& description, const char* project, int startMinute, int stopMinute)
    {
        server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), id},
                                                        {QStringLiteral("description"), description},
                                                        {QStringLiteral("projectId"), QString::fromLatin1(project)},
                                                        {QStringLiteral("tagIds"), QJsonArray()},
                                                        {QStringLiteral("isBillable"), false},
                                                        {QStringLiteral("shares"), QJsonArray()},
                                                        {QStringLiteral("start"), isoText(minute(startMinute))},
                                                        {QStringLiteral("stop"), isoText(minute(stopMinute))}});
    }
    // Proposes a new entry: with no entryId there is nothing for it to change. The caller picks
    // the id, which is how the tests find the proposal again later. The blocking and warning texts
    // are handed over as they are, not worked out from the times.
    QString proposeEntry(const QString& id, const QString& description, int startMinute, int stopMinute,
                         QJsonValue work = QJsonValue(), QStringList blocking = {}, QStringList warnings = {},
                         QString reason = QStringLiteral("Tracked from the session."))
    {
        QJsonObject fields{{QStringLiteral("start"), isoText(minute(startMinute))},
                           {QStringLiteral("stop"), isoText(minute(stopMinute))},
                           {QStringLiteral("description"), description}};
        // The default argument is a null value, not an object, so a proposal without work leaves
        // the key out altogether instead of sending null.
        if (work.isObject()) fields.insert(QStringLiteral("work"), work);
        return server.proposals().propose(workspace,
                                          StandinProposals::Proposal{.entryId = std::nullopt,
                                                                     .fields = fields,
                                                                     .reason = std::move(reason),
                                                                     .client = codex,
                                                                     .blocking = std::move(blocking),
                                                                     .warnings = std::move(warnings)},
                                          id);
    }
    // Proposes changing an existing entry, with just the fields given. Passing only a stop, for
    // example, makes a proposal that says nothing about the start, description or project.
    QString proposeChange(const QString& id, const QString& entryId, QJsonObject fields, QString reason)
    {
        return server.proposals().propose(
            workspace,
            StandinProposals::Proposal{.entryId = entryId, .fields = std::move(fields), .reason = std::move(reason), .client = codex},
            id);
    }
    static QJsonObject work(const char* project, QJsonArray shares = {})
    {
        return QJsonObject{{QStringLiteral("projectId"), QString::fromLatin1(project)},
                           {QStringLiteral("isBillable"), false},
                           {QStringLiteral("shares"), shares}};
    }

    // The app model signed in with a loaded tracker, the desktop controller,
    // and the proposals listed.
    void startAndLoad()
    {
        // The order matters: the desktop is built on the model, and the inbox belongs to the
        // desktop, so neither can be used before this has run. Whatever a test seeds beforehand is
        // on the server when the first load asks for it.
        model = makeModel();
        startOnline();
        desktop = std::make_unique<Quorvel::Desktop>(*model, settings, false);
        inbox()->refresh(now);
        // Both conditions are needed: the first says a list has arrived at all, the second that no
        // request is still under way.
        ASSERT_TRUE(runUntil([&] { return inbox()->hasLoaded() && !inbox()->loading(); }));
    }
    // Dereferences the desktop, so it may only be called once one exists. The pointer is fetched
    // anew on each call and should not be kept past TearDown.
    Quorvel::ProposalInbox* inbox() const { return desktop->proposals(); }

    // Loads the review on its own, without the main window around it. The tracker is read from the
    // model at this moment, so a workspace must already be open. The function returns void because
    // the ASSERT macros demand it, and a failed one leaves this helper, not the test that called
    // it.
    void openReview(QSize size = QSize(760, 600))
    {
        view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/Proposals/ProposalReview.qml"),
                                            QVariantMap{{QStringLiteral("model"), QVariant::fromValue(model.get())},
                                                        {QStringLiteral("desktop"), QVariant::fromValue(desktop.get())},
                                                        {QStringLiteral("tracker"), QVariant::fromValue<QObject*>(model->tracker())},
                                                        {QStringLiteral("notices"), QVariant::fromValue(model->notices())}},
                                            size);
        // When the QML fails to load there is no root object, and the collected warnings are the
        // only account of why, so they become the failure message.
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
    }
    // Looks the object up by name and gives null when it is missing or of another type. It is
    // found through the view, so the pointer must not be used after the view is reset.
    Quorvel::ProposalReviewModel* reviewModel() const
    {
        return qobject_cast<Quorvel::ProposalReviewModel*>(view->find<QObject>(QStringLiteral("reviewModel")));
    }
    // Loads the whole application window, which is not given a tracker of its own as the review
    // is. A test that needs a certain section writes it to the defaults before calling this.
    void openWindow()
    {
        view = std::make_unique<LoadedView>(
            QStringLiteral("qrc:/Quorvel/Shell/MainWindow.qml"),
            QVariantMap{{QStringLiteral("model"), QVariant::fromValue(model.get())},
                        {QStringLiteral("desktop"), QVariant::fromValue(desktop.get())},
                        {QStringLiteral("notices"), QVariant::fromValue(model->notices())}});
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
    }
    template <typename T = QQuickItem>
    T* waitFor(const QString& name)
    {
        // Polls for up to ten seconds and returns null on timeout without failing the test, so
        // callers assert on the result. Found means only that the object exists; it may still be
        // hidden or without size, hence the further waits on isVisible and width in the tests.
        T* found = nullptr;
        runUntil([&] { return (found = view->find<T>(name)) != nullptr; }, 10000);
        return found;
    }
    // Sends the click to the window at the item's middle, so it lands on whatever lies topmost
    // there. The item must not be null and must already be laid out.
    void click(QQuickItem* item) { QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item)); }
    // Warnings belong to the current view, so this has to be called before the view is reset or
    // replaced.
    void expectNoWarnings() { EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString(); }

    // Declared ahead of the desktop that is given it, so it is also destroyed later. The login
    // item is an in-memory one, so no test registers anything with the system.
    Quorvel::DesktopSettings settings{defaults, [] {}, std::make_shared<QuorvelPlatform::MemoryLoginItem>()};
    std::unique_ptr<Quorvel::Desktop> desktop;
    std::unique_ptr<LoadedView> view;
};


TEST_F(ProposalsScreenTest, TheReviewWithTwoDaysLightAndDark)
{
    // The first entry sits on day one at minutes 0 to 30. The second is a day later, at 1500 to
    // 1515, which gives the review its two days.
    seedEntry(QStringLiteral("e1"), QStringLiteral("Homepage copy"), "p1", 0, 30);
    seedEntry(QStringLiteral("e2"), QStringLiteral("Standup"), "p2", 24 * 60 + 60, 24 * 60 + 75);
    // Touches every field at once: the start moves from 0 back to -10, the stop from 30 to 35, the
    // description grows, and the project goes from p1 to p2.
    proposeChange(QStringLiteral("c1"), QStringLiteral("e1"),
                  QJsonObject{{QStringLiteral("start"), isoText(minute(-10))},
                              {QStringLiteral("stop"), isoText(minute(35))},
                              {QStringLiteral("description"), QStringLiteral("Homepage copy and review")},
                              {QStringLiteral("work"), work("p2")}},
                  QStringLiteral("The review ran on after the copy was done."));
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Release notes"), 40, 100, work("p1"));
    proposeEntry(QStringLiteral("n0"), QStringLiteral("Changelog"), 110, 125, work("p1"));
    // Runs from minute 1490 to 1550 and so encloses “Standup” at 1500 to 1515. It carries one
    // blocking reason and one warning, and the blocking one keeps it out of “Add 3” below.
    proposeEntry(QStringLiteral("b1"), QStringLiteral("Pairing on the importer"), 24 * 60 + 50, 24 * 60 + 110, work("p2"),
                 {QStringLiteral("It overlaps “Standup”.")}, {QStringLiteral("It is longer than an hour.")});
    // The two shares add up to 100 percent. The proposal that carries them has an empty
    // description, so its texts come from the shares.
    QJsonArray shares{QJsonObject{{"projectId", "p1"}, {"isBillable", false}, {"percent", 60}, {"description", "API endpoints"}},
                      QJsonObject{{"projectId", "p2"}, {"isBillable", false}, {"percent", 40}, {"description", "Tests"}}};
    proposeEntry(QStringLiteral("s1"), QString(), 24 * 60 + 120, 24 * 60 + 240, work("p1", shares));
    startAndLoad();
    // Nearly twice the default height, so that more of the list fits into the saved picture.
    openReview(QSize(760, 1180));
    auto* review = reviewModel();
    ASSERT_NE(review, nullptr);
    // Accepted through the model and not by a click. Saving takes a round trip to the server, so
    // the test waits until nothing is busy and the inbox counts one as done.
    review->accept(QStringLiteral("n0"));
    ASSERT_TRUE(runUntil([&] { return review->busy().isEmpty() && inbox()->done().size() == 1; }));
    // The saved proposal's row comes last, after those still waiting. The rows are waited for
    // separately from the inbox, since the list shown is what the picture needs.
    ASSERT_TRUE(runUntil([&] { return review->itemRows().back().id == QStringLiteral("saved:n0#0"); }));
    // Five proposals were made and n0 is already saved. Of the four left, b1 is blocked and is the
    // one that needs a look, while c1, n1 and s1 can be added together, hence “Add 3”.
    EXPECT_EQ(review->needText(), QStringLiteral("1 needs a look first"));
    EXPECT_EQ(review->addTitle(), QStringLiteral("Add 3"));
    // The second day's entry has to be in the tracker before the picture is taken.
    ASSERT_TRUE(runUntil([&] { return model->tracker()->entry(QStringLiteral("e2")).has_value(); }));
    settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review")).isEmpty());
    expectNoWarnings();

    // The palette belongs to the whole application, so it is kept and put back at the end;
    // otherwise later tests in the same process would run dark.
    const QPalette original = QGuiApplication::palette();
    QGuiApplication::setPalette(darkPalette());
    // openReview assigns a new view over the old one, which would build the second before
    // destroying the first. Resetting here makes sure that only one exists at a time.
    view.reset();
    openReview(QSize(760, 1180));
    settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-dark")).isEmpty());
    expectNoWarnings();
    // The dark view goes before the palette changes back. The checks since the switch do not leave
    // this test when they fail, so the restoring line is still reached.
    view.reset();
    QGuiApplication::setPalette(original);
}

TEST_F(ProposalsScreenTest, NothingWaiting)
{
    startAndLoad();
    openReview();
    // With no proposals seeded, the loaded inbox is empty and the review shows its empty state.
    QQuickItem* empty = waitFor(QStringLiteral("emptyState"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(text(view->find<QQuickItem>(QStringLiteral("reviewTitle"))), QStringLiteral("Proposed by your agents"));
    EXPECT_EQ(text(view->find<QQuickItem>(QStringLiteral("closeButton"))), QStringLiteral("Done"));
    // The button still exists in the empty review and is merely hidden; the lookup is
    // dereferenced, so leaving the item out of the QML would crash here.
    EXPECT_FALSE(view->find<QQuickItem>(QStringLiteral("addAll"))->isVisible());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-empty")).isEmpty());
    expectNoWarnings();
}

TEST_F(ProposalsScreenTest, FromTheBannerToAddingTwoUndoingOneAndClosing)
{
    // Set before the model and window are made, so that the window opens on the section that holds
    // the banner.
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    seedEntry(QStringLiteral("e1"), QStringLiteral("Homepage copy"), "p1", 0, 30);
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Release notes"), 40, 100, work("p1"));
    proposeChange(QStringLiteral("c1"), QStringLiteral("e1"), QJsonObject{{QStringLiteral("stop"), isoText(minute(45))}},
                  QStringLiteral("The copy took longer."));
    proposeEntry(QStringLiteral("b1"), QStringLiteral("Pairing"), 20, 50, work("p2"), {QStringLiteral("It overlaps another entry.")});
    startAndLoad();
    openWindow();
    QQuickItem* banner = waitFor(QStringLiteral("ProposalBanner"));
    ASSERT_NE(banner, nullptr);
    // The banner object exists before it has anything to show, so being found is not enough: it
    // must also be visible and have taken up height.
    ASSERT_TRUE(runUntil([&] { return banner->isVisible() && banner->height() > 0; }));
    const QString bannerText = text(view->find<QQuickItem>(QStringLiteral("bannerText")));
    // The count includes the blocked proposal: n1 and b1 are the two new entries and c1 is the
    // change. The review's button says “Add 2” because it leaves b1 out.
    EXPECT_TRUE(bannerText.contains(QStringLiteral("Codex proposed 2 new entries and 1 change.")));
    EXPECT_TRUE(bannerText.contains(QStringLiteral("Nothing is saved until you add it.")));
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-banner")).isEmpty());

    click(view->find<QQuickItem>(QStringLiteral("bannerReview")));
    // Checked without waiting, since the click sets the inbox's flag at once. The sheet's contents
    // follow later, which is why the next lookup waits.
    EXPECT_TRUE(inbox()->reviewing());
    QQuickItem* add = waitFor(QStringLiteral("addAll"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(runUntil([&] { return add->isVisible() && add->width() > 0; }));
    EXPECT_EQ(text(view->find<QQuickItem>(QStringLiteral("needText"))), QStringLiteral("1 needs a look first"));
    EXPECT_EQ(text(add), QStringLiteral("Add 2"));
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-sheet")).isEmpty());

    click(add);
    auto* review = reviewModel();
    ASSERT_NE(review, nullptr);
    // Adding several is finished only when the run has ended and both proposals are counted as
    // done.
    ASSERT_TRUE(runUntil([&] { return !review->addingAll() && inbox()->done().size() == 2; }));
    // The blocked proposal was passed over and still waits on the server, while the change has
    // reached the entry, whose stop went from 30 to 45.
    EXPECT_EQ(server.proposals().pending(workspace), QStringList{QStringLiteral("b1")});
    EXPECT_EQ(server.timeEntries().entry(workspace, QStringLiteral("e1"))->value(QStringLiteral("stop")).toString(),
              isoText(minute(45)));
    // The new entry's id is not known beforehand, and the order in which the two were finished is
    // not relied on. As exactly two are done, if the first is not n1 the last one must be.
    const QString added = inbox()->done().front().proposal.id == QStringLiteral("n1") ? inbox()->done().front().entryId
                                                                                       : inbox()->done().back().entryId;
    EXPECT_TRUE(server.timeEntries().entry(workspace, added));
    // Adding everything that can be added does not close the review; the saved items stay there so
    // that they can be undone.
    EXPECT_TRUE(inbox()->reviewing());
    ASSERT_TRUE(runUntil([&] { return view->find<QQuickItem>(QStringLiteral("savedItem")) != nullptr; }));

    // Undoing has three visible effects, each waited for on its own: the entry leaves the server,
    // the proposal is pending there again, and the app's own inbox lists it once more.
    review->undo(QStringLiteral("n1"));
    ASSERT_TRUE(runUntil([&] { return !server.timeEntries().entry(workspace, added); }));
    ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace).contains(QStringLiteral("n1")); }));
    ASSERT_TRUE(runUntil([&] {
        const auto all = inbox()->all();
        return std::any_of(all.begin(), all.end(), [](const auto& p) { return p.id == QStringLiteral("n1"); });
    }));

    click(view->find<QQuickItem>(QStringLiteral("closeButton")));
    EXPECT_FALSE(inbox()->reviewing());
    // The inbox's flag drops with the click, but the sheet may take a moment to disappear, so its
    // visibility is waited for.
    ASSERT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("sheet"))->property("visible").toBool(); }));
    expectNoWarnings();
}

// The banner names who proposed in the open workspace, and only there:
// nothing before a workspace is open, nothing for another workspace's
// proposals, the agents of this one once it is open, nothing once they are
// answered.
TEST_F(ProposalsScreenTest, TheBannerNamesWhoProposedInTheOpenWorkspace)
{
    const QString other = QStringLiteral("w2");
    // Unlike proposeEntry, this takes the workspace and an optional client, so that a proposal can
    // come from an agent without a name.
    auto proposeIn = [&](const QString& workspaceId, const char* id, std::optional<QString> client) {
        server.proposals().propose(workspaceId,
                                   StandinProposals::Proposal{.entryId = std::nullopt,
                                                              .fields = QJsonObject{{QStringLiteral("start"), isoText(minute(10))},
                                                                                    {QStringLiteral("stop"), isoText(minute(20))}},
                                                              .client = std::move(client)},
                                   QString::fromLatin1(id));
    };
    proposeIn(other, "o1", codex);
    proposeIn(other, "o2", QStringLiteral("Claude Code"));
    proposeIn(other, "o3", std::nullopt);

    // Built step by step instead of with startAndLoad, because the banner has to be looked at
    // before any workspace is open.
    model = makeModel();
    desktop = std::make_unique<Quorvel::Desktop>(*model, settings, false);
    // The banner's model is used directly, with no QML. As a local it is destroyed at the end of
    // the test body, before TearDown takes away the desktop and the model it was given.
    Quorvel::ProposalBannerModel banner;
    banner.setModel(model.get());
    banner.setDesktop(desktop.get());
    EXPECT_FALSE(banner.shown()) << "no workspace open";

    startOnline();
    inbox()->refresh(now);
    ASSERT_TRUE(runUntil([&] { return inbox()->hasLoaded() && !inbox()->loading(); }));
    EXPECT_FALSE(banner.shown()) << "the proposals wait in another workspace";
    EXPECT_EQ(banner.headline(), QString());

    // Qualified because the fixture's own waitFor, which looks up items by name, hides the free
    // function that runs a task to its end.
    QuorvelTest::waitFor(model->switchWorkspace(other));
    // There may be no tracker for a moment during the switch, so the pointer is tested first, then
    // that it is the new workspace's, and last that it has loaded.
    ASSERT_TRUE(runUntil([&] {
        return model->tracker() && model->tracker()->workspace().id == other
            && model->tracker()->state().is<QuorvelKit::Tracker::LoadState::Loaded>();
    }));
    inbox()->refresh(now);
    ASSERT_TRUE(runUntil([&] { return banner.shown(); }));
    // Two of the three proposals name different agents and one names none, so no single name fits
    // and the sentence falls back to “Your agents”.
    EXPECT_EQ(banner.headline(), QStringLiteral("Your agents proposed 3 new entries."));

    // Answering them one by one, in the order proposed.
    auto discardFirst = [&] {
        // Held as a copy, because discarding takes the proposal out of the list it was read from.
        // The list must not be empty; the test calls this exactly three times for its three
        // proposals.
        const QuorvelKit::AgentProposal first = inbox()->all().front();
        inbox()->discard(first);
    };
    // Codex's is answered: two are left, one of them names no one.
    discardFirst();
    // No wait is needed here: the inbox drops a discarded proposal at once, and only the server's
    // side is waited for, at the end of the test.
    EXPECT_EQ(banner.headline(), QStringLiteral("Your agents proposed 2 new entries."));
    // Claude Code's too: the one left names no one.
    discardFirst();
    EXPECT_EQ(banner.headline(), QStringLiteral("An agent proposed 1 new entry."));
    discardFirst();
    EXPECT_FALSE(banner.shown());
    ASSERT_TRUE(runUntil([&] { return server.proposals().pending(other).isEmpty(); }));
}

// The entry list's rows carry the chip of a waiting change: one chip for an
// entry two proposals would change, none for a new entry's proposal; the
// chip opens the review and leaves once the changes are answered.
TEST_F(ProposalsScreenTest, AnEntryRowCarriesTheChipOfAWaitingChange)
{
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    seedEntry(QStringLiteral("e1"), QStringLiteral("Homepage copy"), "p1", 0, 30);
    seedEntry(QStringLiteral("e2"), QStringLiteral("Standup"), "p2", 35, 50);
    // Both changes aim at e1, one at its stop and one at its description, yet the row must show a
    // single chip. The new entry proposed below touches e2 in time, 50 against 50, without being a
    // change to it.
    proposeChange(QStringLiteral("c1"), QStringLiteral("e1"), QJsonObject{{QStringLiteral("stop"), isoText(minute(45))}},
                  QStringLiteral("The copy took longer."));
    proposeChange(QStringLiteral("c2"), QStringLiteral("e1"),
                  QJsonObject{{QStringLiteral("description"), QStringLiteral("Homepage copy and review")}},
                  QStringLiteral("It was reviewed too."));
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Standup notes"), 50, 55, work("p2"));
    startAndLoad();
    openWindow();

    // The chips shown in a row.
    auto chips = [&](const char* entryId) {
        // The row is looked up afresh on each call, so no pointer to a row since replaced is used.
        // A missing row gives the same empty list as a row without chips.
        QList<QQuickItem*> shown;
        QQuickItem* row = view->find<QQuickItem>(QStringLiteral("EntryRow:") + QLatin1String(entryId));
        if (!row) return shown;
        // A lambda cannot name itself through auto, so the recursion goes through std::function.
        // It follows childItems, the visual tree, and counts only chips that are visible.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == QStringLiteral("ProposalChip") && item->isVisible()) shown << item;
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(row);
        return shown;
    };
    ASSERT_TRUE(runUntil([&] { return chips("e1").size() == 1; }, 10000));
    // Proves that the row is there, so that the empty list on the next line really means no chip
    // and not a missing row.
    ASSERT_NE(view->find<QQuickItem>(QStringLiteral("EntryRow:e2")), nullptr);
    EXPECT_TRUE(chips("e2").isEmpty());
    QQuickItem* chip = chips("e1").front();
    EXPECT_EQ(text(chip->findChild<QQuickItem*>(QStringLiteral("chipText"))), QStringLiteral("Change proposed"));
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-entry-row")).isEmpty());

    click(chip);
    EXPECT_TRUE(inbox()->reviewing());
    QQuickItem* close = waitFor(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(runUntil([&] { return close->isVisible() && close->width() > 0; }));
    click(close);
    EXPECT_FALSE(inbox()->reviewing());

    for (const char* id : {"c1", "c2"}) {
        // Read again on each pass, since the discard before it changed the list. The iterator
        // points into this local copy, which lives until the discard has been called.
        const std::vector<QuorvelKit::AgentProposal> all = inbox()->all();
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.id == QLatin1String(id); });
        ASSERT_NE(found, all.end()) << id;
        inbox()->discard(*found);
    }
    // The chip goes only when both changes are answered. The new entry's proposal was left alone
    // and must be all that is still pending.
    ASSERT_TRUE(runUntil([&] { return chips("e1").isEmpty(); }));
    ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace) == QStringList{QStringLiteral("n1")}; }));
    expectNoWarnings();
}

// "Edit…" opens the entry editor over the review, from the review's own
// state: the main window's editor stays closed and the review stays open
// behind it. Escape closes the editor alone and leaves the proposal waiting.
TEST_F(ProposalsScreenTest, EditFirstOpensTheEditorOverTheReview)
{
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Release notes"), 40, 100, work("p1"));
    startAndLoad();
    openWindow();
    // Opens the review through the same inbox flag that the banner's button sets, without going
    // through the banner.
    inbox()->setReviewing(true);
    QQuickItem* edit = waitFor(QStringLiteral("editButton"));
    ASSERT_NE(edit, nullptr);
    // Enabled is part of the condition because a click on a disabled button would do nothing.
    ASSERT_TRUE(runUntil([&] { return edit->isVisible() && edit->width() > 0 && edit->isEnabled(); }));
    auto* review = reviewModel();
    ASSERT_NE(review, nullptr);

    click(edit);
    EXPECT_TRUE(review->isEditing());
    // The editor starts from the proposal's own times, here minute 40, and this state lives in the
    // review model; the app model's separate editing state stays untouched.
    ASSERT_TRUE(review->editing()->proposed.has_value());
    EXPECT_EQ(review->editing()->proposed->start, minute(40));
    EXPECT_FALSE(model->isEditing());
    auto* editor = view->find<QObject>(QStringLiteral("proposalEditor"));
    ASSERT_NE(editor, nullptr);
    // A popup's opened property turns true only when its opening transition has finished, so the
    // picture and the Escape below meet a fully open editor.
    ASSERT_TRUE(runUntil([&] { return editor->property("opened").toBool(); }));
    EXPECT_EQ(view->find<QObject>(QStringLiteral("sheet"))->property("kind").toString(), QStringLiteral("proposals"));
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-editor")).isEmpty());

    // Clears itself if the editor is destroyed. The wait asks for an editor that still exists but
    // is hidden, and never reads through a dead pointer.
    QPointer<QObject> editorPopup(editor);
    // The key goes to the window, and the editor on top takes it. That leaves the review open, the
    // proposal pending on the server and still listed in the inbox.
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return editorPopup && !editorPopup->property("visible").toBool(); }));
    EXPECT_FALSE(review->isEditing());
    EXPECT_TRUE(inbox()->reviewing());
    EXPECT_EQ(server.proposals().pending(workspace), QStringList{QStringLiteral("n1")});
    ASSERT_EQ(inbox()->all().size(), 1u);

    // The review's own Escape closes it once the editor is gone.
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !inbox()->reviewing(); }));
    expectNoWarnings();
}

// Needs neither server nor model: a small fixture view holds the chip alone. The view is a local
// here, so its warnings are checked by hand at the end.
TEST(ProposalChipScreen, TheEntryRowsChip)
{
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/ProposalChipRow.qml")));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view.show());
    auto* chip = view.find<QQuickItem>(QStringLiteral("chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->property("helpText").toString(), QStringLiteral("An agent proposed changing this entry. Review it."));
    EXPECT_FALSE(view.saveScreen(QStringLiteral("proposal-chip")).isEmpty());
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(chip));
    // The fixture's root counts the chip's clicks, so exactly 1 shows that the press got through
    // and was reported once.
    EXPECT_EQ(view.root()->property("clicks").toInt(), 1);
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace
