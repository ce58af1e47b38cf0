// The day review in the main window over the app's own advisor and review,
// reading agent sessions written to a real log folder: yesterday's entry
// whose time the agents spent in a linked repository and in one without a
// project (named with markup) is offered as a split, and its card draws the
// evidence strip of that suggestion. The same sessions with nothing tracked
// show on the calendar as an untracked overlay.
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "qml/MainWindowView.h"
#include "support/QtPrinters.h"

#include "Activity/ActivityRepository.h"
#include "Review/ChangeLineModel.h"
#include "Review/DayReviewViewModel.h"
#include "Review/ReviewRowModel.h"
#include "Services/AppModel/AppSection.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/Review/ReviewScope.h"
#include "Time/Durations.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace DesktopTesting;
using QuorvelKit::ActivityRepository;
using QuorvelTest::LoadedView;

QQuickItem* inside(QQuickItem* root, const QString& name)
{
    if (!root || root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = inside(child, name)) return found;
    return nullptr;
}

// The first shown item whose name begins with `prefix`.
QQuickItem* shownNamed(QQuickItem* root, const QString& prefix)
{
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName().startsWith(prefix)) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = shownNamed(child, prefix)) return found;
    return nullptr;
}

QVariant evaluate(QObject* item, const QString& expression)
{
    QQmlExpression e(qmlContext(item), item, expression);
    return e.evaluate();
}

// The card a review row's slot shows.
Quorvel::ReviewRowModel* cardOf(QQuickItem* slot)
{
    QObject* row = slot ? slot->property("item").value<QObject*>() : nullptr;
    return row ? row->property("rowModel").value<Quorvel::ReviewRowModel*>() : nullptr;
}

const QString hostileRepository = QStringLiteral("<img src=x>api &amp; \"co\"");

class DayReviewFromAgentLogsScreenTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        ASSERT_TRUE(folders.isValid());
        realApplier = true;
        realReview = true;
        agentLogs = folders.path() + QStringLiteral("/logs");
        web = makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("web"));
        api = makeCheckout(folders.path() + QStringLiteral("/src"), hostileRepository, QStringLiteral("api"));
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
        now = at(17, 30);
    }

    void TearDown() override
    {
        view.reset();
        DesktopOffersHarness::TearDown();
    }

    QuorvelKit::DayKey yesterday() const
    {
        const QuorvelKit::UserTime& time = model->tracker()->time();
        return time.addingDays(-1, time.dayKey(now));
    }

    QTemporaryDir folders;
    QString web;
    QString api;
    std::unique_ptr<LoadedView> view;
};

} // namespace

TEST_F(DayReviewFromAgentLogsScreenTest, ASplitCardDrawsTheEvidenceStripOfItsSuggestion)
{
    // Yesterday the agents worked on the web app, paused, then worked in a
    // repository without a project.
    writeSession(*agentLogs, web, at(9, 2, -1), at(9, 30, -1), QStringLiteral("<b>Fix</b> the header"));
    writeSession(*agentLogs, api, at(9, 50, -1), at(10, 18, -1), QStringLiteral("</div><script>x</script>"));
    seedEntry(QStringLiteral("e1"), QStringLiteral("Ship the release"), at(9, 0, -1), at(10, 20, -1), std::nullopt);
    startOffers();
    splitAdvisor->linkRepository(
        ActivityRepository(web, QStringLiteral("web"), QStringLiteral("https://example.com/acme/web.git"), true),
        QStringLiteral("p1"));
    const QuorvelKit::UserTime time = model->tracker()->time();
    QuorvelTest::waitFor(model->tracker()->fetchEntries(time.startOfDay(yesterday()), time.startOfDay(time.dayKey(now))));
    ASSERT_TRUE(runUntil([&] { return entry(QStringLiteral("e1")).has_value(); }));

    desktop->setReviewing(Quorvel::ReviewScope{{yesterday()}});
    view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 720));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    QQuickItem* row = nullptr;
    ASSERT_TRUE(runUntil([&] { return (row = view->find<QQuickItem>(QStringLiteral("row:split|e1"))) != nullptr; }))
        << "no split offer of the entry in the review";

    QQuickItem* strip = inside(row, QStringLiteral("evidence"));
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(runUntil([&] { return strip->isVisible() && strip->width() > 0; }));
    EXPECT_LE(strip->width(), 360);
    EXPECT_EQ(strip->height(), 17) << "the strip without its times";
    QQuickItem* start = inside(strip, QStringLiteral("evidenceStart"));
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isVisible());

    // What it draws: the pieces of both repositories, the hatched pause and
    // a tick per prompt.
    QQuickItem* drawing = inside(strip, QStringLiteral("evidenceDrawing"));
    ASSERT_NE(drawing, nullptr);
    const QVariantMap g = drawing->property("g").toMap();
    ASSERT_TRUE(g.value(QStringLiteral("drawn")).toBool());
    EXPECT_FALSE(g.value(QStringLiteral("open")).toList().isEmpty()) << "no hatched unaccounted time";
    EXPECT_GE(g.value(QStringLiteral("pieces")).toList().size(), 2);
    EXPECT_EQ(g.value(QStringLiteral("prompts")).toList().size(), 16);
    for (const QVariant& tick : g.value(QStringLiteral("prompts")).toList()) {
        const QVariantMap t = tick.toMap();
        EXPECT_GE(t.value(QStringLiteral("x")).toDouble(), 0);
        EXPECT_LE(t.value(QStringLiteral("x")).toDouble() + 1.5, strip->width() + 1e-9);
    }

    // Its spoken summary names the repository as it is.
    const QString spoken = evaluate(strip, QStringLiteral("Accessible.name")).toString();
    EXPECT_TRUE(spoken.startsWith(QStringLiteral("Agent activity from 09:00 to 10:20: Acme "))) << spoken.toStdString();
    EXPECT_TRUE(spoken.contains(QStringLiteral("; ") + hostileRepository + u' ')) << spoken.toStdString();
    EXPECT_TRUE(spoken.contains(QStringLiteral("The work moved to ") + hostileRepository + QStringLiteral(" at 09:50.")))
        << spoken.toStdString();

    // The question for the repository without a project shows its name as text.
    QQuickItem* question = inside(row, QStringLiteral("question0"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->property("text").toString(), QStringLiteral("Choose a project for ") + hostileRepository);

    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-evidence")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// Agent work with nothing tracked shows on the calendar as an untracked
// overlay: its accessibility press action opens the editor for a new entry
// over the stretch, as a click on it does, and nothing is saved yet.
TEST_F(DayReviewFromAgentLogsScreenTest, AnUntrackedStretchOpensTheEditorByItsAccessibilityActionAsByAClick)
{
    writeSession(*agentLogs, web, at(9, 2), at(9, 40), QStringLiteral("Fix the header"));
    startOffers();
    splitAdvisor->linkRepository(
        ActivityRepository(web, QStringLiteral("web"), QStringLiteral("https://example.com/acme/web.git"), true),
        QStringLiteral("p1"));
    view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 720));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    model->setSection(Quorvel::AppSection::calendar);
    const QString day = model->tracker()->time().dayKey(now).description();
    QQuickItem* piece = nullptr;
    ASSERT_TRUE(runUntil([&] {
        piece = shownNamed(view->window()->contentItem(), QStringLiteral("untrackedPiece-") + day + u'|');
        return piece != nullptr;
    }, 20000)) << "no untracked overlay on " << day.toStdString();
    const int entriesBefore = int(model->tracker()->entries().size());

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(piece);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    const Quorvel::EntryEditing byAction = *model->editing();
    ASSERT_TRUE(byAction.newRange.has_value());
    EXPECT_FALSE(byAction.entry.has_value());
    EXPECT_LE(byAction.newRange->start, at(9, 2));
    EXPECT_GE(byAction.newRange->end, at(9, 30));
    ASSERT_TRUE(byAction.details.has_value());
    EXPECT_EQ(byAction.details->projectId, std::optional<QString>(QStringLiteral("p1")));
    EXPECT_EQ(int(model->tracker()->entries().size()), entriesBefore);

    model->setEditing(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QuorvelTest::centre(piece));
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    EXPECT_EQ(model->editing()->newRange, byAction.newRange);
    ASSERT_TRUE(model->editing()->details.has_value());
    EXPECT_EQ(model->editing()->details->projectId, byAction.details->projectId);
    model->setEditing(std::nullopt);
}

// Yesterday's agent work, with nothing tracked, in a repository without a
// project: its review card names the repository (named with markup, shown
// as text) in its change line and in the question for its project; the
// question's picker, opened by a click and answered from the keyboard,
// links it, and the card then offers the entry on that project.
TEST_F(DayReviewFromAgentLogsScreenTest, AnUntrackedStretchInARepositoryWithoutAProjectNamesItAndLinksIt)
{
    writeSession(*agentLogs, api, at(9, 2, -1), at(9, 40, -1), QStringLiteral("Fix the header"));
    startOffers();
    desktop->setReviewing(Quorvel::ReviewScope{{yesterday()}});
    view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 720));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    QQuickItem* row = nullptr;
    ASSERT_TRUE(runUntil([&] {
        return (row = shownNamed(view->window()->contentItem(), QStringLiteral("row:untracked|"))) != nullptr;
    }, 20000)) << "no untracked item in the review";
    Quorvel::ReviewRowModel* card = cardOf(row);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->readiness(), QStringLiteral("unlinked"));
    ASSERT_TRUE(card->item());
    const QString length = QuorvelKit::Durations::short_(card->item()->range().duration());
    EXPECT_EQ(card->changeLine()->sentence(),
              QStringLiteral("Nothing tracked becomes a new entry, ") + hostileRepository + u' ' + length);
    EXPECT_EQ(card->blockerNote(), QString()) << "the question asks for the project";
    QQuickItem* question = inside(row, QStringLiteral("question0"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->property("text").toString(), QStringLiteral("Choose a project for ") + hostileRepository);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-untracked-question")).isEmpty());

    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QuorvelTest::centre(question));
    QObject* popover = question->findChild<QObject*>(QStringLiteral("popover0"));
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(runUntil([&] { return popover->property("opened").toBool(); }));
    EXPECT_EQ(card->linking(), 0);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-untracked-picker")).isEmpty());
    QuorvelTest::typeText(view->window(), QStringLiteral("Acme"));
    QTest::keyClick(view->window(), Qt::Key_Return);

    ASSERT_TRUE(runUntil([&] {
        for (const auto& [identity, project] : splitAdvisor->chosen())
            if (identity.endsWith(QStringLiteral("acme/api")) && project == QStringLiteral("p1")) return true;
        return false;
    })) << "the repository was not linked";
    ASSERT_TRUE(runUntil([&] {
        row = shownNamed(view->window()->contentItem(), QStringLiteral("row:untracked|"));
        card = cardOf(row);
        return card && card->readiness() == QStringLiteral("ready");
    }, 20000)) << "the card still asks for a project: " << (card ? card->readiness().toStdString() : "no card") << " "
               << (card ? card->changeLine()->sentence().toStdString() : "") << " "
               << (card ? card->blockerNote().toStdString() : "");
    EXPECT_TRUE(card->repositoryQuestions().isEmpty());
    EXPECT_EQ(card->changeLine()->sentence(), QStringLiteral("Nothing tracked becomes a new entry, Acme ") + length);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-untracked-linked")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
