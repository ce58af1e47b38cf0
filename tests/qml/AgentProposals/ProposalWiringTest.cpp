// How the proposals reach the main window: who the banner names as the
// workspace and the answers change, the entry row's chip in the entry list,
// and "Edit…", which opens the entry editor over the review.

#include "qml/ProposalsScreenHarness.h"

#include "AgentProposals/ProposalBannerModel.h"

#include <QPointer>

#include <functional>

namespace {

using namespace AppModelTesting;
using ProposalsScreenTesting::ProposalsScreenHarness;
using QuorvelStandin::StandinProposals;
using ProposalWiringTest = ProposalsScreenHarness;

// The banner names who proposed in the open workspace, and only there:
// nothing before a workspace is open, nothing for another workspace's
// proposals, the agents of this one once it is open, nothing once they are
// answered.
TEST_F(ProposalWiringTest, TheBannerNamesWhoProposedInTheOpenWorkspace)
{
    const QString other = QStringLiteral("w2");
    auto proposeIn = [&](const QString& workspaceId, const char* id, std::optional<QString> client) {
        server.proposals().propose(workspaceId,
                                   StandinProposals::Proposal{.entryId = std::nullopt,
                                                              .fields = QJsonObject{{QStringLiteral("start"), isoText(minute(10))},
                                                                                    {QStringLiteral("stop"), isoText(minute(20))}},
                                                              .client = std::move(client)},
                                   QString::fromLatin1(id));
    };
    proposeIn(other, "o1", ProposalsScreenTesting::codex);
    proposeIn(other, "o2", QStringLiteral("Claude Code"));
    proposeIn(other, "o3", std::nullopt);

    model = makeModel();
    openDesktop();
    Quorvel::ProposalBannerModel banner;
    banner.setModel(model.get());
    banner.setDesktop(desktop.get());
    EXPECT_FALSE(banner.shown()) << "no workspace open";

    startOnline();
    inbox()->refresh(now);
    ASSERT_TRUE(runUntil([&] { return inbox()->hasLoaded() && !inbox()->loading(); }));
    EXPECT_FALSE(banner.shown()) << "the proposals wait in another workspace";
    EXPECT_EQ(banner.headline(), QString());

    QuorvelTest::waitFor(model->switchWorkspace(other));
    ASSERT_TRUE(runUntil([&] {
        return model->tracker() && model->tracker()->workspace().id == other
            && model->tracker()->state().is<QuorvelKit::Tracker::LoadState::Loaded>();
    }));
    inbox()->refresh(now);
    ASSERT_TRUE(runUntil([&] { return banner.shown(); }));
    EXPECT_EQ(banner.headline(), QStringLiteral("Your agents proposed 3 new entries."));

    // Answering them one by one, in the order proposed.
    auto discardFirst = [&] {
        const QuorvelKit::AgentProposal first = inbox()->all().front();
        inbox()->discard(first);
    };
    // Codex's is answered: two are left, one of them names no one.
    discardFirst();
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
TEST_F(ProposalWiringTest, AnEntryRowCarriesTheChipOfAWaitingChange)
{
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    seedEntry(QStringLiteral("e1"), QStringLiteral("Homepage copy"), "p1", 0, 30);
    seedEntry(QStringLiteral("e2"), QStringLiteral("Standup"), "p2", 35, 50);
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
        QList<QQuickItem*> shown;
        QQuickItem* row = view->find<QQuickItem>(QStringLiteral("EntryRow:") + QLatin1String(entryId));
        if (!row) return shown;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == QStringLiteral("ProposalChip") && item->isVisible()) shown << item;
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(row);
        return shown;
    };
    ASSERT_TRUE(runUntil([&] { return chips("e1").size() == 1; }, 10000));
    ASSERT_NE(view->find<QQuickItem>(QStringLiteral("EntryRow:e2")), nullptr);
    EXPECT_TRUE(chips("e2").isEmpty());
    QQuickItem* chip = chips("e1").front();
    EXPECT_EQ(ProposalsScreenTesting::text(chip->findChild<QQuickItem*>(QStringLiteral("chipText"))), QStringLiteral("Change proposed"));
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
        const std::vector<QuorvelKit::AgentProposal> all = inbox()->all();
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.id == QLatin1String(id); });
        ASSERT_NE(found, all.end()) << id;
        inbox()->discard(*found);
    }
    ASSERT_TRUE(runUntil([&] { return chips("e1").isEmpty(); }));
    ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace) == QStringList{QStringLiteral("n1")}; }));
    expectNoWarnings();
}

// "Edit…" opens the entry editor over the review, from the review's own
// state: the main window's editor stays closed and the review stays open
// behind it. Escape closes the editor alone and leaves the proposal waiting.
TEST_F(ProposalWiringTest, EditFirstOpensTheEditorOverTheReview)
{
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Release notes"), 40, 100, work("p1"));
    startAndLoad();
    openWindow();
    inbox()->setReviewing(true);
    QQuickItem* edit = waitFor(QStringLiteral("editButton"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(runUntil([&] { return edit->isVisible() && edit->width() > 0 && edit->isEnabled(); }));
    auto* review = reviewModel();
    ASSERT_NE(review, nullptr);

    click(edit);
    EXPECT_TRUE(review->isEditing());
    ASSERT_TRUE(review->editing()->proposed.has_value());
    EXPECT_EQ(review->editing()->proposed->start, minute(40));
    EXPECT_FALSE(model->isEditing());
    auto* editor = view->find<QObject>(QStringLiteral("proposalEditor"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(runUntil([&] { return editor->property("opened").toBool(); }));
    EXPECT_EQ(view->find<QObject>(QStringLiteral("sheet"))->property("kind").toString(), QStringLiteral("proposals"));
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-editor")).isEmpty());

    QPointer<QObject> editorPopup(editor);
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

} // namespace
