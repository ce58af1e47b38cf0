// The agent-logs onboarding sheet and the branch-rules editor on the
// stateful stand-in, with the desktop's split advisor holding fixture days
// of agent activity. A new user reads the found step's figures, goes on,
// links one repository and ignores another, saves and sees the review
// step; the editor shows three rules, their preview and a validation
// message; the editor over the onboarding in the main window has the keys.
#include "integration/Services/Desktop/DesktopHarness.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Activity/ActivityDay.h"
#include "Agents/AgentLogsOnboarding/AgentLogsOnboardingModel.h"
#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"
#include "Services/Review/ReviewItem.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

using namespace DesktopTesting;
using Quorvel::AgentLogsOnboardingModel;
using Quorvel::BranchRulesEditorModel;
using QuorvelKit::ActivityDay;
using QuorvelKit::ActivityRepository;
using QuorvelKit::AttentionSegment;
using QuorvelKit::DayKey;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

// Every item under `root` (itself included) with the object name, in tree order.
void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    // Goes through the visual children, where the items a Repeater makes are found too. An item is
    // added before its children, and a null root adds nothing.
    if (!root) return;
    if (root->objectName() == name) found.append(root);
    for (QQuickItem* child : root->childItems()) collect(child, name, found);
}

// For names that several items share, where one lookup by name would hide how many there are. The
// tests check the size before they pick one.
QList<QQuickItem*> allNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    collect(root, name, found);
    return found;
}

// The name "website" gives the folder /src/website, and an identity that is the origin with
// "origin:" in front. The choices and links in the tests go by that identity and not by the
// folder.
ActivityRepository clonedRepository(const QString& name)
{
    return ActivityRepository(QStringLiteral("/src/") + name, name, QStringLiteral("github.com/acme/") + name, true,
                              QStringLiteral("origin:github.com/acme/") + name);
}

class OnboardingScreenTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        // Set before the model starts, so the first catalog has them. The ids p1, p2 and p3 are
        // what the tests choose by.
        server.catalog().setProjects(
            workspace, QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Acme", QJsonObject{{"color", "#4A90D9"}}),
                                  QuorvelStandin::StandinCatalog::project("p2", "Website", QJsonObject{{"color", "#D9534A"}}),
                                  QuorvelStandin::StandinCatalog::project("p3", "Backend", QJsonObject{{"color", "#5CB85C"}})});
    }

    void TearDown() override
    {
        // The view holds plain pointers to the model and the desktop, so it goes before the
        // harness takes those down.
        view.reset();
        DesktopHarness::TearDown();
    }

    // Writes to the server's store alone. The tracker knows nothing of the entry until it fetches
    // the range that holds it.
    void put(const QString& id, Instant start, Instant stop, const QString& project)
    {
        server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), id},
                                                        {QStringLiteral("description"), id},
                                                        {QStringLiteral("tagIds"), QJsonArray()},
                                                        {QStringLiteral("isBillable"), false},
                                                        {QStringLiteral("shares"), QJsonArray()},
                                                        {QStringLiteral("projectId"), project},
                                                        {QStringLiteral("start"), isoText(start)},
                                                        {QStringLiteral("stop"), isoText(stop)}});
    }

    // Counts from the harness's clock in the tracker's own time, so this and the helpers below can
    // be used only once the tracker exists.
    DayKey today() const { return model->tracker()->time().dayKey(now); }
    // day(0) is today, day(-1) yesterday and day(1) tomorrow.
    DayKey day(qint64 n) const { return model->tracker()->time().addingDays(n, today()); }
    // A clock time on a day counted from today: at(-1, 12, 30) is half past twelve yesterday.
    Instant at(qint64 n, qint64 hour, qint64 minute = 0) const
    {
        return model->tracker()->time().dateAtTime(day(n), hour, minute);
    }
    // The length is in seconds: from 9:00, 3600 gives a range that ends at 10:00. A branch named
    // twice is kept once.
    AttentionSegment segment(const ActivityRepository& r, Instant from, qint64 seconds, const QStringList& branches = {})
    {
        AttentionSegment s;
        s.repository = r;
        s.range = {from, *from.addingSeconds(double(seconds))};
        for (const QString& b : branches) s.branches.insert(b);
        return s;
    }

    // Signed in, a week of entries, and three repositories' agent work.
    void seed()
    {
        start(false);
        // The day helpers need the tracker, and the catalog has to be there before entries refer
        // to its projects.
        ASSERT_TRUE(runUntil([&] { return model->tracker() && !model->tracker()->catalog().projects().empty(); }));
        // Four entries of three and a half hours each, from 9:00 to 12:30 on the last four days
        // and all on p1. Together they make the 14 hours that the found step names.
        for (int n = 1; n <= 4; ++n)
            put(QStringLiteral("e%1").arg(n), at(-n, 9), at(-n, 12, 30), QStringLiteral("p1"));
        // Fetched by hand, since put went past the tracker. The range runs from a week ago to the
        // start of tomorrow and so covers all four days.
        QuorvelTest::waitFor(model->tracker()->fetchEntries(model->tracker()->time().startOfDay(day(-7)),
                                                            model->tracker()->time().startOfDay(day(1))));
        splits()->setAccount(QStringLiteral("ann@example.com"));
        splits()->checkContext(model->tracker()->time());
        std::map<DayKey, ActivityDay> kept;
        // Each day's agent work lies inside that day's entry and does not overlap. Backend starts
        // at 10:10 and grows with n: 1800 + 300 * 1 seconds are 35 minutes and end at 10:45, while
        // n = 4 gives 50 minutes and ends at 11:00, just as scratchpad begins. A larger n would
        // run into it.
        for (int n = 1; n <= 4; ++n) {
            ActivityDay a;
            a.day = day(-n);
            a.attention = {segment(website, at(-n, 9), 3600, {"main", "acme/login"}),
                           segment(backend, at(-n, 10, 10), 1800 + 300 * n, {"fix/api"}),
                           segment(scratchpad, at(-n, 11), 600, {"main"})};
            // Reading a.day next to the move is sound because the map builds the key before it
            // takes over the day.
            kept.emplace(a.day, std::move(a));
        }
        splits()->setKeptDays(std::move(kept));
    }

    Quorvel::SplitAdvisor* splits() const { return desktop->splits(); }

    // A disabled button would swallow the click without a sign, and the test would fail only at
    // some later wait. Checking here names the cause at once.
    void click(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item));
    }

    // Null while the item is not built yet, which is what the waits for a step test for.
    QQuickItem* item(const QString& name) const { return view->find<QQuickItem>(name); }

    std::unique_ptr<LoadedView> view;
    // The three differ only in their name. They are built anew for each test, and the tests use
    // their identities as keys.
    const ActivityRepository website = clonedRepository(QStringLiteral("website"));
    const ActivityRepository backend = clonedRepository(QStringLiteral("backend"));
    const ActivityRepository scratchpad = clonedRepository(QStringLiteral("scratchpad"));
};

} // namespace

TEST_F(OnboardingScreenTest, ANewUserReadsTheFindingsLinksOneRepositoryIgnoresAnotherAndReviews)
{
    seed();
    desktop->setOnboarding(true);
    // The host view gets no app model, only the desktop; the tracker it works on comes in as a
    // property.
    view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/OnboardingHost.qml")),
                                        QuorvelTest::Environment{nullptr, desktop.get()},
                                        QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(model->tracker())}},
                                        QSize(600, 600));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    auto* sheet = qobject_cast<AgentLogsOnboardingModel*>(
        view->find<QObject>(QStringLiteral("AgentLogsOnboarding"))->property("onboarding").value<QObject*>());
    ASSERT_NE(sheet, nullptr);
    // The harness's clock, set before the start task ends (it computes the findings then).
    sheet->setClock([this] { return now; });
    ASSERT_TRUE(view->show());
    // The findings are computed when the start task ends, so no figure is read before that.
    ASSERT_TRUE(runUntil([&] { return !sheet->loading(); }));

    // The found step's figures.
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("foundStep")) != nullptr; }));
    // The entries are on Acme while the agents worked in the website and backend repositories.
    EXPECT_TRUE(sheet->showsFigure());
    // Compared with the model's own figure: the test is that the screen shows what the model says,
    // whatever the number is.
    EXPECT_EQ(item(QStringLiteral("figure"))->property("text").toString(), sheet->figure());
    EXPECT_EQ(item(QStringLiteral("headline"))->property("text").toString(),
              QStringLiteral("of tracked time went to other projects than the one on the timer."));
    EXPECT_TRUE(item(QStringLiteral("shareBar"))->isVisible());
    const QString caption = item(QStringLiteral("shareCaption"))->property("text").toString();
    // The percent in front is left open and the total is pinned: four entries of 3:30 are 14
    // hours.
    EXPECT_TRUE(caption.endsWith(QStringLiteral("% of 14h 00m tracked"))) << caption.toStdString();
    EXPECT_GT(sheet->otherProjects(), 0);
    EXPECT_EQ(sheet->stepLabel(), QStringLiteral("Step 1 of 3"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("onboarding-found")).isEmpty());

    // One button serves all steps and only its text changes, from "Next" to "Save 2 Repositories"
    // to "Review Last Week (1)", so this pointer is used to the end of the test.
    auto* primary = item(QStringLiteral("primaryButton"));
    EXPECT_EQ(primary->property("text").toString(), QStringLiteral("Next"));
    click(primary);
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("linkStep")) != nullptr; }));
    EXPECT_EQ(sheet->stepLabel(), QStringLiteral("Step 2 of 3"));
    ASSERT_EQ(sheet->repositories().count(), 3);
    // Website has the most agent time of the three, an hour on each of the four days.
    EXPECT_EQ(sheet->repositories().row(0).name, QStringLiteral("website"));

    // The pickers: website to Website (its guess), backend to Backend, scratchpad ignored.
    sheet->choose(website.identity.value(), QStringLiteral("p2"));
    // The word "ignore" takes the place of a project id and marks the repository as ignored.
    sheet->choose(backend.identity.value(), QStringLiteral("ignore"));
    // An empty choice leaves the repository with no project, and it is not ignored either.
    sheet->choose(scratchpad.identity.value(), QString());
    // The two are website, which is linked, and backend, which is ignored. Scratchpad has an empty
    // choice and is not counted.
    ASSERT_TRUE(runUntil([&] { return primary->property("text").toString() == QStringLiteral("Save 2 Repositories"); }));
    QTest::qWait(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("onboarding-link")).isEmpty());

    // One stretch of agent work without an entry waits in the review.
    review->found = {Quorvel::ReviewItem::untracked(
        Quorvel::UntrackedBlock{day(-1), {{at(-1, 14), at(-1, 15)}, {QStringLiteral("p2")}, 0}, 840})};
    // Saves the choices and goes on to the review step.
    click(primary);
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("reviewStep")) != nullptr; }));
    EXPECT_EQ(sheet->reviewHeading(), QStringLiteral("1 suggestion from the last 7 days"));
    EXPECT_EQ(primary->property("text").toString(), QStringLiteral("Review Last Week (1)"));
    // Up to the save the choices were only the sheet's. That the advisor now has the link to p2
    // and one ignored repository shows that the click wrote them.
    EXPECT_EQ(splits()->chosen().at(website.identity.value()), QStringLiteral("p2"));
    EXPECT_EQ(splits()->ignoredHashes().size(), 1u);
    EXPECT_EQ(item(QStringLiteral("reviewHeading"))->property("text").toString(), sheet->reviewHeading());
    EXPECT_EQ(sheet->stepLabel(), QStringLiteral("Step 3 of 3"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("onboarding-review")).isEmpty());

    // On the last step the second button leaves the onboarding without opening the review.
    click(item(QStringLiteral("secondaryButton")));
    EXPECT_FALSE(desktop->onboarding());
}

// Runs the editor alone in a host view. The stored rules have to become its drafts, the seeded
// branches its preview, and a pattern that is there already has to block saving.
TEST_F(OnboardingScreenTest, TheBranchRulesEditorWithThreeRulesAPreviewAndAMessage)
{
    seed();
    // Stored before the view is loaded, since the editor takes its drafts from the advisor. The
    // project p2 is for branches that no rule matches.
    splits()->setBranchRules(website, QStringLiteral("p2"),
                             {QuorvelKit::BranchRule{QStringLiteral("acme/*"), QStringLiteral("p1"), std::nullopt},
                              QuorvelKit::BranchRule{QStringLiteral("fix/*"), QStringLiteral("p3"), std::nullopt},
                              QuorvelKit::BranchRule{QStringLiteral("release-*"), QStringLiteral("p1"), std::nullopt}});
    // The editor gets the repository as a plain map with these four fields, not as the C++ type.
    const QVariantMap repository{{QStringLiteral("key"), website.key},
                                 {QStringLiteral("name"), website.name},
                                 {QStringLiteral("identity"), website.identity.value()},
                                 {QStringLiteral("origin"), website.origin.value()}};
    view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/BranchRulesEditorHost.qml")),
                                        QuorvelTest::Environment{nullptr, desktop.get()},
                                        QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(model->tracker())},
                                                    {QStringLiteral("repository"), repository}},
                                        QSize(560, 600));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    auto* editor = qobject_cast<BranchRulesEditorModel*>(
        view->find<QObject>(QStringLiteral("BranchRulesEditor"))->property("editor").value<QObject*>());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(view->show());
    ASSERT_EQ(editor->drafts().size(), 3u);
    EXPECT_TRUE(editor->showsUnlink());
    // Website was seeded with main and acme/login on each of four days, and each branch is listed
    // once. The branch fix/api belongs to backend and does not appear.
    ASSERT_EQ(editor->previewRows().count(), 2);
    EXPECT_EQ(editor->previewRows().row(0).id, QStringLiteral("acme/login")); // as long as main: by name
    EXPECT_TRUE(editor->previewRows().row(0).rule);                          // by acme/*
    EXPECT_FALSE(editor->previewRows().row(1).rule);                         // main: the other branches

    // "Add Rule" puts the focus in the new row's field; typing a second acme/* gives the message.
    click(item(QStringLiteral("addRuleButton")));
    ASSERT_EQ(editor->drafts().size(), 4u);
    QuorvelTest::typeText(view->window(), QStringLiteral(" ACME/*"));
    ASSERT_TRUE(runUntil([&] { return editor->drafts()[3].pattern == QStringLiteral(" ACME/*"); }));
    // With a project chosen for the new row, the repeated pattern is what is left to complain
    // about.
    editor->choose(BranchRulesEditorModel::key(editor->drafts()[3].id), QStringLiteral("p3"), std::nullopt);
    EXPECT_EQ(editor->problem(), QStringLiteral("Each pattern can have one rule."));
    EXPECT_FALSE(item(QStringLiteral("saveButton"))->isEnabled());
    QTest::qWait(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("branch-rules-editor")).isEmpty());
}

// The sheet as the main window shows it, with one folder whose origin
// changed within the two weeks: two rows, each with its own origin and its
// own branch-rules editor; the picker's divider between "Ignore
// Repository" and the projects (named with markup); the editor's "Add
// Rule" with its plus symbol; and the sheet as tall as its content.
TEST_F(OnboardingScreenTest, OneFolderUnderTwoIdentitiesInTheMainWindowsSheet)
{
    const QString hostileProject = QStringLiteral("<b>Back</b>end & <i>co</i>");
    // Replaces the three projects from SetUp, which is why the wait below asks for exactly two.
    server.catalog().setProjects(
        workspace, QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Acme", QJsonObject{{"color", "#4A90D9"}}),
                              QuorvelStandin::StandinCatalog::project("p3", hostileProject, QJsonObject{{"color", "#5CB85C"}})});
    start(false);
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->catalog().projects().size() == 2; }));
    // The folder's name holds a tag and an entity. The rows carry the name in their object name
    // too, so they are looked up by the very same text.
    const QString name = QStringLiteral("<img src=x>shop &amp;");
    // This one and the next share folder and name and differ only in origin and identity. Were the
    // rows keyed by folder, the two would fall into one.
    const ActivityRepository before(QStringLiteral("/src/shop"), name, QStringLiteral("github.com/acme/shop-old"), true,
                                    QStringLiteral("origin:github.com/acme/shop-old"));
    const ActivityRepository after(QStringLiteral("/src/shop"), name, QStringLiteral("github.com/acme/shop"), true,
                                   QStringLiteral("origin:github.com/acme/shop"));
    splits()->checkContext(model->tracker()->time());
    std::map<DayKey, ActivityDay> kept;
    ActivityDay older;
    // Nine days back is more than a week and still within the two weeks, so the old origin has to
    // be found as well.
    older.day = day(-9);
    older.attention = {segment(before, at(-9, 9), 3600, {"main"})};
    kept.emplace(older.day, older);
    ActivityDay newer;
    newer.day = day(-2);
    newer.attention = {segment(after, at(-2, 9), 1800, {"main", "fix/cart"})};
    kept.emplace(newer.day, newer);
    splits()->setKeptDays(std::move(kept));

    desktop->setOnboarding(true);
    view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 820));
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    QObject* onboarding = nullptr;
    // The main window builds the onboarding inside its sheet, possibly after the window itself, so
    // it is waited for. The clock must be set before the window is shown, as the findings are
    // computed with it.
    ASSERT_TRUE(runUntil([&] { return (onboarding = view->find<QObject>(QStringLiteral("AgentLogsOnboarding"))) != nullptr; }));
    auto* sheet = qobject_cast<AgentLogsOnboardingModel*>(onboarding->property("onboarding").value<QObject*>());
    ASSERT_NE(sheet, nullptr);
    sheet->setClock([this] { return now; });
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return !sheet->loading() && item(QStringLiteral("foundStep")) != nullptr; }));

    // The sheet is as tall as its content.
    auto* frame = view->find<QObject>(QStringLiteral("sheet"));
    ASSERT_NE(frame, nullptr);
    auto* content = qobject_cast<QQuickItem*>(onboarding);
    // Both heights are read anew in each round, because they may still be settling. Half a pixel
    // allows for fractions in the layout.
    ASSERT_TRUE(runUntil([&] { return std::abs(frame->property("height").toDouble() - content->implicitHeight()) < 0.5; }))
        << frame->property("height").toDouble() << " for content of " << content->implicitHeight();
    // The content is well below the 820 of the window, so the height just compared was not one cut
    // down to fit.
    EXPECT_LT(content->implicitHeight(), 600);
    EXPECT_DOUBLE_EQ(frame->property("width").toDouble(), 600);

    click(item(QStringLiteral("primaryButton")));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("linkStep")) != nullptr; }));
    ASSERT_EQ(sheet->repositories().count(), 2) << "one row per identity";
    // The model may have its two rows before the items for them exist, so the items are waited for
    // separately.
    ASSERT_TRUE(runUntil([&] { return allNamed(view->window()->contentItem(), QStringLiteral("repositoryRow_") + name).size() == 2; }));
    // The old origin has an hour of work and the new one half an hour.
    EXPECT_EQ(sheet->repositories().row(0).origin, QStringLiteral("github.com/acme/shop-old"));
    EXPECT_EQ(sheet->repositories().row(1).origin, QStringLiteral("github.com/acme/shop"));
    // The link step has other content than the found step, so the sheet has to fit itself again.
    ASSERT_TRUE(runUntil([&] { return std::abs(frame->property("height").toDouble() - content->implicitHeight()) < 0.5; }));
    QTest::qWait(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("onboarding-two-identities")).isEmpty());

    // The picker: No Project, Ignore Repository, a divider, then the projects as text.
    const QList<QQuickItem*> rows = allNamed(view->window()->contentItem(), QStringLiteral("repositoryRow_") + name);
    QList<QQuickItem*> pickers = allNamed(rows.at(0), QStringLiteral("projectPicker"));
    ASSERT_EQ(pickers.size(), 1);
    click(pickers.first());
    QList<QQuickItem*> dividers;
    // An open picker is drawn in the window's overlay and not inside its row, so the search starts
    // at the window's root item.
    ASSERT_TRUE(runUntil([&] {
        dividers = allNamed(view->window()->contentItem(), QStringLiteral("pickerDivider"));
        return dividers.size() == 1 && dividers.first()->isVisible();
    }));
    // A disabled divider cannot be picked with the mouse; the keys are tried further down.
    EXPECT_FALSE(dividers.first()->isEnabled());
    const QList<QQuickItem*> choices = allNamed(view->window()->contentItem(), QStringLiteral("pickerItem"));
    // No Project, Ignore Repository and the two projects. The divider has another object name and
    // is not among them, though it does take a place in the picker's own index.
    ASSERT_EQ(choices.size(), 4);
    EXPECT_EQ(choices.at(1)->property("text").toString(), QStringLiteral("Ignore Repository"));
    EXPECT_LT(choices.at(1)->y(), dividers.first()->y());
    EXPECT_LT(dividers.first()->y(), choices.at(2)->y());
    EXPECT_EQ(choices.at(3)->property("text").toString(), hostileProject);
    QQuickItem* label = choices.at(3)->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    // The type of text is checked as well as the text: a label that guessed its format could still
    // draw the name's tags as markup.
    EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));
    QTest::qWait(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("onboarding-picker")).isEmpty());
    QTest::keyClick(view->window(), Qt::Key_Escape);
    // A closed picker may either destroy its items or only hide them, and both count as closed.
    ASSERT_TRUE(runUntil([&] { return allNamed(view->window()->contentItem(), QStringLiteral("pickerDivider")).isEmpty()
                                      || !allNamed(view->window()->contentItem(), QStringLiteral("pickerDivider")).first()->isVisible(); }));

    // The arrow keys go down to "Ignore Repository", then onto the divider:
    // the choice stays, and the picker still follows the choice made elsewhere.
    QQuickItem* picker = pickers.first();
    // Index 0 is No Project: nothing has been chosen for this repository so far.
    ASSERT_EQ(picker->property("currentIndex").toInt(), 0);
    // Focus is given directly, because a click would open the list and the keys would then move
    // inside it.
    picker->forceActiveFocus();
    ASSERT_TRUE(runUntil([&] { return picker->hasActiveFocus(); }));
    QTest::keyClick(view->window(), Qt::Key_Down);
    ASSERT_EQ(sheet->choices().at(before.identity.value()), QStringLiteral("ignore"));
    QTest::keyClick(view->window(), Qt::Key_Down);
    EXPECT_EQ(sheet->choices().at(before.identity.value()), QStringLiteral("ignore"));
    // The second press aimed at the divider, index 2. The picker has to come back to index 1,
    // which matches the choice that stayed.
    ASSERT_TRUE(runUntil([&] { return picker->property("currentIndex").toInt() == 1; }));
    // Made in the model and not in the picker. The indices run No Project 0, Ignore Repository 1,
    // divider 2, Acme 3, so p1 has to bring the picker to 3.
    sheet->choose(before.identity.value(), QStringLiteral("p1"));
    EXPECT_TRUE(runUntil([&] { return picker->property("currentIndex").toInt() == 3; }))
        << "the picker no longer follows the choice";
    // Takes the choice back, so the repository has no project when the branch rules are opened.
    sheet->choose(before.identity.value(), QString());

    // The second row's branch rules are its own identity's.
    QList<QQuickItem*> buttons = allNamed(rows.at(1), QStringLiteral("branchRulesButton"));
    ASSERT_EQ(buttons.size(), 1);
    click(buttons.first());
    ASSERT_TRUE(runUntil([&] { return sheet->branchRulesValue().isValid(); }));
    // Both rows stand for the same folder, so only the identity tells whether the editor was
    // opened for the right one.
    EXPECT_EQ(sheet->branchRulesValue().toMap().value(QStringLiteral("identity")).toString(), after.identity.value());
    QQuickItem* add = nullptr;
    ASSERT_TRUE(runUntil([&] { return (add = item(QStringLiteral("addRuleButton"))) && add->isVisible(); }));
    EXPECT_EQ(add->property("text").toString(), QStringLiteral("Add Rule"));
    const QList<QQuickItem*> plus = allNamed(add, QStringLiteral("addRuleSymbol"));
    ASSERT_EQ(plus.size(), 1);
    EXPECT_TRUE(plus.first()->isVisible());
    EXPECT_EQ(plus.first()->property("name").toString(), QStringLiteral("plus"));
    QTest::qWait(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("onboarding-branch-rules")).isEmpty());
}

// The branch-rules editor over the onboarding in the main window's sheet has
// the keys: Return saves its rules and closes it, Escape closes it, and
// neither reaches the link step underneath, which links nothing and stays;
// once it is closed the link step's Return is the step's again.
TEST_F(OnboardingScreenTest, TheBranchRulesEditorOverTheOnboardingTakesReturnAndEscape)
{
    seed();
    desktop->setOnboarding(true);
    view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 820));
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    QObject* onboarding = nullptr;
    ASSERT_TRUE(runUntil([&] { return (onboarding = view->find<QObject>(QStringLiteral("AgentLogsOnboarding"))) != nullptr; }));
    auto* sheet = qobject_cast<AgentLogsOnboardingModel*>(onboarding->property("onboarding").value<QObject*>());
    ASSERT_NE(sheet, nullptr);
    sheet->setClock([this] { return now; });
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return !sheet->loading() && item(QStringLiteral("foundStep")) != nullptr; }));
    click(item(QStringLiteral("primaryButton")));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("linkStep")) != nullptr; }));
    // Chosen in the sheet but not saved yet. It gives the link step something to link, so a Return
    // that got through to it would be noticed.
    sheet->choose(website.identity.value(), QStringLiteral("p2"));
    // The sheet for the rules is there while closed too, so its "opened" and "visible" properties
    // can be followed over both openings.
    auto* rulesSheet = view->find<QObject>(QStringLiteral("branchRulesSheet"));
    ASSERT_NE(rulesSheet, nullptr);

    // Opens the editor from the website row and waits until it has the keys.
    auto openEditor = [&]() -> BranchRulesEditorModel* {
        const QList<QQuickItem*> rows = allNamed(view->window()->contentItem(), QStringLiteral("repositoryRow_website"));
        // A lambda that returns a value cannot use ASSERT, which returns nothing. Each check is
        // therefore an EXPECT followed by a null return, and the caller asserts on the pointer.
        EXPECT_EQ(rows.size(), 1);
        if (rows.size() != 1) return nullptr;
        const QList<QQuickItem*> buttons = allNamed(rows.first(), QStringLiteral("branchRulesButton"));
        EXPECT_EQ(buttons.size(), 1);
        if (buttons.size() != 1) return nullptr;
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(buttons.first()));
        QQuickItem* editorView = nullptr;
        // Open is not enough: a key sent before the editor has the focus would go to the link step
        // underneath and spoil what the test is about.
        EXPECT_TRUE(runUntil([&] {
            editorView = item(QStringLiteral("BranchRulesEditor"));
            return rulesSheet->property("opened").toBool() && editorView && editorView->hasActiveFocus();
        })) << "the editor did not get the keys";
        return editorView ? qobject_cast<BranchRulesEditorModel*>(editorView->property("editor").value<QObject*>()) : nullptr;
    };

    BranchRulesEditorModel* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // "other" is the fixed key of the row for the branches that no rule matches.
    editor->choose(QStringLiteral("other"), QStringLiteral("p2"), std::nullopt);
    if (editor->drafts().empty()) editor->addRule();
    // Rules are addressed by a key made from the draft's id and not by their position.
    const QString rule = BranchRulesEditorModel::key(editor->drafts()[0].id);
    editor->setPattern(rule, QStringLiteral("acme/*"));
    editor->choose(rule, QStringLiteral("p1"), std::nullopt);
    // Asked before the key is pressed, so that rules which cannot be saved are reported with the
    // editor's own message and not as a Return that failed.
    ASSERT_TRUE(editor->canSave()) << editor->problem().toStdString();
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !rulesSheet->property("visible").toBool(); })) << "Return did not save the rules";
    // Read back from the advisor, which has the rules only if Return saved them. The value is kept
    // to be compared again after Escape.
    const std::optional<Quorvel::SplitAdvisor::LinkChoice> link = splits()->currentLink(website);
    ASSERT_TRUE(link && link->projectValue());
    ASSERT_EQ(link->projectValue()->rules.size(), 1u);
    EXPECT_EQ(link->projectValue()->rules[0].pattern, QStringLiteral("acme/*"));
    // Had the same key press reached the sheet below, it would have saved the links and moved on
    // to "review".
    EXPECT_EQ(sheet->stepName(), QStringLiteral("link")) << "Return pressed the link step's button too";
    EXPECT_TRUE(desktop->onboarding());

    // The editor is looked up again; the pointer from the first opening is not relied on.
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !rulesSheet->property("visible").toBool(); })) << "Escape left the editor open";
    EXPECT_EQ(sheet->stepName(), QStringLiteral("link"));
    EXPECT_TRUE(desktop->onboarding());
    // The whole link is compared, project and rules, so Escape must have written nothing.
    EXPECT_EQ(splits()->currentLink(website), link);
    // A closed editor may leave the value either invalid or valid but null, and both pass.
    EXPECT_FALSE(sheet->branchRulesValue().isValid() && !sheet->branchRulesValue().isNull());

    // The keys are the onboarding's again: Return links and moves on.
    ASSERT_TRUE(runUntil([&] { return qobject_cast<QQuickItem*>(onboarding)->hasActiveFocus(); }));
    // Sent only once the onboarding has the focus back, since a key pressed earlier would not
    // reach it.
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return sheet->stepName() == QStringLiteral("review"); }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
