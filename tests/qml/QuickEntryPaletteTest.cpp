// The palette as a user meets it: its controller's window rendered
// offscreen over a tracker on a real store, the outbox and the stateful
// stand-in. A sentence typed into the field and Return start a timer the
// server then holds, the palette hides, and Ctrl+Z in the palette opened
// again takes the timer back.

#include "integration/Workspace/TrackerHarness.h"

#include "support/AppWindows.h"
#include "support/LoadedView.h"

#include "Entries/EntryDetails.h"
#include "Notices/Notices.h"
#include "QuickEntry/EntrySentence.h"
#include "QuickEntry/QuickEntry.h"
#include "QuickEntry/QuickEntryController.h"
#include "QuickEntry/QuickEntryViewModel.h"
#include "Support/UserDefaults.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace TrackerTesting;
using Quorvel::QuickEntry;
using Quorvel::QuickEntryContext;
using Quorvel::QuickEntryController;
using Quorvel::QuickRow;
using Quorvel::QuickSection;
using QuorvelTest::findInItems;

// The sentence's start row as the palette builds it from the typed text:
// the description and the start read from the sentence, started through the
// palette's own commit (which records the undo).
std::vector<QuickSection> sentenceRows(QuickEntry& quick, Tracker& tracker, QuorvelAPI::Instant now)
{
    if (quick.query().isEmpty() || quick.depth() > 0) return {};
    namespace EntrySentence = QuorvelKit::EntrySentence;
    const auto reading = EntrySentence::read(quick.query(), quick.chips(), quick.sentenceOptions());
    const auto span = EntrySentence::span(reading.time, now, tracker.time(),
                                          [](const QuorvelKit::DayKey&) { return QList<QuorvelAPI::Instant>(); });
    QuickRow row;
    row.id = QStringLiteral("sentence:start");
    row.title = QStringLiteral("Start “") + reading.description + QStringLiteral("”");
    row.symbol = QStringLiteral("play.fill");
    QPointer<QuickEntry> palette(&quick);
    QuorvelKit::EntryDetails details;
    details.description = reading.description;
    row.primary = Quorvel::QuickAction{QStringLiteral("Start"), false,
                                       [palette, details, start = span.start]() -> QCoro::Task<void> {
                                           if (palette) co_await palette->startTimer(details, start, details.description);
                                       }};
    return {QuickSection{QStringLiteral("sentence"), std::nullopt, {row}}};
}

class QuickEntryPaletteTest : public TrackerHarness {
protected:
    void TearDown() override
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TrackerHarness::TearDown();
    }

    void start()
    {
        now = minute(180);
        openTracker();
        run(tracker->load());
        QuickEntryContext c;
        c.tracker = [this]() -> Tracker* { return tracker.get(); };
        c.me = [] { return std::optional<QuorvelAPI::MeResponse>(); };
        c.workspaceId = [] { return std::optional(workspace); };
        c.defaults = defaults;
        c.notices = &notices;
        c.announce = [this](const QString& summary) { announced.append(summary); };
        c.clock = [this] { return now; };
        auto* quick = new QuickEntry(std::move(c));
        quick->setRowsSource(sentenceRows);
        controller = std::make_unique<QuickEntryController>(quick);
    }

    // Shows the palette and waits until its field has the keyboard.
    void show()
    {
        controller->show();
        QQuickWindow* window = controller->window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* field = qobject_cast<QQuickItem*>(findInItems(window->contentItem(), QStringLiteral("quickEntryField")));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
    }

    QList<QJsonObject> running()
    {
        QList<QJsonObject> found;
        for (const QJsonObject& e : serverEntries())
            if (!e.contains(QStringLiteral("stop")) || e.value(QStringLiteral("stop")).isNull()) found.append(e);
        return found;
    }

    std::shared_ptr<QuorvelKit::MemoryUserDefaults> defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    Quorvel::Notices notices;
    QStringList announced;
    std::unique_ptr<QuickEntryController> controller;
};

TEST_F(QuickEntryPaletteTest, ATypedSentenceStartsATimerAndCtrlZTakesItBack)
{
    start();
    show();
    QQuickWindow* window = controller->window();
    EXPECT_EQ(window->objectName(), "quickEntryPanel");
    EXPECT_EQ(window->title(), "Quorvel quick entry");

    QuorvelTest::typeText(window, QStringLiteral("Write docs since 9:40"));
    EXPECT_EQ(controller->quick().query(), "Write docs since 9:40");
    ASSERT_FALSE(controller->viewModel().selectedId().isEmpty());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isVisible(); }, 10000));
    ASSERT_TRUE(runUntil([&] { return outbox->pendingChanges().empty() && running().size() == 1; }, 10000));
    EXPECT_EQ(running().first().value(QStringLiteral("description")).toString(), "Write docs");

    show();
    EXPECT_TRUE(controller->viewModel().showRunningCard());
    QSignalSpy undone(&controller->quick(), &QuickEntry::undoEnded);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(undone.wait(10000));
    ASSERT_TRUE(runUntil([&] { return outbox->pendingChanges().empty() && serverEntries().isEmpty(); }, 10000));
    EXPECT_TRUE(controller->isVisible());

    // Ctrl+W hides it, the hot key's toggle opens it afresh.
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(controller->isVisible());
    controller->toggle();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->quick().query(), "");
    controller->toggle();
    EXPECT_FALSE(controller->isVisible());
}

} // namespace
