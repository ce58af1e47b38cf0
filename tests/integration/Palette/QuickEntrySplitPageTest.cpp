// The split page's rows: each part's time and share as typed, the rules the
// parts break and the locked period, and the rows that add or remove a part
// or hand the split to the full editor.
#include "integration/Palette/SentenceRowsHarness.h"

using namespace QuickEntryTesting;

namespace {

// Checks the split page as rows built from a SplitDraft together with the palette's state.
// twoHours() and draftOf() make an entry, wrap it in a draft and push the split page; page() then
// builds the rows afresh, so they follow changes to the draft, the typed share, the chosen part,
// the clock and the running timer. Draft and page share one object, so a test sees what an action
// did to the parts. Actions go through runAction(), and the tests then look at the parts, the open
// pages, the error and the number of closes.
class QuickEntrySplitPageTest : public SentenceRowsHarness {
protected:
    // An entry without a stop is a running one. The id is “e1” for any draft made here, which
    // matters when a timer with that id runs at the same time.
    std::shared_ptr<SplitDraft> draftOf(std::vector<SplitPart> list, Instant start, std::optional<Instant> stop)
    {
        TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("e1"), start, stop);
        entry.description = QStringLiteral("Fix login");
        auto draft = std::make_shared<SplitDraft>(entry, std::move(list));
        quick->push(QuickEntry::SplitPage{draft});
        return draft;
    }
    std::shared_ptr<SplitDraft> twoHours(std::initializer_list<qint64> shares)
    {
        // 12:00 to 14:00 is 120 minutes, so 75% comes to 1:30 and 25% to 0:30.
        return draftOf(parts(shares), QuorvelTest::at(2030, 1, 7, 12, 0), QuorvelTest::at(2030, 1, 7, 14, 0));
    }

    std::vector<QuickSection> page(const std::shared_ptr<SplitDraft>& draft) const
    {
        return rowsNow().splitPage(draft);
    }
    static QStringList metas(const std::vector<QuickSection>& sections)
    {
        QStringList list;
        // A row without meta gives “-”, so the list keeps one item for each part and a gap shows
        // up in its place.
        for (const QuickRow& row : sections.at(0).rows) list.append(row.meta.value_or(QStringLiteral("-")));
        return list;
    }
};

TEST_F(QuickEntrySplitPageTest, EachPartShowsItsTimeAndShare)
{
    auto draft = twoHours({75, 25});
    const auto sections = page(draft);
    ASSERT_EQ(ids(sections), (QStringList{QStringLiteral("parts"), QStringLiteral("split-more")}));
    EXPECT_FALSE(sections[0].title);
    EXPECT_FALSE(sections[1].title);
    EXPECT_EQ(metas(sections), (QStringList{QStringLiteral("1:30   75%"), QStringLiteral("0:30   25%")}));

    const QuickRow& first = sections[0].rows[0];
    EXPECT_EQ(first.id, QStringLiteral("part:0"));
    EXPECT_EQ(first.title, QStringLiteral("Acme Corp"));
    EXPECT_EQ(first.color, tracker->catalog().project(QStringLiteral("p1"))->color);
    EXPECT_FALSE(first.detail);
    EXPECT_EQ(first.tone, QuickRow::Tone::normal);
    EXPECT_FALSE(first.symbol);
    EXPECT_EQ(first.primary.label, QStringLiteral("Save split"));
    EXPECT_FALSE(first.primary.keepOpen);
    ASSERT_TRUE(first.secondary);
    EXPECT_EQ(first.secondary->label, QStringLiteral("Open the full editor"));
    EXPECT_FALSE(first.secondary->keepOpen);
    EXPECT_TRUE(first.more.empty());
    EXPECT_EQ(sections[0].rows[1].title, QStringLiteral("Beta"));

    // A task the catalog holds follows its project.
    std::vector<SplitPart> withTask = parts({60, 40});
    withTask[0].taskId = QStringLiteral("t1");
    // The same draft gets new parts, and the next page() call shows them without the page being
    // pushed again.
    draft->setParts(withTask);
    EXPECT_EQ(page(draft)[0].rows[0].title, QStringLiteral("Acme Corp · Login page"));
}

TEST_F(QuickEntrySplitPageTest, ATypedShareShowsOnTheChosenPartWithoutChangingTheDraft)
{
    auto draft = twoHours({50, 50});
    quick->setQuery(QStringLiteral("70"));
    // The typed share goes to the chosen part. 70% of 120 minutes is 84, shown as 1:24, and the
    // other part takes the remaining 30%, or 0:36.
    quick->selectPart(1);
    const auto sections = page(draft);
    EXPECT_EQ(metas(sections), (QStringList{QStringLiteral("0:36   30%"), QStringLiteral("1:24   70%")}));
    // The typed share is worked into what the page shows, not into the draft, which keeps 50 and
    // 50.
    EXPECT_EQ(percents(draft->parts()), (std::vector<qint64>{50, 50}));
}

TEST_F(QuickEntrySplitPageTest, ARunningEntrysTimesGrowAndAnEmptyOneShowsNone)
{
    auto draft = draftOf(parts({50, 50}), QuorvelTest::at(2030, 1, 7, 13, 0), std::nullopt);
    EXPECT_EQ(metas(page(draft)), (QStringList{QStringLiteral("0:30   50%"), QStringLiteral("0:30   50%")}));
    // Moving the clock is enough to change the times: from 13:00 to 15:00 is two hours, so half is
    // 1:00.
    now = QuorvelTest::at(2030, 1, 7, 15, 0);
    EXPECT_EQ(metas(page(draft)), (QStringList{QStringLiteral("1:00   50%"), QStringLiteral("1:00   50%")}));

    // The running timer's latest state counts, not the draft's copy.
    TimeEntryResponse running = draft->entry();
    // The timer has the draft's id but starts at 11:00. Up to 15:00 that is four hours, so half is
    // 2:00, where the draft's own start would still give 1:00.
    running.start = QuorvelTest::at(2030, 1, 7, 11, 0);
    run(running);
    EXPECT_EQ(metas(page(draft)), (QStringList{QStringLiteral("2:00   50%"), QStringLiteral("2:00   50%")}));
    // The drafts below use the id “e1” again, so the timer is stopped first to keep its times out
    // of theirs.
    stopRunning();

    const Instant at = QuorvelTest::at(2030, 1, 7, 12, 0);
    auto empty = draftOf(parts({50, 50}), at, at);
    EXPECT_EQ(metas(page(empty)), (QStringList{QStringLiteral("0:00   50%"), QStringLiteral("0:00   50%")}));
    // A stop before the start counts as no time at all, not as a negative time. The shares stay as
    // they are.
    auto negative = draftOf(parts({50, 50}), at, QuorvelTest::at(2030, 1, 7, 11, 0));
    EXPECT_EQ(metas(page(negative)), (QStringList{QStringLiteral("0:00   50%"), QStringLiteral("0:00   50%")}));
}

TEST_F(QuickEntrySplitPageTest, APartWhoseProjectIsGoneIsNoProjectInGrey)
{
    std::vector<SplitPart> list = parts({50, 50});
    list[1].projectId = QStringLiteral("deleted");
    // The task still exists in the catalog under p1, but with the part's project gone its name is
    // not shown either.
    list[1].taskId = QStringLiteral("t1");
    auto draft = twoHours({50, 50});
    draft->setParts(list);
    // The row is copied, because page() returns a temporary and a reference into it would dangle
    // after this statement.
    const QuickRow row = page(draft)[0].rows[1];
    EXPECT_EQ(row.title, QStringLiteral("No project"));
    EXPECT_EQ(row.color, QStringLiteral("#8E8E93"));
}

TEST_F(QuickEntrySplitPageTest, APartThatBreaksARuleBlocksEverySave)
{
    QuorvelAPI::WorkspaceSettingsResponse settings;
    settings.requireProject = true;
    settings.requireTask = true;
    setRules(settings);
    std::vector<SplitPart> list = parts({40, 30, 30});
    list[2].projectId.reset();
    // Three cases side by side: part 0 is on Beta, which has no open task and so passes the task
    // rule, part 1 lacks a task, and part 2 lacks a project.
    list[1].projectId = QStringLiteral("p1"); // Acme has an open task
    list[0].projectId = QStringLiteral("p2");
    auto draft = twoHours({40, 30, 30});
    draft->setParts(list);

    const auto sections = page(draft);
    // Two parts break rules: the title is the message of the lower one.
    EXPECT_EQ(sections[0].title, QStringLiteral("A task is required on this project."));
    const auto& rows = sections[0].rows;
    EXPECT_EQ(rows[0].tone, QuickRow::Tone::normal);
    EXPECT_FALSE(rows[0].detail);
    EXPECT_EQ(rows[1].tone, QuickRow::Tone::blocked);
    EXPECT_EQ(rows[1].detail, QStringLiteral("A task is required on this project."));
    EXPECT_EQ(rows[2].tone, QuickRow::Tone::blocked);
    EXPECT_EQ(rows[2].detail, QStringLiteral("A project is required in this workspace."));
    // One broken part blocks the save for the whole split, so part 0 says so too although its own
    // tone is normal.
    for (const QuickRow& row : rows) {
        EXPECT_EQ(row.primary.label, QStringLiteral("Can’t save"));
        EXPECT_TRUE(row.primary.keepOpen);
    }
    // The blocked action can be run but has no effect: the palette stays open, no error appears
    // and the split page is still the one page.
    runAction(rows[2], rows[2].primary);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(quick->frames().size(), 1u);
}

TEST_F(QuickEntrySplitPageTest, ALockedEntryCannotBeSavedEvenWithoutRuleErrors)
{
    QuorvelAPI::WorkspaceSettingsResponse settings;
    // The entry lies on 7 January, the day before this date, and so falls in the locked period.
    settings.lockedBefore = QStringLiteral("2030-01-08");
    settings.requireProject = true;
    setRules(settings);
    std::vector<SplitPart> list = parts({50, 50});
    list[1].projectId.reset();
    auto draft = twoHours({50, 50});
    const auto clean = page(draft);
    EXPECT_EQ(clean[0].title, QStringLiteral("Time before 8 January 2030 is locked. Ask an admin to change it."));
    EXPECT_EQ(clean[0].rows[0].primary.label, QStringLiteral("Can’t save"));
    // The lock concerns the entry as a whole, so it shows in the section's title and not on a
    // part.
    EXPECT_FALSE(clean[0].rows[0].detail);
    // The lock message wins over a part's rule message.
    draft->setParts(list);
    const auto broken = page(draft);
    EXPECT_EQ(broken[0].title, QStringLiteral("Time before 8 January 2030 is locked. Ask an admin to change it."));
    // The part's own message is still shown on its row when the lock takes the title.
    EXPECT_EQ(broken[0].rows[1].detail, QStringLiteral("A project is required in this workspace."));
}

TEST_F(QuickEntrySplitPageTest, TheLastRowAddsAPartOrLeadsToTheFullEditor)
{
    auto draft = twoHours({50, 50});
    const auto two = page(draft);
    ASSERT_EQ(two[1].rows.size(), 1u);
    const QuickRow add = two[1].rows[0];
    EXPECT_EQ(add.id, QStringLiteral("split-add"));
    EXPECT_EQ(add.title, QStringLiteral("Add another project…"));
    EXPECT_EQ(add.symbol, QStringLiteral("plus"));
    EXPECT_EQ(add.meta, QStringLiteral("+"));
    EXPECT_EQ(add.primary.label, QStringLiteral("Choose"));
    EXPECT_TRUE(add.primary.keepOpen);
    EXPECT_FALSE(add.secondary);
    EXPECT_FALSE(add.color);
    // With two parts there is nothing to remove: a split needs at least two.
    EXPECT_TRUE(two[0].rows[0].more.empty());

    runAction(add, add.primary);
    EXPECT_EQ(quick->pageTitle(), QStringLiteral("Split with"));
    auto* pick = std::get_if<QuickEntry::ProjectPage>(&quick->frames().back().page);
    ASSERT_TRUE(pick);
    // Calls the page's callback directly, as choosing Beta there would. The part lands in the
    // draft this test holds.
    pick->pick(QStringLiteral("p2"), std::nullopt);
    ASSERT_EQ(draft->parts().size(), 3u);

    const auto three = page(draft);
    const QuickRow full = three[1].rows[0];
    // With three parts the page offers no fourth. The same place now leads to the full editor.
    EXPECT_EQ(full.id, QStringLiteral("split-full"));
    EXPECT_EQ(full.title, QStringLiteral("More parts in the full editor…"));
    EXPECT_EQ(full.symbol, QStringLiteral("arrow.up.left.and.arrow.down.right"));
    EXPECT_FALSE(full.meta);
    EXPECT_EQ(full.primary.label, QStringLiteral("Open the full editor"));
    EXPECT_FALSE(full.primary.keepOpen);
    for (const QuickRow& row : three[0].rows) {
        ASSERT_EQ(row.more.size(), 1u);
        EXPECT_EQ(row.more[0].label, QStringLiteral("Remove this part"));
        EXPECT_TRUE(row.more[0].keepOpen);
    }

    // Copied before the action runs, so the editor's parts are compared with what the page showed
    // and not with a draft changed since.
    const std::vector<SplitPart> shown = draft->parts();
    runAction(full, full.primary);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].entry->id, QStringLiteral("e1"));
    EXPECT_EQ(opened[0].split, shown);
    EXPECT_FALSE(opened[0].startSplit);
    EXPECT_FALSE(opened[0].stopping);
    EXPECT_EQ(shownMain(), 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(QuickEntrySplitPageTest, RemovingAPartKeepsATypedShare)
{
    auto draft = twoHours({40, 30, 30});
    quick->setQuery(QStringLiteral("60"));
    const QuickRow last = page(draft)[0].rows[2];
    ASSERT_EQ(last.more.size(), 1u);
    // The actions page lies on top of the split page when the action runs, so the typed 60 must
    // still count from underneath, and the action must close this page again.
    quick->push(QuickEntry::ActionsPage{last});
    runAction(last, last.more[0]);
    // The share typed for part 0 counted (60, 20 and 20 before part 2 went,
    // where the draft alone gives 57 and 43); back on the split page.
    EXPECT_EQ(percents(draft->parts()), (std::vector<qint64>{75, 25}));
    EXPECT_EQ(draft->parts()[1].projectId, QStringLiteral("p2"));
    ASSERT_EQ(quick->frames().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<QuickEntry::SplitPage>(quick->frames().back().page));
}

TEST_F(QuickEntrySplitPageTest, ASaveTheStoreRefusesKeepsThePageAndTheDraft)
{
    auto draft = twoHours({50, 50});
    quick->setQuery(QStringLiteral("80"));
    const QuickRow row = page(draft)[0].rows[0];
    runAction(row, row.primary);
    ASSERT_TRUE(quick->error());
    EXPECT_EQ(closes, 0);
    // The typed 80 is not written into the draft by a failed save, so the draft is as it was
    // before the attempt.
    EXPECT_EQ(percents(draft->parts()), (std::vector<qint64>{50, 50}));
    EXPECT_EQ(quick->frames().size(), 1u);
}

} // namespace
