// The branch-rules editor opened from the split suggestion banner: a part
// whose work came from a linked repository offers its branch rules; the
// editor opens on that repository, and Save stores the rules in the advisor
// and closes the sheet.
#include "integration/Services/Desktop/DesktopHarness.h"
#include "support/CalendarPieces.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Activity/ActivityRepository.h"
#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Splits/SplitSuggestionView/SplitSuggestionBannerModel.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

using namespace DesktopTesting;
using Quorvel::BranchRulesEditorModel;
using Quorvel::SplitAdvisor;
using QuorvelKit::ActivityRepository;
using QuorvelKit::SplitSuggestion;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

// Puts the real banner, sheet and editor over a desktop harness. The test acts on the view by
// mouse and key, fills in the rules through the editor's model, and reads the outcome from the
// advisor rather than from the screen.
class SplitBannerBranchRulesScreenTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        server.catalog().setProjects(
            workspace,
            QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Acme", QJsonObject{{"color", "#4A90D9"}}),
                       QuorvelStandin::StandinCatalog::project("p2", "Website", QJsonObject{{"color", "#D9534A"}})});
    }

    void TearDown() override
    {
        // The view refers to the desktop and the tracker, so it is destroyed before the harness
        // takes them down.
        view.reset();
        DesktopHarness::TearDown();
    }

    // Looks once and does not wait, so the result may be null or not laid out yet; click deals
    // with both.
    QQuickItem* item(const QString& name) const { return view->find<QQuickItem>(name); }
    void click(QQuickItem* target)
    {
        ASSERT_NE(target, nullptr);
        // An item without a width has no useful centre, so the click waits for layout as well as
        // visibility.
        ASSERT_TRUE(runUntil([&] { return target->isVisible() && target->width() > 0; }));
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(target));
    }

    // The banner in its host over a suggestion whose Acme part came from the
    // linked repository and whose Website part from none.
    void showBanner()
    {
        start(false);
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->catalog().projects().size() == 2; }));
        desktop->splits()->setAccount(QStringLiteral("ann@example.com"));
        // The link is made before the view loads, so the banner finds the repository already tied
        // to p1. The editor later shows this project as the one for the other branches.
        desktop->splits()->linkRepository(monorepo, QStringLiteral("p1"));
        using QuorvelTest::CalendarPieces::part;
        SplitSuggestion::Part acme = part(QStringLiteral("p1"), 60);
        // Only this part names a repository. The p2 part has none, so the branch rules offered by
        // the banner can only be for this one.
        acme.repositories = {monorepo};
        // The suggestion covers the last two hours: 7,200,000,000 microseconds are 7,200 seconds.
        // The parts take 60 and 40 percent of it.
        SplitSuggestion suggestion = QuorvelTest::CalendarPieces::byPercent(
            {acme, part(QStringLiteral("p2"), 40)}, QuorvelAPI::Instant{now.micros - 7'200'000'000}, now);
        view = std::make_unique<LoadedView>(
            QuorvelTest::fixtureUrl(QStringLiteral("views/SplitBannerHost.qml")),
            QuorvelTest::Environment{nullptr, desktop.get()},
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(model->tracker())},
                        {QStringLiteral("suggestion"), QVariant::fromValue(suggestion)}},
            QSize(640, 640));
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
    }

    // The tags in the name are deliberate test data: a text item that took them for markup would
    // show the name differently in the saved picture.
    const ActivityRepository monorepo = ActivityRepository::make(
        QStringLiteral("origin:github.com/acme/<b>mono</b>repo"), QStringLiteral("<b>mono</b>repo"));
    std::unique_ptr<LoadedView> view;
};

} // namespace

TEST_F(SplitBannerBranchRulesScreenTest, SaveStoresTheRulesForTheBannersRepository)
{
    // A fatal assertion inside a helper leaves only that helper. This wrapper ends the test too,
    // so the lines below never run without a view.
    ASSERT_NO_FATAL_FAILURE(showBanner());
    SplitAdvisor* splits = desktop->splits();
    auto* banner = view->find<QObject>(QStringLiteral("splitBanner"))->property("model").value<Quorvel::SplitSuggestionBannerModel*>();
    ASSERT_NE(banner, nullptr);

    ASSERT_NO_FATAL_FAILURE(click(item(QStringLiteral("branchRulesButton"))));
    auto* sheet = view->find<QObject>(QStringLiteral("branchRulesSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runUntil([&] { return sheet->property("opened").toBool(); }));
    QObject* editorView = nullptr;
    ASSERT_TRUE(runUntil([&] { return (editorView = view->find<QObject>(QStringLiteral("BranchRulesEditor"))) != nullptr; }));
    auto* editor = qobject_cast<BranchRulesEditorModel*>(editorView->property("editor").value<QObject*>());
    ASSERT_NE(editor, nullptr);

    // The editor is on the banner's repository, its link's project for the other branches.
    EXPECT_EQ(editor->repositoryName(), monorepo.name);
    EXPECT_EQ(editor->projectId(), std::optional<QString>(QStringLiteral("p1")));
    EXPECT_TRUE(editor->showsUnlink());
    // The link has no rules yet, but the editor starts with one blank draft to fill in.
    ASSERT_EQ(editor->drafts().size(), 1u);
    const QString rule = BranchRulesEditorModel::key(editor->drafts()[0].id);
    editor->setPattern(rule, QStringLiteral("web/*"));
    editor->choose(rule, QStringLiteral("p2"), std::nullopt);
    ASSERT_TRUE(editor->canSave()) << editor->problem().toStdString();
    EXPECT_FALSE(view->saveScreen(QStringLiteral("split-banner-branch-rules")).isEmpty());

    ASSERT_NO_FATAL_FAILURE(click(item(QStringLiteral("saveButton"))));
    // Waits on visible rather than opened, because the sheet should be gone completely before the
    // banner is checked.
    ASSERT_TRUE(runUntil([&] { return !sheet->property("visible").toBool(); }));
    // Closing must also clear the banner's editor model, or the next press would find the old one.
    // A null and an invalid variant both count as cleared.
    EXPECT_TRUE(banner->branchRules().isNull() || !banner->branchRules().isValid());
    const std::optional<SplitAdvisor::LinkChoice> link = splits->currentLink(monorepo);
    ASSERT_TRUE(link && link->projectValue());
    EXPECT_EQ(link->projectValue()->projectId, QStringLiteral("p1"));
    ASSERT_EQ(link->projectValue()->rules.size(), 1u);
    EXPECT_EQ(link->projectValue()->rules[0].pattern, QStringLiteral("web/*"));
    EXPECT_EQ(link->projectValue()->rules[0].projectId, QStringLiteral("p2"));

    // Cancel closes it too, and stores nothing more.
    ASSERT_NO_FATAL_FAILURE(click(item(QStringLiteral("branchRulesButton"))));
    ASSERT_TRUE(runUntil([&] { return sheet->property("opened").toBool(); }));
    ASSERT_NO_FATAL_FAILURE(click(item(QStringLiteral("cancelButton"))));
    ASSERT_TRUE(runUntil([&] { return !sheet->property("visible").toBool(); }));
    // Compares the whole link with the one read after saving, so a change to the project or to the
    // rules would show.
    EXPECT_EQ(splits->currentLink(monorepo), link);
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// The banner's branch-rules sheet has the keys as it opens: Return saves
// the rules and closes it, Escape closes it and stores nothing.
TEST_F(SplitBannerBranchRulesScreenTest, TheSheetTakesReturnAndEscapeAsItOpens)
{
    ASSERT_NO_FATAL_FAILURE(showBanner());
    SplitAdvisor* splits = desktop->splits();
    auto* sheet = view->find<QObject>(QStringLiteral("branchRulesSheet"));
    ASSERT_NE(sheet, nullptr);
    // Waits for the focus as well as the opened sheet, without clicking into the editor, as the
    // keys must work straight away. It uses EXPECT because fatal assertions need a function
    // returning void; callers check the pointer for null instead.
    auto openEditor = [&]() -> BranchRulesEditorModel* {
        click(item(QStringLiteral("branchRulesButton")));
        QQuickItem* editorView = nullptr;
        EXPECT_TRUE(runUntil([&] {
            editorView = item(QStringLiteral("BranchRulesEditor"));
            return sheet->property("opened").toBool() && editorView && editorView->hasActiveFocus();
        })) << "the editor did not get the keys";
        return editorView ? qobject_cast<BranchRulesEditorModel*>(editorView->property("editor").value<QObject*>()) : nullptr;
    };

    BranchRulesEditorModel* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->drafts().size(), 1u);
    const QString rule = BranchRulesEditorModel::key(editor->drafts()[0].id);
    editor->setPattern(rule, QStringLiteral("web/*"));
    editor->choose(rule, QStringLiteral("p2"), std::nullopt);
    ASSERT_TRUE(editor->canSave()) << editor->problem().toStdString();
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !sheet->property("visible").toBool(); })) << "Return did not save";
    const std::optional<SplitAdvisor::LinkChoice> link = splits->currentLink(monorepo);
    ASSERT_TRUE(link && link->projectValue());
    ASSERT_EQ(link->projectValue()->rules.size(), 1u);
    EXPECT_EQ(link->projectValue()->rules[0].pattern, QStringLiteral("web/*"));

    // Each opening is asked for its editor again; the pointer from the first one is not used after
    // its sheet has closed.
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->setPattern(BranchRulesEditorModel::key(editor->drafts()[0].id), QStringLiteral("unsaved/*"));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !sheet->property("visible").toBool(); })) << "Escape left the sheet open";
    EXPECT_EQ(splits->currentLink(monorepo), link);
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
