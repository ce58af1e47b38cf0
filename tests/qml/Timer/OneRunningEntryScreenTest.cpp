// One timer runs: the whole app against the stateful stand-in, where a new
// running entry stops the one that ran. Starting from the timer, then
// Continue on another row of the main window's list, then a sentence
// committed in the palette: each time the stand-in holds one open entry,
// the one before is stopped where the next began, and the list shows one
// "– now" row.

#include "qml/App/QuorvelAppHarness.h"
#include "support/AppWindows.h"
#include "standin/StandinProblems.h"

#include "Palette/QuickEntryController.h"
#include "Services/Desktop/Desktop.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::centre;
using QuorvelTest::findIn;

namespace {

// Every visible item under `item` whose text ends with `suffix`.
void textsEndingWith(QQuickItem* item, const QString& suffix, QStringList& found)
{
    if (!item || !item->isVisible()) return;
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && text.toString().endsWith(suffix)) found.append(text.toString());
    for (QQuickItem* child : item->childItems()) textsEndingWith(child, suffix, found);
}

class OneRunningEntryScreenTest : public QuorvelTest::QuorvelAppHarness {
protected:
    QQuickWindow* window() const { return app->mainWindow(); }
    QQuickItem* row(const QString& id) const { return findIn<QQuickItem>(window(), QStringLiteral("EntryRow:") + id); }

    // The rows of the list that read "… – now".
    QStringList runningRows() const
    {
        QStringList found;
        runningRowsUnder(window()->contentItem(), found);
        return found;
    }
    static void runningRowsUnder(QQuickItem* item, QStringList& found)
    {
        if (!item || !item->isVisible()) return;
        if (item->objectName().startsWith(QStringLiteral("EntryRow:"))) {
            QStringList texts;
            textsEndingWith(item, QStringLiteral("\u2013 now"), texts);
            if (!texts.isEmpty()) found.append(item->objectName().mid(9));
            return;
        }
        for (QQuickItem* child : item->childItems()) runningRowsUnder(child, found);
    }

    // The stand-in's entries without a stop.
    QStringList openOnTheServer()
    {
        QStringList open;
        for (const QJsonObject& entry : server.timeEntries().entries(workspace))
            if (!entry.contains(QStringLiteral("stop"))) open.append(entry.value(QStringLiteral("id")).toString());
        return open;
    }

    QString runningDescription() const
    {
        const auto running = app->model().tracker()->running();
        return running ? running->description : QString();
    }

    // Waits until the stand-in and the app agree that `description` alone runs.
    void expectOnlyRunning(const QString& description)
    {
        ASSERT_TRUE(runUntil([&] { return runningDescription() == description; }));
        ASSERT_TRUE(runUntil([&] { return app->model().account()->outbox().pendingCount() == 0; }));
        const QString id = app->model().tracker()->running()->id;
        ASSERT_TRUE(runUntil([&] { return openOnTheServer() == QStringList{id}; })) << openOnTheServer().join(u' ').toStdString();
        ASSERT_TRUE(runUntil([&] { return runningRows() == QStringList{id}; })) << runningRows().join(u' ').toStdString();
    }

    // The stop the stand-in gave the entry.
    std::optional<QString> serverStop(const QString& id)
    {
        const auto entry = server.timeEntries().entry(workspace, id);
        if (!entry || !entry->contains(QStringLiteral("stop"))) return std::nullopt;
        return entry->value(QStringLiteral("stop")).toString();
    }
};

} // namespace

TEST_F(OneRunningEntryScreenTest, ContinueAndAPaletteSentenceStopTheRunningEntryOnTheServerAndInTheList)
{
    seed(QStringLiteral("pairing"), QStringLiteral("Pairing"), 0, 30);
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    ASSERT_TRUE(runUntil([&] { return row(QStringLiteral("pairing")) != nullptr; }));

    // A timer from the timer bar's key.
    QTest::keyClick(window(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] { return app->model().tracker()->running().has_value(); }));
    const QString first = app->model().tracker()->running()->id;
    expectOnlyRunning(QString());

    // Continue on the stopped row, ten minutes later.
    now = *now.addingSeconds(600);
    QQuickItem* pairing = row(QStringLiteral("pairing"));
    QTest::mouseMove(window(), centre(pairing));
    QTest::mouseMove(window(), centre(pairing) + QPoint(1, 0));
    QQuickItem* continueButton = nullptr;
    ASSERT_TRUE(runUntil([&] {
        continueButton = row(QStringLiteral("pairing"))->findChild<QQuickItem*>(QStringLiteral("continueButton"));
        return continueButton && continueButton->isVisible();
    }));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre(continueButton));
    expectOnlyRunning(QStringLiteral("Pairing"));
    EXPECT_EQ(serverStop(first), isoText(now));
    const QString second = app->model().tracker()->running()->id;
    EXPECT_NE(second, first);

    // A sentence in the palette, five minutes later: the palette's promise
    // to stop the running entry.
    now = *now.addingSeconds(300);
    auto* palette = dynamic_cast<Quorvel::QuickEntryController*>(&app->desktop().quickEntry());
    ASSERT_NE(palette, nullptr);
    palette->show();
    QQuickWindow* paletteWindow = palette->window();
    ASSERT_NE(paletteWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(paletteWindow));
    paletteWindow->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(paletteWindow));
    auto* field = findIn<QQuickItem>(paletteWindow, QStringLiteral("quickEntryField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
    for (const char c : std::string("Review PR")) QTest::keyClick(paletteWindow, c);
    ASSERT_TRUE(runUntil([&] { return field->property("text").toString() == QStringLiteral("Review PR"); }));
    QTest::keyClick(paletteWindow, Qt::Key_Return);
    expectOnlyRunning(QStringLiteral("Review PR"));
    EXPECT_EQ(serverStop(second), isoText(now));
    EXPECT_TRUE(serverStop(first).has_value());
}

TEST_F(OneRunningEntryScreenTest, AListThatHoldsTwoOpenEntriesShowsOnlyTheRunningOneAsRunning)
{
    // Listed open, as another device's list may hold it a moment: the
    // running entry is the later one.
    seed(QStringLiteral("older"), QStringLiteral("Older"), 0, std::nullopt);
    seed(QStringLiteral("newer"), QStringLiteral("Newer"), 20, std::nullopt);
    server.account().setRunningEntry(email, QuorvelStandin::compactJson(*server.timeEntries().entry(workspace, QStringLiteral("newer"))));
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    ASSERT_TRUE(runUntil([&] { return runningDescription() == QStringLiteral("Newer"); }));
    ASSERT_TRUE(runUntil([&] { return runningRows() == QStringList{QStringLiteral("newer")}; }))
        << runningRows().join(u' ').toStdString();
    // The older one shows stopped where the newer began.
    const auto listed = std::find_if(app->model().tracker()->entries().begin(), app->model().tracker()->entries().end(),
                                     [](const auto& entry) { return entry.id == QStringLiteral("older"); });
    ASSERT_NE(listed, app->model().tracker()->entries().end());
    ASSERT_TRUE(listed->stop.has_value());
    EXPECT_EQ(*listed->stop, minute(20));
}
