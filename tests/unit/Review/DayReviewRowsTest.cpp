// The rows of one day of the review: which entries are covered, week
// reviews without context, the order of equal starts, and what answered
// and context rows show.
#include "Records/WorkspaceSummary.h"
#include "Review/DayReviewRows.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "support/AdvisorFixture.h"
#include "support/TrackerProbe.h"

#include <gtest/gtest.h>

using Quorvel::ReviewItem;
using Quorvel::ReviewOutcome;
using Quorvel::SavedChange;
using Quorvel::SplitOffer;
using Quorvel::UntrackedBlock;
using Quorvel::DayReviewView::Row;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelTest::march;
using QuorvelTest::marchDay;

namespace {

// Fills the fields by hand. A missing stop makes a running entry, and leaving out the project
// makes one without any.
TimeEntryResponse rowEntry(const QString& id, const QString& description, Instant start, std::optional<Instant> stop,
                        std::optional<QString> project = std::nullopt)
{
    TimeEntryResponse e;
    e.id = id;
    e.workspaceId = QStringLiteral("w1");
    e.description = description;
    e.projectId = std::move(project);
    e.start = start;
    e.stop = stop;
    e.version = QStringLiteral("1");
    return e;
}

// Needs a stopped entry, because the stop is read without a check. The suggestion has only a range
// and no parts, which is enough for ids, order and times.
ReviewItem split(const TimeEntryResponse& e)
{
    QuorvelKit::SplitSuggestion suggestion;
    suggestion.range = {e.start, *e.stop};
    return ReviewItem::split(SplitOffer{e, suggestion});
}

ReviewItem untrackedBetween(Instant from, Instant to)
{
    UntrackedBlock block;
    block.day = marchDay(5);
    block.stretch.range = {from, to};
    // Minutes since midnight, from microseconds: 60'000'000 of them make a minute, so a start at
    // 13:00 gives 780. The minute is part of the item's id.
    block.minute = int((from.micros - march(5, 0).micros) / 60'000'000);
    return ReviewItem::untracked(block);
}

// Holds a tracker without services behind it, as a member of the workspace. The tests put entries
// and projects into it directly and read back the rows built from them.
class DayReviewRows : public ::testing::Test {
protected:
    DayReviewRows()
        : tracker(nullptr, nullptr, nullptr,
                  QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                               QuorvelAPI::WorkspaceRole::member},
                  QuorvelTest::utcTime())
    {
        QuorvelAPI::ProjectResponse acme;
        acme.id = QStringLiteral("acme");
        acme.name = QStringLiteral("Acme");
        acme.color = QStringLiteral("#4A90D9");
        // The only project in the catalog; another id stands for a project that is not there.
        tracker.catalog().setProjects({acme});
    }

    // Goes through the probe, and copies the entries into the list type the tracker uses.
    void setEntries(std::vector<TimeEntryResponse> entries)
    {
        QuorvelTest::probe(tracker).setServerEntries(QuorvelKit::Tracker::EntryList(entries.begin(), entries.end()));
    }

    // Keeps the order of the rows, and the prefix of an id tells the kind of row, so one
    // comparison checks both.
    static QStringList ids(const std::vector<Row>& rows)
    {
        QStringList found;
        for (const Row& row : rows) found.append(row.id());
        return found;
    }

    QuorvelKit::Tracker tracker;
};

} // namespace

TEST_F(DayReviewRows, CoveredEntriesAndEntriesAddedByATakenItemAreNoContext)
{
    const TimeEntryResponse offered = rowEntry("e1", "Review", march(5, 9), march(5, 10));
    // e3 is passed after n1 though it starts an hour earlier, so the rows below cannot just follow
    // the order of this list.
    setEntries({offered, rowEntry("e2", "Standup", march(5, 11), march(5, 11, 15)),
                rowEntry("n1", "Added", march(5, 13), march(5, 14)), rowEntry("e3", "Lunch", march(5, 12), march(5, 13))});
    const ReviewItem taken = untrackedBetween(march(5, 13), march(5, 14));
    // The saved change names n1 as the entry it added. That link, not the equal times, is what
    // keeps n1 from showing twice.
    const std::vector<ReviewOutcome> answered{
        ReviewOutcome{taken, ReviewOutcome::Taken{QStringLiteral("Added 1:00 to Acme"), SavedChange{std::nullopt, {"n1"}}}}};

    // e1 is covered by its pending split and n1 by the done row, which leaves e2 and e3 as
    // context. By start the rows read 09:00, 11:00, 12:00 and 13:00.
    EXPECT_EQ(ids(Quorvel::DayReviewView::rows(marchDay(5), {split(offered)}, answered, 1, tracker)),
              (QStringList{"split|e1", "entry|e2", "entry|e3", "done|" + taken.id()}));
    // A week: no context rows at all.
    EXPECT_EQ(ids(Quorvel::DayReviewView::rows(marchDay(5), {split(offered)}, answered, 7, tracker)),
              (QStringList{"split|e1", "done|" + taken.id()}));
}

TEST_F(DayReviewRows, EqualStartsOrderItemThenDoneThenEntryAndDoneRowsKeepTheirOrder)
{
    // The rows share the 09:00 start, but their ends differ: 09:30 here, 09:40 for the pending
    // item and 09:20 for the done ones. An order by end would put the pending item last instead of
    // first.
    setEntries({rowEntry("e9", "Context", march(5, 9), march(5, 9, 30))});
    const ReviewItem pending = untrackedBetween(march(5, 9), march(5, 9, 40));
    // Copies the block out before the temporary item is gone, so it can be changed below.
    UntrackedBlock other = *untrackedBetween(march(5, 9), march(5, 9, 20)).untrackedBlock();
    other.minute += 1; // another identity, the same start
    const ReviewItem first = ReviewItem::untracked(other);
    UntrackedBlock later = other;
    // The three items now have the minutes 540, 541 and 542. Their ids differ while their ranges
    // still start together.
    later.minute += 1;
    const ReviewItem second = ReviewItem::untracked(later);
    // The outcomes are of different kinds, so the order kept below is that of this list, whatever
    // was answered.
    const std::vector<ReviewOutcome> answered{ReviewOutcome{first, ReviewOutcome::NotNow{}},
                                              ReviewOutcome{second, ReviewOutcome::Changed{}}};
    const auto rows = Quorvel::DayReviewView::rows(marchDay(5), {pending}, answered, 1, tracker);
    EXPECT_EQ(ids(rows), (QStringList{pending.id(), "done|" + first.id(), "done|" + second.id(), "entry|e9"}));
}

TEST_F(DayReviewRows, ContextRowsReadNowWhileRunningAndNoDescriptionWhenEmpty)
{
    const QuorvelKit::UserTime time = QuorvelTest::utcTime();
    const QVariantMap running
        = Quorvel::DayReviewView::contextRow(rowEntry("r", "", march(5, 9, 5), std::nullopt, QStringLiteral("acme")),
                                             tracker.catalog(), time);
    // A running entry has no stop to show, so "now" takes its place.
    EXPECT_EQ(running.value("times").toString(), QStringLiteral("09:05 \u2013 now"));
    EXPECT_EQ(running.value("description").toString(), QStringLiteral("No description"));
    EXPECT_EQ(running.value("label").toString(), QStringLiteral("project"));
    // The colour comes from the catalog, found by the entry's project id.
    EXPECT_EQ(running.value("barColor").toString(), QStringLiteral("#4A90D9"));

    const QVariantMap deleted = Quorvel::DayReviewView::contextRow(
        rowEntry("d", "Gone", march(5, 14), march(5, 15), QStringLiteral("deleted")), tracker.catalog(),
        QuorvelTest::utcTime(1, true));
    // The entry still names a project, but the catalog lacks it, so the row looks like one without
    // a project: no colour and the label "none".
    EXPECT_EQ(deleted.value("barColor").toString(), QString());
    EXPECT_EQ(deleted.value("label").toString(), QStringLiteral("none"));
    // The time settings of this case use the 12-hour clock, so 14:00 and 15:00 read as pm.
    EXPECT_EQ(deleted.value("times").toString(), QStringLiteral("2:00 pm \u2013 3:00 pm"));
}

TEST_F(DayReviewRows, DoneRowsShowWhatWasDone)
{
    const QuorvelKit::UserTime time = QuorvelTest::utcTime();
    // The empty description shows up as "No description" in the times of its done rows.
    const ReviewItem offered = split(rowEntry("e1", "", march(5, 9), march(5, 10)));
    const ReviewItem stretch = untrackedBetween(march(5, 13), march(5, 14));
    struct Case {
        const char* name;
        ReviewOutcome outcome;
        QString icon;
        QString title;
        QString times;
        bool hasUndo;
        QString help;
        bool dashed;
    };
    // A change saved in the editor has no undo and no help text. Taken and put-off items can be
    // undone, each with its own help, and only put-off rows are dashed. A taken stretch shows no
    // times, while a put-off one shows its range and "Not tracked".
    const Case cases[] = {
        {"changed", {offered, ReviewOutcome::Changed{}}, "checkmark.circle.fill", "Saved in the editor",
         "09:00\u201310:00 \u00B7 No description", false, "", false},
        {"put off", {offered, ReviewOutcome::NotNow{}}, "moon.zzz", "Not Now", "09:00\u201310:00 \u00B7 No description",
         true, "Bring it back into the review", true},
        {"taken", {offered, ReviewOutcome::Taken{"Split 50/50", {}}}, "checkmark.circle.fill", "Split 50/50",
         "09:00\u201310:00 \u00B7 No description", true, "Put the time back as it was", false},
        {"taken untracked", {stretch, ReviewOutcome::Taken{"Added 1:00", {}}}, "checkmark.circle.fill", "Added 1:00", "",
         true, "Put the time back as it was", false},
        {"put off untracked", {stretch, ReviewOutcome::NotNow{}}, "moon.zzz", "Not Now",
         "13:00\u201314:00 \u00B7 Not tracked", true, "Bring it back into the review", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap row = Quorvel::DayReviewView::doneRow(c.outcome, time);
        EXPECT_EQ(row.value("icon").toString(), c.icon);
        EXPECT_EQ(row.value("title").toString(), c.title);
        EXPECT_EQ(row.value("times").toString(), c.times);
        EXPECT_EQ(row.value("hasUndo").toBool(), c.hasUndo);
        EXPECT_EQ(row.value("undoHelp").toString(), c.help);
        EXPECT_EQ(row.value("dashed").toBool(), c.dashed);
        // The label is the title with a prefix, and it is filled even for the row that has no
        // undo.
        EXPECT_EQ(row.value("undoLabel").toString(), "Undo: " + c.title);
    }
}
