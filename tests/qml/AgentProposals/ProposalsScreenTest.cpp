// The agent proposals' screens against the stateful stand-in: the review
// with two days, a blocked card, a change card, a split card and the saved
// list (light and dark), "Nothing waiting", the banner over the Timer
// section with the whole road from "Review…" to Close, and the entry row's
// chip.

#include "qml/ProposalsScreenHarness.h"

#include "support/Paths.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QTextDocumentFragment>

namespace {

using namespace AppModelTesting;
using ProposalsScreenTesting::ProposalsScreenHarness;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;
using QuorvelTest::darkPalette;
using ProposalsScreenTest = ProposalsScreenHarness;


// The items spread over two days through the minute offsets: 24 * 60 shifts a time by one day, so
// e1, c1, n1 and n0 fall on the first day and e2, b1 and s1 on the second. The same review is then
// pictured twice on one model, first light and then dark, so what the first half accepts is still
// accepted in the second.
TEST_F(ProposalsScreenTest, TheReviewWithTwoDaysLightAndDark)
{
    seedEntry(QStringLiteral("e1"), QStringLiteral("Homepage copy"), "p1", 0, 30);
    seedEntry(QStringLiteral("e2"), QStringLiteral("Standup"), "p2", 24 * 60 + 60, 24 * 60 + 75);
    // A change that touches start, stop, description and project at once. The entry ran from
    // minute 0 to 30 and would run from -10 to 35.
    proposeChange(QStringLiteral("c1"), QStringLiteral("e1"),
                  QJsonObject{{QStringLiteral("start"), isoText(minute(-10))},
                              {QStringLiteral("stop"), isoText(minute(35))},
                              {QStringLiteral("description"), QStringLiteral("Homepage copy and review")},
                              {QStringLiteral("work"), work("p2")}},
                  QStringLiteral("The review ran on after the copy was done."));
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Release notes"), 40, 100, work("p1"));
    proposeEntry(QStringLiteral("n0"), QStringLiteral("Changelog"), 110, 125, work("p1"));
    // The first list of sentences makes this the blocked card, and the second only warns. The
    // times fit the text: 50 to 110 minutes into the day covers the whole of “Standup” at 60 to
    // 75.
    proposeEntry(QStringLiteral("b1"), QStringLiteral("Pairing on the importer"), 24 * 60 + 50, 24 * 60 + 110, work("p2"),
                 {QStringLiteral("It overlaps “Standup”.")}, {QStringLiteral("It is longer than an hour.")});
    QJsonArray shares{QJsonObject{{"projectId", "p1"}, {"isBillable", false}, {"percent", 60}, {"description", "API endpoints"}},
                      QJsonObject{{"projectId", "p2"}, {"isBillable", false}, {"percent", 40}, {"description", "Tests"}}};
    // The entry has no description of its own, so the words on this card can only come from its
    // two shares, whose percents add up to 100.
    proposeEntry(QStringLiteral("s1"), QString(), 24 * 60 + 120, 24 * 60 + 240, work("p1", shares));
    startAndLoad();
    openReview(QSize(760, 1180));
    auto* review = reviewModel();
    ASSERT_NE(review, nullptr);
    // Accepting goes through the server, so the test waits until nothing is busy and one item is
    // done before it reads the counts. The saved row can follow later still, hence the second wait
    // for it at the end of the list.
    review->accept(QStringLiteral("n0"));
    ASSERT_TRUE(runUntil([&] { return review->busy().isEmpty() && inbox()->done().size() == 1; }));
    ASSERT_TRUE(runUntil([&] { return review->itemRows().back().id == QStringLiteral("saved:n0#0"); }));
    EXPECT_EQ(review->needText(), QStringLiteral("1 needs a look first"));
    // Five were proposed. n0 is accepted already and b1 needs a look first, which leaves c1, n1
    // and s1 to add in one go.
    EXPECT_EQ(review->addTitle(), QStringLiteral("Add 3"));
    // The picture must not depend on how fast the second day loads, so it waits until the tracker
    // holds that day's entry.
    ASSERT_TRUE(runUntil([&] { return model->tracker()->entry(QStringLiteral("e2")).has_value(); }));
    settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review")).isEmpty());
    expectNoWarnings();

    // The palette belongs to the whole application. It is kept here and put back at the end, or
    // later tests in this process would draw dark too.
    const QPalette original = QGuiApplication::palette();
    QGuiApplication::setPalette(darkPalette());
    // The light view is destroyed before the next one is built, so the dark picture comes from a
    // view that never saw the light palette.
    view.reset();
    openReview(QSize(760, 1180));
    settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-dark")).isEmpty());
    expectNoWarnings();
    // The view goes before the palette does, so no live view has to follow the change back.
    view.reset();
    QGuiApplication::setPalette(original);
}

// A split proposed without part descriptions names its projects, markup
// and all, with their percents in the split's own label.
TEST_F(ProposalsScreenTest, ASplitCardShowsTheSplitsLabel)
{
    const QString hostile = QStringLiteral("<b>Back</b>end & <i>co</i>");
    // Set before startAndLoad, so that the first catalog the model loads already carries the name
    // with markup.
    server.catalog().setProjects(workspace,
                                 QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                            QuorvelStandin::StandinCatalog::project("p2", hostile, {{"color", "#D9534A"}, {"isBillable", true}})});
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    // Neither share has a description, which is the case that makes the card fall back to the
    // projects' names.
    QJsonArray shares{QJsonObject{{"projectId", "p1"}, {"isBillable", false}, {"percent", 70}},
                      QJsonObject{{"projectId", "p2"}, {"isBillable", false}, {"percent", 30}}};
    proposeEntry(QStringLiteral("s1"), QStringLiteral("Importer"), 40, 100, work("p1", shares));
    startAndLoad();
    openWindow();
    QQuickItem* banner = waitFor(QStringLiteral("bannerReview"));
    ASSERT_NE(banner, nullptr);
    // An item can be found before it is laid out. Its centre is only a useful place to click once
    // it has a width.
    ASSERT_TRUE(runUntil([&] { return banner->isVisible() && banner->width() > 0; }));
    click(banner);
    QQuickItem* line = nullptr;
    // The assignment inside the condition keeps the item that the last round found, so the lines
    // below use it without another search.
    ASSERT_TRUE(runUntil([&] { return (line = view->find<QQuickItem>(QStringLiteral("splitLine"))) && line->isVisible(); }));
    EXPECT_EQ(line->objectName(), QStringLiteral("splitLine"));
    QQuickItem* text = nullptr;
    // Only direct children are searched: the label's text has to sit right inside the line.
    for (QQuickItem* child : line->childItems())
        if (child->objectName() == QStringLiteral("splitLabelText")) text = child;
    ASSERT_NE(text, nullptr) << "the split line is not the split's label";
    // The label is rich text, so it is rendered back to plain text before the comparison. If the
    // name went in unescaped, its tags would be taken as markup and come out as "Backend & co";
    // only an escaped name comes back with its tags as written.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(text->property("text").toString()).toPlainText(),
              QStringLiteral("Website 70% \u00B7 ") + hostile + QStringLiteral(" 30%"));
    // Accessible is an attached type, so its name is read by evaluating an expression in the
    // line's own QML context. The spoken label is plain text and needs no rendering; it parts the
    // projects with a comma instead of the dot.
    QQmlExpression spoken(qmlContext(line), line, QStringLiteral("Accessible.name"));
    EXPECT_EQ(spoken.evaluate().toString(), QStringLiteral("Split: Website 70%, ") + hostile + QStringLiteral(" 30%"));
    EXPECT_GT(text->width(), 0);
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-split")).isEmpty());
    expectNoWarnings();
}

// Names come from other people and agents: an agent that names itself with
// right-to-left letters and an unterminated override is isolated inside the
// banner's sentence and cannot turn it; a project named to pass for a file
// and a description with a zero-width space show their controls as U+FFFD
// in the entry's row.
TEST_F(ProposalsScreenTest, HostileNamesShowIsolatedInTheBannerAndVisibleInTheRow)
{
    const QString fffd(QChar(0xFFFD));
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    // U+202E turns the text after it from right to left until U+202C ends it. Drawn as it stands,
    // "gnp.exe" would read "exe.png".
    server.catalog().setProjects(
        workspace, QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Acme \u202Egnp.exe\u202C", {{"color", "#4A90D9"}}),
                              QuorvelStandin::StandinCatalog::project("p2", "Backend", {{"color", "#D9534A"}})});
    seedEntry(QStringLiteral("e1"), QStringLiteral("Acme\u200B"), "p1", 0, 30);
    server.proposals().propose(
        workspace,
        QuorvelStandin::StandinProposals::Proposal{.entryId = std::nullopt,
                                   .fields = QJsonObject{{QStringLiteral("start"), isoText(minute(40))},
                                                         {QStringLiteral("stop"), isoText(minute(100))},
                                                         {QStringLiteral("description"), QStringLiteral("Release notes")}},
                                   .client = QStringLiteral("\u05E2\u05DE\u05D9\u05EA \u202Egnp.exe")},
        QStringLiteral("n1"));
    startAndLoad();
    openWindow();

    QQuickItem* banner = waitFor(QStringLiteral("ProposalBanner"));
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(runUntil([&] { return banner->isVisible() && banner->height() > 0; }));
    const QString bannerText = ProposalsScreenTesting::text(view->find<QQuickItem>(QStringLiteral("bannerText")));
    // U+2068 and U+2069 open and close an isolate around the name. The direction inside is taken
    // from the name itself, while "proposed 1 new entry." keeps the direction of the sentence. The
    // override has become a visible U+FFFD.
    EXPECT_TRUE(bannerText.contains(QStringLiteral("\u2068\u05E2\u05DE\u05D9\u05EA ") + fffd
                                    + QStringLiteral("gnp.exe\u2069 proposed 1 new entry.")))
        << bannerText.toStdString();
    EXPECT_FALSE(bannerText.contains(QChar(0x202E)));

    QQuickItem* row = waitFor(QStringLiteral("EntryRow:e1"));
    ASSERT_NE(row, nullptr);
    auto* description = row->findChild<QQuickItem*>(QStringLiteral("description"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->property("text").toString(), QStringLiteral("Acme") + fffd);
    // One sign stands for each control: the project's name held two, the override and its end, so
    // two signs show, where the description above held one.
    EXPECT_EQ(row->property("projectName").toString(), QStringLiteral("Acme ") + fffd + QStringLiteral("gnp.exe") + fffd);
    // What the row says to assistive technology follows what it shows.
    EXPECT_FALSE(row->property("continueLabel").toString().contains(QChar(0x200B)));
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("hostile-names")).isEmpty());
}

// No proposal is seeded, so the review opens straight into its empty state, where the close button
// reads "Done".
TEST_F(ProposalsScreenTest, NothingWaiting)
{
    startAndLoad();
    openReview();
    QQuickItem* empty = waitFor(QStringLiteral("emptyState"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(ProposalsScreenTesting::text(view->find<QQuickItem>(QStringLiteral("reviewTitle"))), QStringLiteral("Proposed by your agents"));
    EXPECT_EQ(ProposalsScreenTesting::text(view->find<QQuickItem>(QStringLiteral("closeButton"))), QStringLiteral("Done"));
    // The button stays in the item tree while it is hidden, so the test asks whether it is visible
    // and not whether it exists.
    EXPECT_FALSE(view->find<QQuickItem>(QStringLiteral("addAll"))->isVisible());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-empty")).isEmpty());
    expectNoWarnings();
}

// Follows three proposals through the whole screen: n1 is a new entry that can be added, c1 is a
// change to e1, and b1 is a new entry that is held back. Each step checks the screen and then the
// server, since a row marked as saved proves little if the server holds something else.
TEST_F(ProposalsScreenTest, FromTheBannerToAddingTwoUndoingOneAndClosing)
{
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
    ASSERT_TRUE(runUntil([&] { return banner->isVisible() && banner->height() > 0; }));
    const QString bannerText = ProposalsScreenTesting::text(view->find<QQuickItem>(QStringLiteral("bannerText")));
    // The banner counts everything that waits, the blocked b1 included: n1 and b1 are the two new
    // entries and c1 is the change.
    EXPECT_TRUE(bannerText.contains(QStringLiteral("Codex proposed 2 new entries and 1 change.")));
    EXPECT_TRUE(bannerText.contains(QStringLiteral("Nothing is saved until you add it.")));
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-banner")).isEmpty());

    click(view->find<QQuickItem>(QStringLiteral("bannerReview")));
    EXPECT_TRUE(inbox()->reviewing());
    QQuickItem* add = waitFor(QStringLiteral("addAll"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(runUntil([&] { return add->isVisible() && add->width() > 0; }));
    EXPECT_EQ(ProposalsScreenTesting::text(view->find<QQuickItem>(QStringLiteral("needText"))), QStringLiteral("1 needs a look first"));
    // Unlike the banner, the button counts only what can be added now, n1 and c1; b1 is the one
    // that needs a look.
    EXPECT_EQ(ProposalsScreenTesting::text(add), QStringLiteral("Add 2"));
    settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("proposal-review-sheet")).isEmpty());

    click(add);
    auto* review = reviewModel();
    ASSERT_NE(review, nullptr);
    // Both conditions matter: two items may be done while the run that adds them has not ended
    // yet.
    ASSERT_TRUE(runUntil([&] { return !review->addingAll() && inbox()->done().size() == 2; }));
    // Adding all passes over the blocked proposal and leaves it waiting on the server.
    EXPECT_EQ(server.proposals().pending(workspace), QStringList{QStringLiteral("b1")});
    EXPECT_EQ(server.timeEntries().entry(workspace, QStringLiteral("e1"))->value(QStringLiteral("stop")).toString(),
              isoText(minute(45)));
    // The order in which the two were finished is not assumed, so the item is picked by its
    // proposal's id. Its entry id must be read before the undo, which takes the entry away again.
    const QString added = inbox()->done().front().proposal.id == QStringLiteral("n1") ? inbox()->done().front().entryId
                                                                                       : inbox()->done().back().entryId;
    EXPECT_TRUE(server.timeEntries().entry(workspace, added));
    EXPECT_TRUE(inbox()->reviewing());
    ASSERT_TRUE(runUntil([&] { return view->find<QQuickItem>(QStringLiteral("savedItem")) != nullptr; }));

    // Undo has three effects that may arrive one after another: the entry leaves the server, the
    // proposal waits there again, and the inbox lists it again. Each gets a wait of its own.
    review->undo(QStringLiteral("n1"));
    ASSERT_TRUE(runUntil([&] { return !server.timeEntries().entry(workspace, added); }));
    ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace).contains(QStringLiteral("n1")); }));
    ASSERT_TRUE(runUntil([&] {
        const auto all = inbox()->all();
        return std::any_of(all.begin(), all.end(), [](const auto& p) { return p.id == QStringLiteral("n1"); });
    }));

    click(view->find<QQuickItem>(QStringLiteral("closeButton")));
    EXPECT_FALSE(inbox()->reviewing());
    // The inbox stops reviewing at once, but the sheet may still be on its way out, so its
    // disappearance is waited for.
    ASSERT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("sheet"))->property("visible").toBool(); }));
    expectNoWarnings();
}

// Needs no model or server: a fixture view shows the chip alone and counts the clicks it reports.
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
    // Exactly one, so that a single press is neither lost nor reported twice.
    EXPECT_EQ(view.root()->property("clicks").toInt(), 1);
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace
