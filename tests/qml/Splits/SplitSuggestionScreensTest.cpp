/*
 * Renders the split suggestion views together in one gallery and saves pictures of them, in a
 * light and a dark palette and with the chip's popover open. Two builders make suggestions with
 * fixed times on one morning, and the fixture hands these to the QML page along with a tracker
 * over an in-memory store. The split editor works on a vector in the fixture through a pair of
 * callbacks, so a dragged divider can be checked by reading the numbers. That binding is made
 * after loading, and only by the test that drags. The other test rests the mouse on the chip and
 * moves it away again.
 */
#include "Entries/SplitPart.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Splits/SplitSuggestionView/SplitSuggestionBannerModel.h"
#include "Splits/SplitSuggestionView/SplitSuggestionChipModel.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Timer/SplitEditor/SplitEditorModel.h"
#include "Workspace/Tracker.h"
#include "qml/UtcTimes.h"
#include "support/Async.h"
#include "support/CalendarPieces.h"
#include "support/DarkPalette.h"
#include "support/LoadedView.h"
#include "support/Paths.h"
#include "support/TimeEntries.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelKit::SplitPart;
using QuorvelKit::SplitSuggestion;
using QuorvelTest::LoadedView;
namespace CalendarPieces = QuorvelTest::CalendarPieces;

namespace {

using QuorvelTest::centre;
using QuorvelTest::march5At;
using QuorvelTest::utcHoursMinutes;

QVariantMap partMap(const QString& projectId, int percent, const QString& taskId = {})
{
    return {{"projectId", projectId}, {"taskId", taskId}, {"percent", percent}};
}

// A part without a description passes either nullopt or an empty string; the value is stored as
// given.
SplitPart splitPart(const QString& projectId, qint64 percent, std::optional<QString> description)
{
    SplitPart p;
    p.projectId = projectId;
    p.percent = percent;
    p.description = std::move(description);
    return p;
}

// 09:00 to 10:20: Acme then Website from 09:40, with 10 minutes the logs do
// not account for and prompts on both.
SplitSuggestion evidence()
{
    // Two stretches of 40 minutes each, meeting at 09:40. The parts come back in the same order,
    // so index 0 is Acme and index 1 Website below.
    SplitSuggestion s =
        CalendarPieces::byTime({{"acme", march5At(9), march5At(9, 40)}, {"web", march5At(9, 40), march5At(10, 20)}});
    s.parts[0].attention = 2100;
    // These 600 seconds are the gap from 09:20 to 09:30. It appears again as the open interval and
    // as the hole between Acme's two pieces, so the three must be changed together.
    s.parts[0].unattributed = 600;
    s.parts[1].attention = 2400;
    s.fallback = s.parts[0].target;
    s.pieces = {{s.parts[0].target, QuorvelKit::DateInterval{march5At(9), march5At(9, 20)},
                 QuorvelKit::ActivityRepository("/src/acme", "acme", std::nullopt, true), std::nullopt},
                {s.parts[0].target, QuorvelKit::DateInterval{march5At(9, 30), march5At(9, 40)},
                 QuorvelKit::ActivityRepository("/src/acme", "acme", std::nullopt, true), std::nullopt},
                {s.parts[1].target, QuorvelKit::DateInterval{march5At(9, 40), march5At(10, 20)},
                 QuorvelKit::ActivityRepository("/src/site", "site", std::nullopt, true), std::nullopt}};
    s.open = {QuorvelKit::DateInterval{march5At(9, 20), march5At(9, 30)}};
    // Two prompts for each part, each inside one of that part's pieces: 09:02 and 09:31 for Acme,
    // 09:41 and 10:05 for Website.
    s.prompts = {{s.parts[0].target, march5At(9, 2)},
                 {s.parts[0].target, march5At(9, 31)},
                 {s.parts[1].target, march5At(9, 41)},
                 {s.parts[1].target, march5At(10, 5)}};
    return s;
}

// The same with a third part on the repository api-server, on no project.
SplitSuggestion withUnlinked()
{
    SplitSuggestion s = evidence();
    SplitSuggestion::Part api;
    // The target is the repository itself instead of a project, which is what makes this part
    // unlinked.
    api.target = SplitSuggestion::Target::repository(
        QuorvelKit::ActivityRepository("/w/api-server", "api-server", std::nullopt, false));
    api.attention = 1200;
    api.percent = 20;
    // Both project parts are set to 40 so that, with the 20 of the new part, the shares add up to
    // 100.
    s.parts[0].percent = 40;
    s.parts[1].percent = 40;
    s.parts.push_back(api);
    // The new stretch takes the last 20 minutes of Website's, whose end is moved back to 10:00 in
    // the next statement. Otherwise the two would overlap until 10:20.
    s.stretches->push_back({api.target, QuorvelKit::DateInterval{march5At(10), march5At(10, 20)}});
    (*s.stretches)[1].range.end = march5At(10);
    s.pieces.push_back({api.target, QuorvelKit::DateInterval{march5At(10), march5At(10, 20)},
                        QuorvelKit::ActivityRepository("/w/api-server", "api-server", std::nullopt, false), std::nullopt});
    s.prompts.push_back({api.target, march5At(10, 3)});
    return s;
}

class SplitSuggestionScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, outbox.get(), store,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            utcHoursMinutes());
        // The project ids used by the builders, such as acme and web, get their names and colours
        // from this catalog.
        tracker->catalog().setProjects(CalendarPieces::catalog()->projects());
    }

    std::unique_ptr<LoadedView> gallery()
    {
        const QVariantList parts{partMap("acme", 50, "design"), partMap("web", 30), partMap("internal", 20)};
        // The first entry has no project and no end; the offer is that work on acme joined it at
        // 10:15.
        Quorvel::DriftOffer drift{CalendarPieces::entry("e1", "", std::nullopt, march5At(9), std::nullopt),
                                  QuorvelKit::SplitDrift::Drift::joined(QStringLiteral("acme"), march5At(10, 15)),
                                  QString()};
        // The second entry runs on web from 10:00, and the offer dates the earlier work on acme
        // back to 09:40.
        Quorvel::EarlierStart earlier{CalendarPieces::entry("e2", "", QStringLiteral("web"), march5At(10), std::nullopt),
                                      march5At(9, 40), QStringLiteral("acme")};
        auto view = std::make_unique<LoadedView>(
            QuorvelTest::fixtureUrl(QStringLiteral("views/SplitSuggestionGallery.qml")),
            QVariantMap{{"tracker", QVariant::fromValue<QObject*>(tracker.get())},
                        {"time", QVariant::fromValue(tracker->time())},
                        {"suggestion", QVariant::fromValue(evidence())},
                        {"unlinked", QVariant::fromValue(withUnlinked())},
                        {"parts", parts},
                        {"drift", QVariant::fromValue(drift)},
                        {"earlier", QVariant::fromValue(earlier)},
                        {"chipStart", QVariant::fromValue(qint64(march5At(9).micros))}},
            QSize(1200, 860));
        return view;
    }

    // The editor's parts: three, described per project.
    std::vector<SplitPart> editorParts{splitPart("acme", 50, QStringLiteral("Login flow")),
                                       splitPart("web", 30, QString()), splitPart("internal", 20, QString())};

    // Connects the gallery's editor to editorParts: the first callback supplies the parts and the
    // second takes each change back. Both capture the fixture, so the view must not outlive it;
    // the tests keep it in a local.
    void bindEditor(LoadedView& view)
    {
        auto* editor = view.find<QQuickItem>(QStringLiteral("galleryEditor"));
        ASSERT_NE(editor, nullptr);
        auto* model = editor->property("model").value<Quorvel::SplitEditorModel*>();
        ASSERT_NE(model, nullptr);
        model->setBinding({[this] { return editorParts; }, [this](std::vector<SplitPart> parts) { editorParts = parts; }});
    }

    // Declared before the outbox and the tracker because both are built on it. Members are
    // destroyed in reverse, so the tracker goes first and the store last.
    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<QuorvelKit::Outbox> outbox{QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store))};
    std::unique_ptr<QuorvelKit::Tracker> tracker;
};

} // namespace

TEST_F(SplitSuggestionScreensTest, GalleryWithADraggedDivider)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const QPalette before = QGuiApplication::palette();
        // Set before the gallery is loaded, so the view is built with the dark colours from the
        // start. The inner block destroys it again before the old palette returns.
        if (dark) QGuiApplication::setPalette(QuorvelTest::darkPalette());
        {
            std::unique_ptr<LoadedView> view = gallery();
            ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
            bindEditor(*view);
            ASSERT_TRUE(view->show());

            // A press on the first divider and a move to the right: the
            // divider follows with its badge while the button is held.
            auto* divider = view->find<QQuickItem>(QStringLiteral("divider0"));
            ASSERT_NE(divider, nullptr);
            const QPoint from = centre(divider);
            QTest::mousePress(view->window(), Qt::LeftButton, {}, from);
            QTest::mouseMove(view->window(), from + QPoint(20, 0));
            QTest::mouseMove(view->window(), from + QPoint(40, 0));
            // The drag has worked once Acme's share, 50 at the start, has grown. The exact number
            // is left open, as it depends on the width of the bar.
            ASSERT_TRUE(QTest::qWaitFor([&] { return editorParts[0].percent > 50; }));
            auto* badge = view->find<QQuickItem>(QStringLiteral("dividerBadge"));
            ASSERT_NE(badge, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return badge->isVisible(); }));
            // The first divider lies between Acme and Website, so what one gains the other loses
            // and the third part keeps its 20.
            EXPECT_EQ(editorParts[2].percent, 20);
            // Taken while the button is still down, because the badge disappears on release.
            view->saveScreen(dark ? QStringLiteral("split-suggestion-dark") : QStringLiteral("split-suggestion-light"));
            QTest::mouseRelease(view->window(), Qt::LeftButton, {}, from + QPoint(40, 0));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !badge->isVisible(); }));
            EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
        }
        QGuiApplication::setPalette(before);
    }
}

TEST_F(SplitSuggestionScreensTest, TheChipOpensItsEvidenceAfterResting)
{
    std::unique_ptr<LoadedView> view = gallery();
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    auto* chip = view->find<QQuickItem>(QStringLiteral("galleryChip"));
    ASSERT_NE(chip, nullptr);
    auto* model = chip->property("model").value<Quorvel::SplitSuggestionChipModel*>();
    ASSERT_NE(model, nullptr);
    // Shortens the rest needed before the popover opens, which keeps the test quick.
    model->setHoverDelay(std::chrono::milliseconds(50));
    // Two moves, the first already on the chip but slightly off its centre, so that the pointer
    // really travels over it.
    QTest::mouseMove(view->window(), centre(chip) - QPoint(2, 0));
    QTest::mouseMove(view->window(), centre(chip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->showsEvidence(); }));
    auto* popup = view->find<QObject>(QStringLiteral("evidencePopup"));
    ASSERT_NE(popup, nullptr);
    // The model's flag only asks for the popover; the popup reports opened later, and the picture
    // has to wait for that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
    view->saveScreen(QStringLiteral("split-suggestion-chip-popover"));
    // Leaving closes it at once.
    QTest::mouseMove(view->window(), QPoint(5, 5));
    QTest::mouseMove(view->window(), QPoint(6, 6));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->showsEvidence(); }));
}
