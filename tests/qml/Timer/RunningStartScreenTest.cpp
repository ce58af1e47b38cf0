// The running start editor rendered offscreen over a tracker holding a
// morning's entries: its picture, Return in the clock field, and the quick
// starts.

#include "qml/QuorvelPluginImport.h"
#include "support/Async.h"
#include "support/LoadedView.h"
#include "support/PendingAnswer.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include "Kit/ClockFieldModel.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Timer/RunningStartModel.h"
#include "Workspace/Tracker.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <list>

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::Tracker;
using Quorvel::RunningStartModel;
using QuorvelTest::at;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;

// An entry from the shared helper with a description added; a stop of nullopt leaves it running.
TimeEntryResponse describedEntry(const char* id, const char* description, Instant start, std::optional<Instant> stop)
{
    TimeEntryResponse e = QuorvelTest::timeEntry(QString::fromLatin1(id), start, stop);
    e.description = QString::fromUtf8(description);
    return e;
}

// A Wednesday morning: "Stand-up" and "Design" are over, "Review" runs
// since 10:20.
struct Editor {
    // The members with initialisers, among them the store, the outbox and the running entry, are
    // ready before this body runs. The tracker is filled before the model is made over it, and the
    // view comes last because it needs the model.
    Editor()
    {
        tracker = std::make_unique<Tracker>(
            nullptr, outbox.get(), store,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            QuorvelTest::userTime());
        // The tracker and the model read the same now through this, so they agree on the time, and
        // an Editor must stay where it was built.
        tracker->setClock([this] { return now; });
        QuorvelTest::probe(*tracker).setSettings(QuorvelAPI::WorkspaceSettingsResponse{});
        QuorvelTest::probe(*tracker).setWeeksLoaded(1);
        QuorvelTest::probe(*tracker).setServerEntries(
            {describedEntry("a", "Stand-up", at(2025, 3, 26, 9, 0), at(2025, 3, 26, 9, 15)),
             describedEntry("b", "Design", at(2025, 3, 26, 9, 15), at(2025, 3, 26, 10, 15)), running});
        // Stands in for the real save: it notes the start it was given and then waits for an
        // answer. No test gives one, so a save stays under way until the destructor.
        model = std::make_unique<RunningStartModel>(
            tracker.get(), running,
            [this](Instant start) -> QCoro::Task<void> {
                saved.push_back(start);
                answers.emplace_back();
                co_await answers.back().wait();
            },
            [this] { ++done; });
        model->setClock([this] { return now; });
        view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/Timer/RunningStart.qml"),
                                            QVariantMap{{QStringLiteral("model"), QVariant::fromValue(model.get())}},
                                            QSize(338, 222));
    }
    // A save still waiting would resume into members already destroyed. So the open answers are
    // given first, the view goes, and the wait lets each save finish while the model and the
    // answers still exist.
    ~Editor()
    {
        for (auto& answer : answers)
            if (!answer.isDone()) answer.answer(true);
        view.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model->saving(); }));
    }

    // False when the QML did not load or the window did not show. Waiting for the selection
    // matters, because typed text then replaces the field's content instead of being added to it.
    bool show()
    {
        if (!view->root() || !view->show()) return false;
        // Focused, with its whole text selected.
        return QTest::qWaitFor([&] {
            return field() && field()->hasActiveFocus()
                   && field()->property("selectedText").toString() == field()->property("text").toString();
        });
    }
    QQuickItem* field() const { return view->find<QQuickItem>(QStringLiteral("clockField")); }
    QQuickItem* item(const char* name) const { return view->find<QQuickItem>(QString::fromLatin1(name)); }

    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    // Built from the store, so it must stay declared below it. Members are destroyed in reverse,
    // which also takes the tracker down before the outbox it points to.
    std::unique_ptr<QuorvelKit::Outbox> outbox{QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store))};
    Instant now = at(2025, 3, 26, 12, 0, 30);
    TimeEntryResponse running = describedEntry("c", "Review", at(2025, 3, 26, 10, 20), std::nullopt);
    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<RunningStartModel> model;
    std::unique_ptr<LoadedView> view;
    std::vector<Instant> saved;
    // A list, because a waiting save holds on to its answer: adding another must not move the
    // earlier ones, as a growing vector would.
    std::list<QuorvelTest::PendingAnswer<bool>> answers;
    int done = 0;
};

} // namespace

TEST(RunningStartScreen, TheSummaryAnOverlapAndTheQuickStarts)
{
    Editor e;
    ASSERT_TRUE(e.show()) << e.view->warnings().join(QLatin1Char('\n')).toStdString();
    // Design ran from 9:15 to 10:15, so a start at 10:05 cuts ten minutes into it.
    QuorvelTest::typeText(e.view->window(), QStringLiteral("10:05"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.model->warningKind() == QStringLiteral("overlap"); }));
    EXPECT_EQ(e.model->warningText(), QStringLiteral("Overlaps “Design”, which ended at 10:15."));
    EXPECT_TRUE(e.item("previousEntry")->isVisible());
    e.view->saveScreen(QStringLiteral("running-start"));
    EXPECT_TRUE(e.view->warnings().isEmpty()) << e.view->warnings().join(QLatin1Char('\n')).toStdString();
}

TEST(RunningStartScreen, ReturnSavesWhileTheButtonIsDisabled)
{
    Editor e;
    ASSERT_TRUE(e.show());
    QQuickItem* save = e.item("save");
    ASSERT_NE(save, nullptr);
    QuorvelTest::typeText(e.view->window(), QStringLiteral("10:00"));
    // 10:00 overlaps Design too, yet it is saved: an overlap warns and does not block.
    QTest::mouseClick(e.view->window(), Qt::LeftButton, {}, centre(save));
    ASSERT_EQ(e.saved.size(), 1u) << e.model->text().toStdString();
    // The first save has no answer yet, and that is what keeps the button disabled for the rest of
    // the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !save->isEnabled(); }));

    // Selects the old text so that the new digits replace it.
    QTest::keyClick(e.view->window(), Qt::Key_A, Qt::ControlModifier);
    QuorvelTest::typeText(e.view->window(), QStringLiteral("955"));
    QTest::keyClick(e.view->window(), Qt::Key_Return);
    // Return started a second save while the first was still waiting.
    ASSERT_EQ(e.saved.size(), 2u);
    EXPECT_EQ(e.saved.back(), at(2025, 3, 26, 9, 55));
    // The short form 955 was read as 9:55 and written back in full.
    EXPECT_EQ(e.field()->property("text").toString(), QStringLiteral("09:55"));
}

TEST(RunningStartScreen, AQuickStartWritesTheTextAndKeepsTheFocus)
{
    Editor e;
    ASSERT_TRUE(e.show());
    QQuickItem* ago = e.item("ago15");
    ASSERT_NE(ago, nullptr);
    QTest::mouseClick(e.view->window(), Qt::LeftButton, {}, centre(ago));
    // The quick start puts an offset in the field, not a clock time, just as if it had been typed.
    // The model has it at once; the field follows, so that is waited for.
    EXPECT_EQ(e.model->text(), QStringLiteral("-15"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.field()->property("text").toString() == QStringLiteral("-15"); }));
    EXPECT_TRUE(e.field()->hasActiveFocus());

    QQuickItem* previous = e.item("previousEntry");
    QTest::mouseClick(e.view->window(), Qt::LeftButton, {}, centre(previous));
    // The previous entry is Design, the last to end before the running one, so its end at 10:15 is
    // filled in and not Stand-up's 9:15.
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.field()->property("text").toString() == QStringLiteral("10:15"); }));
    // The click must not take the focus from the field, so that typing or Return can follow
    // directly.
    EXPECT_TRUE(e.field()->hasActiveFocus());
    EXPECT_EQ(e.model->summaryLead(), QStringLiteral("Today, 10:15 · "));
}
