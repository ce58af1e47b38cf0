// What typed text lists: the commands first, the preview before or after the
// ranked projects, earlier entries and timer rows, the sentence as written
// last; and the project and task rows that start a timer.
#include "integration/Palette/SentenceRowsHarness.h"

#include "QuickEntry/PaletteUsage.h"

using namespace QuickEntryTesting;

namespace {

// Checks which sections the palette lists for a typed sentence, in what order, and what the
// project and task rows hold. A test first sets the state the rows are built from (chips,
// projects, saved usage, server entries, a running timer), then calls typed(), which puts the text
// into the palette and builds fresh sections from it. Section ids give the order, while row titles
// and details give the content. Chips must be in place before typed() is called, and a test that
// tries several texts with different chips calls prepare() between them.
class QuickEntrySentenceSectionsTest : public SentenceRowsHarness {
protected:
    // The query is set before rowsNow() is called, so the sections reflect this text. The vector
    // is returned by value: a pointer into the result of a call written inline must be used within
    // the same statement.
    std::vector<QuickSection> typed(const QString& text)
    {
        quick->setQuery(text);
        return rowsNow().sentenceSections();
    }

    void addProject(const QString& id, const QString& name)
    {
        // The current list is copied, extended and handed back whole, so the projects already in
        // the catalog stay beside the new one.
        auto projects = tracker->catalog().projects();
        QuorvelAPI::ProjectResponse project;
        project.id = id;
        project.name = name;
        project.color = QStringLiteral("#336699");
        projects.push_back(project);
        setProjects(projects);
    }

    // One use of the row, `secondsAgo` before now, then the palette again.
    void usedBefore(const QString& rowId, double secondsAgo)
    {
        // Starts from an empty usage and does not load the stored one, so a second call in the
        // same test leaves one use of the new age, not two uses.
        QuorvelKit::PaletteUsage usage;
        usage.record(rowId, QuorvelTest::plusSeconds(now, -secondsAgo));
        // Saved before openPalette(), so the usage is already stored when the palette opens.
        usage.save(QStringLiteral("w1"), *defaults);
        openPalette();
    }

    static QStringList titles(const QuickSection* section)
    {
        // A missing section gives an empty list, so a comparison fails with a readable difference
        // where a null pointer would otherwise be read.
        QStringList list;
        if (section)
            for (const QuickRow& row : section->rows) list.append(row.title);
        return list;
    }
};

TEST_F(QuickEntrySentenceSectionsTest, OnlyAChipPutsThePreviewFirstAndRanksNothing)
{
    // The chip alone is enough for a preview. With empty text there is nothing to match projects
    // or entries against, so no ranked section joins it.
    quick->addChip(EntrySentence::ProjectChip{QStringLiteral("p1"), std::nullopt});
    const auto sections = typed(QString());
    ASSERT_EQ(ids(sections), QStringList{QStringLiteral("preview")});
    // The preview has no heading when it leads the list. It is titled “Start” when it comes after
    // other sections.
    EXPECT_FALSE(sections[0].title);
    const QuickRow& row = sections[0].rows.at(0);
    EXPECT_EQ(row.id, QStringLiteral("sentence.entry"));
    EXPECT_TRUE(row.stacked);
    EXPECT_EQ(row.title, QStringLiteral("Start timer"));
    // The detail joins the project, the billable state and the start. “Billable” shows although no
    // billable chip was added.
    EXPECT_EQ(row.detail, QStringLiteral("Acme Corp · Billable · now"));
}

TEST_F(QuickEntrySentenceSectionsTest, ASplitOrReportCommandTakesThePreviewAway)
{
    runFrom(13, 10);
    // The earlier test shows that a project chip alone brings up a preview, so its absence here is
    // due to the command.
    quick->addChip(EntrySentence::ProjectChip{QStringLiteral("p2"), std::nullopt});
    EXPECT_EQ(ids(typed(QStringLiteral("split 30"))), QStringList{QStringLiteral("commands")});
    // Starts the palette over, so the project chip of the first case plays no part in the second.
    quick->prepare();
    quick->addChip(EntrySentence::ClientChip{QStringLiteral("c1")});
    EXPECT_EQ(ids(typed(QStringLiteral("standup 9:00-10:00"))), QStringList{QStringLiteral("commands")});

    // A start command leaves the preview, titled after the commands.
    quick->prepare();
    const auto shift = typed(QStringLiteral("+15"));
    // A lower bound, because further sections may follow these two. It also stops the test before
    // shift[0] and shift[1] are read from a shorter list.
    ASSERT_GE(shift.size(), 2u);
    EXPECT_EQ(shift[0].id, QStringLiteral("commands"));
    EXPECT_EQ(shift[1].id, QStringLiteral("preview"));
    EXPECT_EQ(shift[1].title, QStringLiteral("Start"));
}

// The bound is inclusive. At 55 + 5 = 60 the preview already steps behind the projects, and
// anything lower puts it first. The two halves use the same text and project and differ only in
// the age of the one use.
TEST_F(QuickEntrySentenceSectionsTest, ABestScoreOfSixtyPutsThePreviewAfterTheSections)
{
    addProject(QStringLiteral("q"), QStringLiteral("Quarterly Planning Review"));
    // Initials match (55) plus one use just now (15 × 1/3).
    usedBefore(QStringLiteral("project:q"), 0);
    const auto at60 = typed(QStringLiteral("qpr"));
    ASSERT_EQ(ids(at60), (QStringList{QStringLiteral("projects"), QStringLiteral("preview")}));
    EXPECT_EQ(at60[1].title, QStringLiteral("Start"));
    EXPECT_EQ(at60[0].title, QStringLiteral("Projects"));
    EXPECT_EQ(titles(&at60[0]), QStringList{QStringLiteral("Quarterly Planning Review")});
    // Behind the projects the preview is a plain row; the stacked form is checked where it leads.
    EXPECT_FALSE(at60[1].rows.at(0).stacked);

    // The use an hour ago weighs a little less: the preview goes first.
    usedBefore(QStringLiteral("project:q"), 3600);
    const auto below = typed(QStringLiteral("qpr"));
    ASSERT_EQ(ids(below), (QStringList{QStringLiteral("preview"), QStringLiteral("projects")}));
    EXPECT_FALSE(below[0].title);
}

// Two ties are built here: one that the timer section's extra points break, and one with equal
// section scores, where the fixed order of projects before entries decides.
TEST_F(QuickEntrySentenceSectionsTest, SectionsSortByScoreAndKeepTheirOrderOnATie)
{
    addProject(QStringLiteral("s"), QStringLiteral("Startup"));
    // "Start timer" and "Startup" both begin with the word: the timer's
    // section gets 5 more.
    const auto tie = typed(QStringLiteral("start"));
    // The preview comes last here, as it does in the test above once the best score reaches sixty.
    EXPECT_EQ(ids(tie), (QStringList{QStringLiteral("timer"), QStringLiteral("projects"), QStringLiteral("preview")}));
    EXPECT_EQ(section(tie, QStringLiteral("timer"))->title, QStringLiteral("Timer"));

    // A project and an earlier entry of the same score: projects first.
    addProject(QStringLiteral("d"), QStringLiteral("Docs"));
    // Yesterday's, so that no timer row offers to split it.
    TimeEntryResponse earlier =
        QuorvelTest::timeEntry(QStringLiteral("e1"), QuorvelTest::at(2030, 1, 6, 9, 0), QuorvelTest::at(2030, 1, 6, 10, 0));
    // The description equals the project's name, so both rows match “docs” equally well and the
    // text cannot decide the order.
    earlier.description = QStringLiteral("Docs");
    setServerEntries({earlier});
    const auto equal = typed(QStringLiteral("docs"));
    EXPECT_EQ(ids(equal), (QStringList{QStringLiteral("projects"), QStringLiteral("entries"), QStringLiteral("preview")}));
    EXPECT_EQ(section(equal, QStringLiteral("entries"))->title, QStringLiteral("Earlier entries"));
}

TEST_F(QuickEntrySentenceSectionsTest, OnlyTheSixtyMostRecentEntriesAreRanked)
{
    std::vector<TimeEntryResponse> entries;
    for (int i = 0; i < 61; ++i) {
        // Starts run back one hour at a time from 12:00 on 7 January: entry 59 starts at 01:00 on
        // 5 January and entry 60 at 00:00. A higher index is therefore an older entry.
        const Instant start = QuorvelTest::plusSeconds(QuorvelTest::at(2030, 1, 7, 12, 0), -3600.0 * i);
        TimeEntryResponse e = QuorvelTest::timeEntry(QStringLiteral("e%1").arg(i), start,
                                                     QuorvelTest::plusSeconds(start, 600));
        // Index 59 is the sixtieth most recent entry and index 60 the sixty-first, so the two
        // special names sit on either side of the limit. The other 59 share the word “Item”, far
        // more than the section lists.
        e.description = i == 59 ? QStringLiteral("Yak shaving") : i == 60 ? QStringLiteral("Zebra notes")
                                                                           : QStringLiteral("Item %1").arg(i);
        entries.push_back(e);
    }
    setServerEntries(entries);
    EXPECT_EQ(titles(section(typed(QStringLiteral("yak")), QStringLiteral("entries"))),
              QStringList{QStringLiteral("Yak shaving")});
    // The entry exists and its name matches, but it is one place too old to be ranked, so the
    // section is missing altogether and is not merely empty.
    EXPECT_EQ(section(typed(QStringLiteral("zebra")), QStringLiteral("entries")), nullptr);
    // At most four earlier entries.
    EXPECT_EQ(section(typed(QStringLiteral("item")), QStringLiteral("entries"))->rows.size(), 4u);
}

TEST_F(QuickEntrySentenceSectionsTest, TheSentenceAsWrittenComesLastWhenATimeWasRead)
{
    // Blanks at both ends, a tab and a double blank are put in on purpose. Both titles below must
    // come out trimmed, with single blanks between the words.
    const auto sections = typed(QStringLiteral("  Review\tPR  since 9:40 "));
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections.front().id, QStringLiteral("preview"));
    EXPECT_TRUE(sections.front().rows.at(0).stacked);
    // “since 9:40” was read as a time and is cut from the description here, while the row at the
    // end keeps it in the title.
    EXPECT_EQ(sections.front().rows.at(0).title, QStringLiteral("Start “Review PR”"));
    ASSERT_EQ(sections.back().id, QStringLiteral("as-written"));
    EXPECT_FALSE(sections.back().title);
    const QuickRow& row = sections.back().rows.at(0);
    EXPECT_EQ(row.id, QStringLiteral("sentence.as-written"));
    EXPECT_EQ(row.title, QStringLiteral("Start “Review PR since 9:40”"));
    EXPECT_EQ(row.detail, QStringLiteral("as written, without reading a time"));
    EXPECT_FALSE(row.secondary);
    EXPECT_FALSE(row.stacked);
    EXPECT_EQ(row.primary.label, QStringLiteral("Start timer"));

    // No time read: no such row.
    EXPECT_EQ(section(typed(QStringLiteral("Review PR")), QStringLiteral("as-written")), nullptr);
}

// ---- Project rows ----

TEST_F(QuickEntrySentenceSectionsTest, ProjectRowsOfferActiveProjectsAndOpenTasks)
{
    auto projects = tracker->catalog().projects();
    projects[0].clientId = QStringLiteral("c1");
    projects[0].color = QStringLiteral("#AA3300");
    // A done task on an active project: it must not appear, while the open t1 of the same project
    // does.
    projects[0].tasks.push_back({QStringLiteral("t2"), QStringLiteral("p1"), QStringLiteral("Done task")});
    projects[0].tasks.back().isDone = true;
    QuorvelAPI::ProjectResponse archived;
    archived.id = QStringLiteral("p3");
    archived.name = QStringLiteral("Old");
    archived.archivedAt = now;
    // The task is open, but its project is archived. Neither may be listed, so a task's own state
    // is not enough.
    archived.tasks.push_back({QStringLiteral("t3"), QStringLiteral("p3"), QStringLiteral("Old task")});
    projects.push_back(archived);
    setProjects(projects);

    const std::vector<QuickRow> rows = rowsNow().projectRows();
    // A project's open tasks follow directly after it, before the next project.
    ASSERT_EQ(ids(rows), (QStringList{QStringLiteral("project:p1"), QStringLiteral("task:t1"), QStringLiteral("project:p2")}));
    const QuickRow& acme = rows[0];
    EXPECT_EQ(acme.title, QStringLiteral("Acme Corp"));
    EXPECT_EQ(acme.detail, QStringLiteral("Globex"));
    EXPECT_EQ(acme.color, QStringLiteral("#AA3300"));
    // The client's name is a keyword, which lets a project be found by its client as well as by
    // its own name.
    EXPECT_EQ(acme.keywords, QStringList{QStringLiteral("Globex")});
    EXPECT_EQ(acme.boost, 0);
    EXPECT_EQ(acme.primary.label, QStringLiteral("Start timer"));
    EXPECT_FALSE(acme.primary.keepOpen);
    const QuickRow& task = rows[1];
    EXPECT_EQ(task.title, QStringLiteral("Login page"));
    EXPECT_EQ(task.detail, QStringLiteral("Acme Corp"));
    EXPECT_EQ(task.color, QStringLiteral("#AA3300"));
    // A task carries its project's name and the client's as keywords, and takes its colour from
    // the project.
    EXPECT_EQ(task.keywords, (QStringList{QStringLiteral("Acme Corp"), QStringLiteral("Globex")}));
    EXPECT_EQ(task.boost, -3);
    const QuickRow& beta = rows[2];
    EXPECT_FALSE(beta.detail);
    // Without a client the keyword list still holds one entry, an empty string, while the detail
    // is absent.
    EXPECT_EQ(beta.keywords, QStringList{QString()});

    // Nothing but the running timer changes between the two lists. The project row's label changes
    // with it; the task row's does not.
    runFrom(13, 10);
    const std::vector<QuickRow> whileRunning = rowsNow().projectRows();
    EXPECT_EQ(whileRunning[0].primary.label, QStringLiteral("Start timer on it"));
    EXPECT_EQ(whileRunning[1].primary.label, QStringLiteral("Start timer"));
}

TEST_F(QuickEntrySentenceSectionsTest, ATaskRanksBelowItsProjectOnAnEqualMatch)
{
    auto projects = tracker->catalog().projects();
    // The task now has the same name as its project, so the text matches both equally and the
    // task's boost of -3 is what puts it second.
    projects[0].tasks[0].name = QStringLiteral("Acme Corp");
    setProjects(projects);
    EXPECT_EQ(titles(section(typed(QStringLiteral("acme")), QStringLiteral("projects"))),
              (QStringList{QStringLiteral("Acme Corp"), QStringLiteral("Acme Corp")}));
    // Both titles read “Acme Corp”, so the check above cannot tell the order; the id can.
    EXPECT_EQ(section(typed(QStringLiteral("acme")), QStringLiteral("projects"))->rows[0].id, QStringLiteral("project:p1"));
}

} // namespace
