// A user types sentences into the palette, over the app model signed in on
// the stateful stand-in and the desktop controller: what the server holds
// after Return, and the link a report command opens.
#include "integration/Palette/QuickEntryHarness.h"

#include "Palette/QuickEntryRows.h"
#include "Palette/SplitDraft.h"
#include "support/CaughtLinks.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {

using namespace QuickEntryTesting;
using OutboxTesting::isoText;
using OutboxTesting::minute;
using Quorvel::QuickEntryRows;

class QuickEntryTypingTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        auto acme = catalogProject(QStringLiteral("p1"), QStringLiteral("Acme"));
        acme.tasks.push_back({QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("Design")});
        projects = {acme, catalogProject(QStringLiteral("p2"), QStringLiteral("Beta"))};
        clients = {{QStringLiteral("c-1"), QStringLiteral("Globex")}};
        tags.clear();
    }

    // 13:00 in Berlin on the harness's Monday (its minute 0 is 10:00), with
    // projects, a task and a client.
    void start()
    {
        now = minute(3 * 60);
        startApp();
        // A failed ASSERT inside startApp() returns from that function alone; without this check
        // the lines below would go on with an app that never came up.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tracker->catalog().project(QStringLiteral("p1")));
        makePalette();
        server.clearRequests();
        quick->prepare();
    }

    // Return: the selected row's primary action, and its outcome.
    void press(const QuickRow& row, const QuickAction& action)
    {
        // The spy has to exist before run(): an action that ends without waiting would emit
        // actionEnded at once, and the wait below would time out.
        QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
        quick->run(row, action);
        ASSERT_TRUE(runUntil([&] { return ended.count() >= 1; }));
        ASSERT_EQ(quick->error(), std::nullopt);
        settled();
    }
    void returnKey()
    {
        const auto row = quick->selectedRow();
        ASSERT_TRUE(row);
        press(*row, row->primary);
    }

    // Finds a row that need not be the selected one; the first match wins. The result is a copy,
    // so it stays usable after the palette rebuilds its rows, and an id that isn't listed gives
    // nullopt, which the callers assert on.
    std::optional<QuickRow> rowWithId(const QString& id)
    {
        for (const QuickRow& row : quick->rows())
            if (row.id == id) return row;
        return std::nullopt;
    }

    QuorvelTest::CaughtLinks links;
};

TEST_F(QuickEntryTypingTest, ARangeTypedAndReturnAddsThatEntryToday)
{
    start();
    quick->setQuery(QStringLiteral("Write docs 9:00-10:30"));
    returnKey();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(announced(), QStringList{QStringLiteral("Added “Write docs” · 09:00–10:30")});
    const QList<QJsonObject> entries = serverEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value(QStringLiteral("description")).toString(), QStringLiteral("Write docs"));
    // 9:00 is 60 minutes before the harness's 10:00 and 10:30 is 30 after it, hence -60 and 30.
    EXPECT_EQ(entries[0].value(QStringLiteral("start")).toString(), isoText(minute(-60)));
    EXPECT_EQ(entries[0].value(QStringLiteral("stop")).toString(), isoText(minute(30)));
}

TEST_F(QuickEntryTypingTest, SplitWithAProjectChipSharesTheRunningEntry)
{
    // Started at minute 120, 12:00, with no stop, so it is running. It is seeded before start() so
    // that the tracker already knows it when the palette is made.
    seed(QStringLiteral("r1"), QStringLiteral("Review"), 120, std::nullopt);
    start();
    ASSERT_TRUE(tracker->running());
    // The 70 goes to the chip's project, and the remaining 100 - 70 = 30 stays with what the entry
    // had, here no project. That remainder is stored first, so the shares come out as 30, then 70.
    quick->addChip(EntrySentence::ProjectChip{QStringLiteral("p2"), std::nullopt});
    quick->setQuery(QStringLiteral("split 70"));
    ASSERT_EQ(quick->selectedRow()->id, QStringLiteral("sentence.split"));
    returnKey();
    EXPECT_EQ(announced(), QStringList{QStringLiteral("Split: No project 30% · Beta 70%")});
    const auto entry = server.timeEntries().entry(workspace, QStringLiteral("r1"));
    ASSERT_TRUE(entry);
    const QJsonArray shares = entry->value(QStringLiteral("shares")).toArray();
    ASSERT_EQ(shares.size(), 2);
    EXPECT_EQ(shares[0].toObject().value(QStringLiteral("percent")).toInt(), 30);
    EXPECT_EQ(shares[1].toObject().value(QStringLiteral("percent")).toInt(), 70);
    EXPECT_EQ(shares[1].toObject().value(QStringLiteral("projectId")).toString(), QStringLiteral("p2"));
    EXPECT_FALSE(entry->contains(QStringLiteral("stop")));
}

TEST_F(QuickEntryTypingTest, APlusMovesTheRunningStartEarlier)
{
    seed(QStringLiteral("r1"), QStringLiteral("Review"), 120, std::nullopt);
    start();
    // The entry starts at 12:00, minute 120; fifteen minutes earlier is 11:45, minute 105. The
    // entry must go on running under its old description, which the last checks confirm.
    quick->setQuery(QStringLiteral("+15"));
    ASSERT_EQ(quick->selectedRow()->title, QStringLiteral("Started 15 min earlier"));
    returnKey();
    EXPECT_EQ(announced(), QStringList{QStringLiteral("Started at 11:45")});
    const auto entry = server.timeEntries().entry(workspace, QStringLiteral("r1"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value(QStringLiteral("start")).toString(), isoText(minute(105)));
    EXPECT_FALSE(entry->contains(QStringLiteral("stop")));
    EXPECT_EQ(entry->value(QStringLiteral("description")).toString(), QStringLiteral("Review"));
}

TEST_F(QuickEntryTypingTest, AClientChipAndAPeriodOpenTheReport)
{
    start();
    quick->addChip(EntrySentence::ClientChip{QStringLiteral("c-1")});
    quick->setQuery(QStringLiteral("last month"));
    ASSERT_EQ(quick->selectedRow()->title, QStringLiteral("Report: Globex · Last month"));
    returnKey();
    // The clients parameter is the JSON array ["c-1"], percent-encoded. Both sides are compared in
    // fully encoded form so that they can't differ by notation.
    ASSERT_EQ(links.opened.size(), 1);
    // The web app's reports page of the server the app is signed in to.
    EXPECT_EQ(links.opened[0].toString(QUrl::FullyEncoded),
              model->webURL(QStringLiteral("/reports")).toString(QUrl::FullyEncoded)
                  + QStringLiteral("?period=lastMonth&clients=%5B%22c-1%22%5D"));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(announced().isEmpty());
    EXPECT_TRUE(serverEntries().isEmpty());
}

TEST_F(QuickEntryTypingTest, APickedProjectCommitsAndClosesOnce)
{
    start();
    quick->setQuery(QStringLiteral("Review PR since 12:30"));
    const auto row = quick->selectedRow();
    ASSERT_TRUE(row && row->secondary);
    // The secondary action doesn't start the timer: it opens a project page and ends there, so
    // press() sees an actionEnded while the palette stays open.
    EXPECT_EQ(row->secondary->label, QStringLiteral("Start on a project…"));
    press(*row, *row->secondary);
    EXPECT_EQ(closes, 0);
    ASSERT_EQ(quick->pageTitle(), QStringLiteral("Start “Review PR”"));
    auto* page = std::get_if<QuickEntry::ProjectPage>(&quick->frames().back().page);
    ASSERT_TRUE(page);
    // A fresh spy, made after press(), so the action that opened the page isn't counted and the
    // pick has to bring exactly one end of its own.
    QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
    page->pick(QStringLiteral("p1"), QStringLiteral("t1"));
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    settled();
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(announced(), QStringList{QStringLiteral("Timer started “Review PR” since 12:30")});
    const QList<QJsonObject> entries = serverEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(entries[0].value(QStringLiteral("taskId")).toString(), QStringLiteral("t1"));
    EXPECT_EQ(entries[0].value(QStringLiteral("start")).toString(), isoText(minute(150)));
    EXPECT_FALSE(entries[0].contains(QStringLiteral("stop")));
}

TEST_F(QuickEntryTypingTest, ATaskRowStartsATimerOnThatTask)
{
    start();
    // Lower-case text still finds the task Design. The query is a search here, so it does not
    // become the entry's description, which stays empty.
    quick->setQuery(QStringLiteral("design"));
    const auto row = rowWithId(QStringLiteral("task:t1"));
    ASSERT_TRUE(row);
    press(*row, row->primary);
    EXPECT_EQ(announced(), QStringList{QStringLiteral("Timer started on Design")});
    const QList<QJsonObject> entries = serverEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value(QStringLiteral("description")).toString(), QString());
    EXPECT_EQ(entries[0].value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(entries[0].value(QStringLiteral("taskId")).toString(), QStringLiteral("t1"));
    EXPECT_EQ(entries[0].value(QStringLiteral("start")).toString(), isoText(now));
}

TEST_F(QuickEntryTypingTest, TheSentenceAsWrittenStartsATimerWithTheWholeText)
{
    start();
    // The as-written row keeps the time phrase as words instead of reading it as a start, and the
    // two blanks after Call become one in the saved description.
    quick->setQuery(QStringLiteral("Call  Bob since 12:30"));
    const auto row = rowWithId(QStringLiteral("sentence.as-written"));
    ASSERT_TRUE(row);
    now = *now.addingSeconds(7);
    press(*row, row->primary);
    const QList<QJsonObject> entries = serverEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value(QStringLiteral("description")).toString(), QStringLiteral("Call Bob since 12:30"));
    // The moment of the action, not the one the row was built at.
    EXPECT_EQ(entries[0].value(QStringLiteral("start")).toString(), isoText(now));
}

TEST_F(QuickEntryTypingTest, SavingTheSplitPageSendsThePartsAndTheTimes)
{
    seed(QStringLiteral("e1"), QStringLiteral("Review"), 60, 180);
    start();
    const auto entry = tracker->entry(QStringLiteral("e1"));
    ASSERT_TRUE(entry);
    std::vector<QuorvelKit::SplitPart> parts(2);
    parts[0].projectId = QStringLiteral("p1");
    parts[0].percent = 50;
    parts[1].projectId = QStringLiteral("p2");
    parts[1].percent = 50;
    quick->push(QuickEntry::SplitPage{std::make_shared<Quorvel::SplitDraft>(*entry, parts)});
    // A bare number on the split page is the share of the selected part, here the first. 75% of
    // the two hours from 11:00 to 13:00 is 1:30, and the second part takes the remaining 25%.
    quick->setQuery(QStringLiteral("75"));
    const auto row = quick->selectedRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->meta, QStringLiteral("1:30   75%"));
    press(*row, row->primary);
    EXPECT_EQ(announced(), QStringList{QStringLiteral("Split: Acme 75% · Beta 25%")});
    EXPECT_EQ(closes, 1);
    const auto saved = server.timeEntries().entry(workspace, QStringLiteral("e1"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value(QStringLiteral("start")).toString(), isoText(minute(60)));
    EXPECT_EQ(saved->value(QStringLiteral("stop")).toString(), isoText(minute(180)));
    EXPECT_EQ(saved->value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    const QJsonArray shares = saved->value(QStringLiteral("shares")).toArray();
    ASSERT_EQ(shares.size(), 2);
    EXPECT_EQ(shares[0].toObject().value(QStringLiteral("percent")).toInt(), 75);
    EXPECT_EQ(shares[1].toObject().value(QStringLiteral("projectId")).toString(), QStringLiteral("p2"));
}

} // namespace
