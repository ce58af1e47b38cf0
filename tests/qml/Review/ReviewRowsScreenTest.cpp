// The day review's rows drawn offscreen from fixture offers: a ready split
// with its evidence, a weak split asking for two repositories' projects, a
// drift, agent work without a project, a busy row and a selected one.
#include "Records/WorkspaceSummary.h"
#include "Kit/Brand.h"
#include "Review/ReviewRowModel.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "support/AdvisorFixture.h"
#include "support/CalendarPieces.h"
#include "support/DarkPalette.h"
#include "support/LoadedView.h"
#include "support/Paths.h"
#include "support/TrackerProbe.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocumentFragment>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using Quorvel::DriftOffer;
using Quorvel::ReviewItem;
using Quorvel::ReviewRowModel;
using Quorvel::SplitOffer;
using Quorvel::UntrackedBlock;
using QuorvelAPI::Instant;
using QuorvelKit::ActivityRepository;
using QuorvelKit::SplitSuggestion;
using QuorvelTest::LoadedView;
using QuorvelTest::march;
using Target = SplitSuggestion::Target;

namespace {

// A part of `s` with half an hour of attention and `prompts` prompts at `at`.
SplitSuggestion::Part promptedPart(Target target, qint64 percent, qint64 prompts, SplitSuggestion& s, Instant at)
{
    SplitSuggestion::Part p;
    p.target = target;
    p.percent = percent;
    p.attention = 1800;
    for (qint64 i = 0; i < prompts; ++i) s.prompts.push_back({target, at});
    return p;
}

// Pieces of attention laid over the range, one per (target, from, to).
void addPieces(SplitSuggestion& s, const std::vector<std::tuple<Target, Instant, Instant>>& pieces)
{
    for (const auto& [target, from, to] : pieces) {
        SplitSuggestion::Piece piece;
        piece.target = target;
        piece.range = {from, to};
        s.pieces.push_back(piece);
    }
}

ActivityRepository repository(const QString& name)
{
    return ActivityRepository::make(QStringLiteral("origin:codehost/acme/") + name, name);
}

struct Rows {
    QuorvelTest::AdvisorFixture fixture;
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    std::vector<ReviewItem> items;

    Rows()
    {
        using QuorvelTest::CalendarPieces::entry;
        using QuorvelTest::CalendarPieces::project;
        using QuorvelTest::CalendarPieces::share;

        fixture.make();
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, nullptr, nullptr,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            QuorvelTest::utcTime());
        tracker->catalog().setProjects({project("acme", "Acme", "#4A90D9"), project("web", "Website", "#3FA34D"),
                                        project("internal", "Internal", "#E8833A")});

        // A ready split cut at 10:10, with its evidence.
        SplitSuggestion ready;
        ready.range = {march(5, 9), march(5, 11)};
        ready.coverage = 0.85;
        ready.parts = {promptedPart(Target::project("acme"), 60, 3, ready, march(5, 9)),
                       promptedPart(Target::project("web"), 40, 2, ready, march(5, 10, 20))};
        ready.stretches = std::vector<SplitSuggestion::Stretch>{{Target::project("acme"), {march(5, 9), march(5, 10, 10)}},
                                                                {Target::project("web"), {march(5, 10, 10), march(5, 11)}}};
        addPieces(ready, {{Target::project("acme"), march(5, 9), march(5, 9, 40)},
                          {Target::project("acme"), march(5, 9, 45), march(5, 10, 10)},
                          {Target::project("web"), march(5, 10, 10), march(5, 10, 55)}});
        items.push_back(ReviewItem::split(
            SplitOffer{entry("e1", "Checkout redesign review", QStringLiteral("acme"), march(5, 9), march(5, 11)), ready}));

        // A weak split with two repositories that have no project.
        SplitSuggestion weak;
        weak.range = {march(5, 11, 15), march(5, 12, 30)};
        weak.coverage = 0.35;
        weak.parts = {promptedPart(Target::project("web"), 50, 1, weak, march(5, 11, 20)),
                      promptedPart(Target::repository(repository("scratch-tools")), 30, 1, weak, march(5, 11, 50)),
                      promptedPart(Target::repository(repository("notes")), 20, 1, weak, march(5, 12, 10))};
        addPieces(weak, {{Target::project("web"), march(5, 11, 15), march(5, 11, 35)},
                         {Target::repository(repository("scratch-tools")), march(5, 11, 45), march(5, 12)},
                         {Target::repository(repository("notes")), march(5, 12, 5), march(5, 12, 15)}});
        items.push_back(ReviewItem::split(
            SplitOffer{entry("e2", "", QStringLiteral("web"), march(5, 11, 15), march(5, 12, 30)), weak}));

        // A drift: Internal joined a split entry at 14:05.
        QuorvelAPI::TimeEntryResponse split
            = entry("e3", "Sprint planning", QStringLiteral("acme"), march(5, 13, 30), march(5, 15));
        split.shares = {share("acme", 50), share("web", 50)};
        items.push_back(ReviewItem::drift(DriftOffer{
            split, QuorvelKit::SplitDrift::Drift::joined(QStringLiteral("internal"), march(5, 14, 5)),
            QStringLiteral("acme//50,web//50")}));

        // Agent work with no entry and no project.
        UntrackedBlock bare;
        bare.day = QuorvelTest::marchDay(5);
        bare.stretch.range = {march(5, 15, 20), march(5, 16, 5)};
        bare.stretch.unlinked = 2700;
        bare.minute = 15 * 60 + 20;
        items.push_back(ReviewItem::untracked(bare));

        // Agent work on Acme, being saved.
        UntrackedBlock acme;
        acme.day = QuorvelTest::marchDay(5);
        acme.stretch.range = {march(5, 16, 30), march(5, 17, 15)};
        acme.stretch.projects = {QStringLiteral("acme")};
        acme.stretch.unlinked = 900;
        acme.minute = 16 * 60 + 30;
        items.push_back(ReviewItem::untracked(acme));
    }

    QVariantList values() const
    {
        QVariantList list;
        for (const ReviewItem& item : items) list.append(QVariant::fromValue(item));
        return list;
    }
};

ReviewRowModel* rowModel(const LoadedView& view, int index)
{
    QQuickItem* row = view.find<QQuickItem>(QStringLiteral("row") + QString::number(index));
    return row ? row->property("rowModel").value<ReviewRowModel*>() : nullptr;
}

void render(const QString& screen)
{
    Rows rows;
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/ReviewRows.qml")),
                    {{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(rows.tracker.get()))},
                     {QStringLiteral("splits"), QVariant::fromValue(rows.fixture.advisor.get())},
                     {QStringLiteral("items"), rows.values()},
                     {QStringLiteral("selectedIndex"), 0},
                     {QStringLiteral("busyIndex"), 4}},
                    QSize(860, 760));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join('\n').toStdString();
    ASSERT_TRUE(view.show());

    // What each row shows follows its state.
    ASSERT_NE(rowModel(view, 4), nullptr);
    EXPECT_EQ(rowModel(view, 0)->readiness(), QStringLiteral("ready"));
    EXPECT_EQ(rowModel(view, 1)->readiness(), QStringLiteral("unlinked"));
    EXPECT_EQ(rowModel(view, 1)->repositoryQuestions().size(), 2);
    EXPECT_EQ(rowModel(view, 3)->readiness(), QStringLiteral("unlinked"));
    EXPECT_TRUE(rowModel(view, 3)->stripeHatched());
    EXPECT_TRUE(rowModel(view, 4)->busy());
    QQuickItem* busy = view.find<QQuickItem>(QStringLiteral("row4"));
    EXPECT_DOUBLE_EQ(busy->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(view.find<QQuickItem>(QStringLiteral("row0"))->opacity(), 1);
    QQuickItem* selected = view.find<QQuickItem>(QStringLiteral("row0"));
    QQuickItem* background = nullptr;
    for (QQuickItem* child : selected->childItems())
        if (child->objectName() == QStringLiteral("cardBackground")) background = child;
    ASSERT_NE(background, nullptr);
    QObject* border = background->property("border").value<QObject*>();
    ASSERT_NE(border, nullptr);
    EXPECT_DOUBLE_EQ(border->property("width").toDouble(), 1.5);

    EXPECT_FALSE(view.saveScreen(screen).isEmpty());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}

} // namespace

TEST(ReviewRowsScreen, RowsInEveryState)
{
    const QPalette original = QGuiApplication::palette();
    render(QStringLiteral("review-rows"));
    QGuiApplication::setPalette(QuorvelTest::darkPalette());
    render(QStringLiteral("review-rows-dark"));
    QGuiApplication::setPalette(original);
}

// Only the popover of the repository being linked shows; closing it clears
// the choice.
TEST(ReviewRowsScreen, OnePopoverAtATime)
{
    Rows rows;
    // The weak split last, so that its popover has room above it.
    std::rotate(rows.items.begin() + 1, rows.items.begin() + 2, rows.items.end());
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/ReviewRows.qml")),
                    {{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(rows.tracker.get()))},
                     {QStringLiteral("splits"), QVariant::fromValue(rows.fixture.advisor.get())},
                     {QStringLiteral("items"), rows.values()}},
                    QSize(860, 760));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join('\n').toStdString();
    ASSERT_TRUE(view.show());
    ReviewRowModel* model = rowModel(view, 4);
    ASSERT_NE(model, nullptr);
    QQuickItem* firstQuestion = view.find<QQuickItem>(QStringLiteral("question0"));
    QQuickItem* secondQuestion = view.find<QQuickItem>(QStringLiteral("question1"));
    ASSERT_NE(firstQuestion, nullptr);
    ASSERT_NE(secondQuestion, nullptr);
    QObject* first = firstQuestion->findChild<QObject*>(QStringLiteral("popover0"));
    QObject* second = secondQuestion->findChild<QObject*>(QStringLiteral("popover1"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->property("opened").toBool());

    model->startLinking(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->property("opened").toBool(); }));
    EXPECT_FALSE(first->property("opened").toBool());
    EXPECT_FALSE(view.saveScreen(QStringLiteral("review-rows-popover")).isEmpty());

    QMetaObject::invokeMethod(second, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->linking() == -1; }));
    EXPECT_FALSE(second->property("opened").toBool());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}

// A split entry's row names its projects with their percents, on screen and
// to the screen reader: the drift row's entry is Acme and Website at 50%.
TEST(ReviewRowsScreen, ASplitEntryShowsItsProjectsAndPercents)
{
    Rows rows;
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/ReviewRows.qml")),
                    {{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(rows.tracker.get()))},
                     {QStringLiteral("splits"), QVariant::fromValue(rows.fixture.advisor.get())},
                     {QStringLiteral("items"), rows.values()}},
                    QSize(860, 760));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join('\n').toStdString();
    ASSERT_TRUE(view.show());
    QQuickItem* drift = view.find<QQuickItem>(QStringLiteral("row2"));
    ASSERT_NE(drift, nullptr);
    QQuickItem* label = drift->findChild<QQuickItem*>(QStringLiteral("SplitLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    QQuickItem* line = label->findChild<QQuickItem*>(QStringLiteral("splitLabelText"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(QTextDocumentFragment::fromHtml(line->property("text").toString()).toPlainText(),
              QStringLiteral("Acme 50% \u00B7 Website 50%"));
    EXPECT_GT(line->width(), 0);
    QQmlExpression spoken(qmlContext(label), label, QStringLiteral("Accessible.name"));
    EXPECT_EQ(spoken.evaluate().toString(), QStringLiteral("Split: Acme 50%, Website 50%"));

    // The catalog renaming a project renames it in the row.
    using QuorvelTest::CalendarPieces::project;
    rows.tracker->catalog().setProjects({project("acme", "Acme Labs", "#4A90D9"), project("web", "Website", "#3FA34D"),
                                         project("internal", "Internal", "#E8833A")});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QTextDocumentFragment::fromHtml(line->property("text").toString()).toPlainText()
               == QStringLiteral("Acme Labs 50% \u00B7 Website 50%");
    }));
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}

// The rows' times, durations and notes (the drift statement among them) are
// drawn in the kit's even-digit family, fixed here to one no text has by
// default.
TEST(ReviewRowsScreen, TimesDurationsAndNotesUseDigitsOfOneWidth)
{
    const QString family = QStringLiteral("DejaVu Sans Mono");
    Quorvel::Brand::fixEvenDigitsFamily(family);
    const auto restore = qScopeGuard([] { Quorvel::Brand::fixEvenDigitsFamily(std::nullopt); });
    Rows rows;
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/ReviewRows.qml")),
                    {{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(rows.tracker.get()))},
                     {QStringLiteral("splits"), QVariant::fromValue(rows.fixture.advisor.get())},
                     {QStringLiteral("items"), rows.values()}},
                    QSize(860, 760));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join('\n').toStdString();
    ASSERT_TRUE(view.show());
    ASSERT_NE(rowModel(view, 4), nullptr);
    for (const char* name : {"range", "duration", "note"}) {
        SCOPED_TRACE(name);
        QList<QQuickItem*> texts;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String(name)) texts.append(item);
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        collect(view.window()->contentItem());
        ASSERT_FALSE(texts.isEmpty());
        for (QQuickItem* text : texts)
            EXPECT_EQ(text->property("font").value<QFont>().family(), family)
                << text->property("text").toString().toStdString();
    }
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}
