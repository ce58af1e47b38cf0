// The palette as a user meets it: its controller's window rendered
// offscreen, the controller made as the app makes it over the app model
// signed in on the stateful stand-in and the desktop controller. A sentence
// typed into the field and Return start a timer the server then holds, the
// palette hides, and Ctrl+Z in the palette opened again takes the timer back.

#include "integration/Palette/QuickEntryHarness.h"

#include "support/AppWindows.h"
#include "support/LoadedView.h"

#include "Palette/QuickEntryController.h"
#include "Palette/QuickEntryViewModel.h"
#include "Store/Outbox.h"

#include <QDateTime>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

using namespace QuickEntryTesting;
using OutboxTesting::isoText;
using OutboxTesting::minute;
using Quorvel::QuickEntryController;
using QuorvelTest::findInItems;

class QuickEntryPaletteTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        projects.clear();
        clients.clear();
        tags.clear();
    }

    void TearDown() override
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuickEntryHarness::TearDown();
    }

    // 13:00 in Berlin; the palette's controller as the desktop's default
    // services make it.
    void start()
    {
        now = minute(180);
        startApp();
        if (HasFatalFailure()) return;
        controller = std::make_unique<QuickEntryController>(*model, *desktop);
    }

    bool sent() const { return model->account()->outbox().pendingChanges().empty(); }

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

    static qint64 millisOf(const QString& iso)
    {
        return QDateTime::fromString(iso, Qt::ISODateWithMs).toMSecsSinceEpoch();
    }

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
    ASSERT_TRUE(runUntil([&] { return sent() && running().size() == 1; }, 10000));
    EXPECT_EQ(running().first().value(QStringLiteral("description")).toString(), "Write docs");

    show();
    EXPECT_TRUE(controller->viewModel().showRunningCard());
    QSignalSpy undone(&controller->quick(), &QuickEntry::undoEnded);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(undone.wait(10000));
    ASSERT_TRUE(runUntil([&] { return sent() && serverEntries().isEmpty(); }, 10000));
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

// The palette's tracker is the app model's current one: a workspace chosen
// meanwhile reaches the rows the panel shows next.
TEST_F(QuickEntryPaletteTest, AnotherWorkspaceReachesThePalette)
{
    start();
    ASSERT_EQ(controller->quick().tracker(), tracker);
    QuorvelTest::waitFor(model->switchWorkspace(QStringLiteral("w2")));
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->workspace().id == QStringLiteral("w2"); }));
    EXPECT_EQ(controller->quick().tracker(), model->tracker());
    show();
    EXPECT_EQ(controller->viewModel().workspaceName(), QStringLiteral("Other"));
}

// The panel is as tall as its card, following it as its content changes: a desktop
// without a compositor draws a window's transparent part black, so nothing of
// the panel may be left below the card.
TEST_F(QuickEntryPaletteTest, ThePanelIsAsTallAsItsCard)
{
    start();
    show();
    QQuickWindow* window = controller->window();
    auto* card = qobject_cast<QQuickItem*>(findInItems(window->contentItem(), QStringLiteral("quickEntryView")));
    ASSERT_NE(card, nullptr);
    const auto fitted = [&] {
        return window->height() == int(std::ceil(card->height())) && window->mask().boundingRect() == QRect(0, 0, window->width(), window->height());
    };
    ASSERT_TRUE(QTest::qWaitFor(fitted));
    const int empty = window->height();
    EXPECT_LT(empty, QuickEntryController::maximumHeight);

    QuorvelTest::typeText(window, QStringLiteral("Write docs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fitted() && window->height() != empty; }));

    // Shown again, afresh, it starts from its placement and fits the empty
    // card once more.
    controller->hide();
    show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fitted() && window->height() == empty; }));
}

// The card is opaque: nothing of the windows behind it shows through
// between its rows (there is no blur here to make a see-through card legible).
TEST_F(QuickEntryPaletteTest, TheCardHidesWhatIsBehindIt)
{
    start();
    show();
    QQuickWindow* window = controller->window();
    auto* card = qobject_cast<QQuickItem*>(findInItems(window->contentItem(), QStringLiteral("quickEntryCard")));
    ASSERT_NE(card, nullptr);
    // The window itself is clear beyond the card's rounded corners, and
    // shaped to them where no compositor blends it with what is behind.
    EXPECT_EQ(window->color().alpha(), 0);
    EXPECT_EQ(card->property("color").value<QColor>().alpha(), 255);
    EXPECT_EQ(card->property("radius").toInt(), QuickEntryController::cornerRadius);
    const QRegion shape = window->mask();
    const int w = window->width();
    const int h = window->height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint inside : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w / 2, h / 2), QPoint(w - 1, h / 2)})
        EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
}

// The palette as the app fills it: typed
// sentences with mentions completed by Tab, "$" and time phrases, each
// committed with Return. The preview row's detail is what the server then
// holds, field by field: the project, the tags, "Billable" (from the sign or
// the project's default) and the times.
TEST_F(QuickEntryPaletteTest, EachSentenceSavesWhatItsPreviewShows)
{
    projects = {catalogProject(QStringLiteral("p1"), QStringLiteral("Website"), true),
                catalogProject(QStringLiteral("p2"), QStringLiteral("Research"))};
    tags = {{QStringLiteral("t1"), QStringLiteral("Focus")}};
    start();
    ASSERT_TRUE(tracker->catalog().project(QStringLiteral("p1")));

    // Typed pieces: text, or "\t" for Tab (completing the mention).
    const struct {
        QStringList typed;
        QString description;
        std::optional<QString> project;
        QStringList tags;
        bool billable;
        QString start;
        std::optional<QString> stop;
        QString detail;
    } cases[] = {
        {{"@Webs", "\t", " since 9:40"}, "", "p1", {}, true, isoText(minute(-20)), std::nullopt,
         "Website · Billable · since 09:40 (3:20)"},
        {{"Lunch $ 12:00-12:30"}, "Lunch", std::nullopt, {}, true, isoText(minute(120)), isoText(minute(150)),
         "Billable · 12:00–12:30 (0:30)"},
        {{"Notes ", "@Rese", "\t", " 10:00-11:00"}, "Notes", "p2", {}, false, isoText(minute(0)), isoText(minute(60)),
         "Research · 10:00–11:00 (1:00)"},
        {{"Review ", "#Foc", "\t", " ", "@Webs", "\t", " $ 11:00-11:30"}, "Review", "p1", {"t1"}, true,
         isoText(minute(60)), isoText(minute(90)), "Website · #Focus · Billable · 11:00–11:30 (0:30)"},
        {{"Plan 9:00-9:30"}, "Plan", std::nullopt, {}, false, isoText(minute(-60)), isoText(minute(-30)),
         "09:00–09:30 (0:30)"},
    };
    QQuickWindow* window = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.join(QString()).toStdString());
        show();
        window = controller->window();
        for (const QString& piece : c.typed) {
            if (piece == QStringLiteral("\t"))
                QTest::keyClick(window, Qt::Key_Tab);
            else
                QuorvelTest::typeText(window, piece);
        }
        const std::optional<QuickRow> preview = controller->quick().selectedRow();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->detail.value_or(QString()), c.detail);
        const qsizetype before = serverEntries().size();
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isVisible(); }, 10000));
        ASSERT_TRUE(runUntil([&] {
            return sent() && serverEntries().size() == before + 1;
        }, 10000));
        QJsonObject saved;
        for (const QJsonObject& e : serverEntries())
            if (e.value(QStringLiteral("start")).toString() == c.start) saved = e;
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(saved.value(QStringLiteral("description")).toString(), c.description);
        EXPECT_EQ(saved.value(QStringLiteral("projectId")).toString(), c.project.value_or(QString()));
        QStringList tags;
        for (const QJsonValue& tag : saved.value(QStringLiteral("tagIds")).toArray()) tags.append(tag.toString());
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(saved.value(QStringLiteral("isBillable")).toBool(), c.billable);
        EXPECT_EQ(preview->detail.value_or(QString()).contains(QStringLiteral("Billable")), c.billable);
        if (c.stop) {
            EXPECT_EQ(saved.value(QStringLiteral("stop")).toString(), *c.stop);
        } else {
            EXPECT_FALSE(saved.contains(QStringLiteral("stop")) && !saved.value(QStringLiteral("stop")).isNull());
        }
    }
}

// A project's own row starts its timer with the project's billable flag, as
// the timer shows it at once and as the editor would save it.
TEST_F(QuickEntryPaletteTest, AProjectRowStartsABillableProjectsTimerBillable)
{
    projects = {catalogProject(QStringLiteral("p1"), QStringLiteral("Website"), true)};
    start();
    show();
    QQuickWindow* window = controller->window();
    QuorvelTest::typeText(window, QStringLiteral("Websi"));
    ASSERT_TRUE(controller->quick().selectedRow());
    ASSERT_EQ(controller->quick().selectedRow()->id, QStringLiteral("project:p1"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isVisible(); }, 10000));
    ASSERT_TRUE(runUntil([&] { return sent() && running().size() == 1; }, 10000));
    EXPECT_EQ(running().first().value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    EXPECT_TRUE(running().first().value(QStringLiteral("isBillable")).toBool());
    ASSERT_TRUE(tracker->running());
    EXPECT_TRUE(tracker->running()->isBillable);
}

// "+15" moves the running timer's start, also when a no-break space or another
// Unicode blank follows it (as some keyboards type after a number).
TEST_F(QuickEntryPaletteTest, APlusFollowedByAnyBlankMovesTheStart)
{
    seed(QStringLiteral("r1"), QStringLiteral("Review"), 120, std::nullopt);
    start();
    for (const QString& typed : {QStringLiteral("+15\u00A0"), QStringLiteral("\u2009+15"), QStringLiteral("+15\u3000")}) {
        SCOPED_TRACE(typed.toStdString());
        show();
        QQuickWindow* window = controller->window();
        QuorvelTest::typeText(window, typed);
        ASSERT_EQ(controller->quick().query(), typed);
        const std::optional<QuickRow> row = controller->quick().selectedRow();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->title, QStringLiteral("Started 15 min earlier"));
        const QString before = server.timeEntries().entry(workspace, QStringLiteral("r1"))->value("start").toString();
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isVisible(); }, 10000));
        ASSERT_TRUE(runUntil([&] {
            const auto entry = server.timeEntries().entry(workspace, QStringLiteral("r1"));
            return sent() && entry
                   && entry->value(QStringLiteral("start")).toString() != before;
        }, 10000));
        const auto entry = server.timeEntries().entry(workspace, QStringLiteral("r1"));
        EXPECT_EQ(millisOf(entry->value(QStringLiteral("start")).toString()),
                  millisOf(before) - 15 * 60 * 1000);
    }
}

} // namespace
