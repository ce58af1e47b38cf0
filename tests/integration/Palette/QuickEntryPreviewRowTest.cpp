// The typed-entry preview: what it says it will do, the checks against now,
// the locked period and the required fields, the actions that lead to what
// is missing, and the commit after a project pick when the store refuses it.
#include "integration/Palette/SentenceRowsHarness.h"

using namespace QuickEntryTesting;

namespace {

using EntrySentence::Reading;

// Turns readings of a typed sentence into preview rows and checks their wording, tone and actions.
// A reading comes from the parser through read(), or is built field by field when a test needs an
// exact time. The row then depends on that reading together with now, the workspace rules, the
// catalog and the running timer, all of which a test may change between two previews. Actions are
// run through runAction(), which can push a project page onto quick; calling that page's pick adds
// a chip or commits the entry. Unless a test sets it, now is 14:00 on 7 January 2030.
class QuickEntryPreviewRowTest : public SentenceRowsHarness {
protected:
    // Asks rowsNow() on each call, so a change to now, the rules or the running timer shows up in
    // the next preview. A row already returned keeps what it said.
    QuickRow preview(const Reading& reading) const
    {
        return rowsNow().previewRow(reading, false, QStringLiteral("sentence.entry"));
    }
    QuickRow preview(const QString& text) const { return preview(read(text)); }

    // Builds the reading without the parser, so a test of the checks does not depend on how a
    // sentence is read. The day is fixed to today; a test that needs another one replaces time
    // afterwards.
    static Reading since(int hour, int minute, QString description = QStringLiteral("Review"))
    {
        Reading r;
        r.description = std::move(description);
        r.time = EntrySentence::Since{EntrySentence::DayRef(EntrySentence::Today{}),
                                      EntrySentence::TypedClock{hour, minute, false}};
        r.timeText = QStringLiteral("since");
        return r;
    }
    static Reading range(int fromHour, int fromMinute, int toHour, int toMinute,
                         QString description = QStringLiteral("Review"))
    {
        Reading r;
        r.description = std::move(description);
        r.time = EntrySentence::Range{EntrySentence::DayRef(EntrySentence::Today{}),
                                      EntrySentence::TypedClock{fromHour, fromMinute, false},
                                      EntrySentence::TypedClock{toHour, toMinute, false}};
        r.timeText = QStringLiteral("range");
        return r;
    }

    // Starts from default settings each time, so a call replaces the rules set before. A lock or a
    // requirement from an earlier step does not carry over.
    void require(bool description, bool project, bool task, bool tag)
    {
        QuorvelAPI::WorkspaceSettingsResponse settings;
        settings.requireDescription = description;
        settings.requireProject = project;
        settings.requireTask = task;
        settings.requireTag = tag;
        setRules(settings);
    }
};

// With no time in the sentence the row offers a timer. The primary closes the palette, while the
// secondary keeps it open because it first leads to a project page.
TEST_F(QuickEntryPreviewRowTest, ASentenceWithoutATimeStartsATimerNow)
{
    const QuickRow row = preview(QStringLiteral("Review PR"));
    EXPECT_EQ(row.id, QStringLiteral("sentence.entry"));
    EXPECT_EQ(row.title, QStringLiteral("Start “Review PR”"));
    EXPECT_EQ(row.detail, QStringLiteral("now"));
    EXPECT_EQ(row.tone, QuickRow::Tone::normal);
    EXPECT_EQ(row.symbol, QStringLiteral("play.fill"));
    EXPECT_FALSE(row.color);
    EXPECT_EQ(row.primary.label, QStringLiteral("Start timer"));
    EXPECT_FALSE(row.primary.keepOpen);
    ASSERT_TRUE(row.secondary);
    EXPECT_EQ(row.secondary->label, QStringLiteral("Start on a project…"));
    EXPECT_TRUE(row.secondary->keepOpen);
    EXPECT_TRUE(row.keywords.isEmpty());
    EXPECT_TRUE(row.more.empty());

    const QuickRow untitled = preview(QString());
    EXPECT_EQ(untitled.title, QStringLiteral("Start timer"));
}

// The project p1 is billable in the catalog, so "Billable" appears although the reading does not
// ask for it. A tag id that the catalog lacks is left out of the detail.
TEST_F(QuickEntryPreviewRowTest, TheDetailNamesProjectTaskTagsAndBillable)
{
    Reading r = read(QStringLiteral("Review"));
    r.projectID = QStringLiteral("p1");
    r.taskID = QStringLiteral("t1");
    r.tagIDs = {QStringLiteral("g1"), QStringLiteral("gone")};
    const QuickRow row = preview(r);
    EXPECT_EQ(row.detail, QStringLiteral("Acme Corp · Login page · #ux · Billable · now"));
    EXPECT_EQ(row.color, tracker->catalog().project(QStringLiteral("p1"))->color);
    // The reading already names a project, so there is no offer to start on one.
    EXPECT_FALSE(row.secondary);

    // A project the catalog does not hold: no name, colour or billable flag.
    r.projectID = QStringLiteral("gone");
    r.taskID.reset();
    const QuickRow unknown = preview(r);
    EXPECT_EQ(unknown.detail, QStringLiteral("#ux · now"));
    EXPECT_FALSE(unknown.color);
    // The offer depends on the reading having a project id, not on the catalog knowing it.
    EXPECT_FALSE(unknown.secondary);
    // A flag set in the reading itself counts without a known project.
    r.billable = true;
    EXPECT_EQ(preview(r).detail, QStringLiteral("#ux · Billable · now"));
}

// The limit is inclusive: 14:01 is 60 seconds after 14:00:00 and passes as "now", but 61 seconds
// after 13:59:59 and is blocked.
TEST_F(QuickEntryPreviewRowTest, ATimerMayStartUpToAMinuteAhead)
{
    now = QuorvelTest::at(2030, 1, 7, 14, 0, 0);
    const QuickRow ahead60 = preview(since(14, 1));
    EXPECT_EQ(ahead60.tone, QuickRow::Tone::normal);
    EXPECT_EQ(ahead60.primary.label, QStringLiteral("Start timer"));
    EXPECT_EQ(ahead60.detail, QStringLiteral("now"));

    now = QuorvelTest::at(2030, 1, 7, 13, 59, 59);
    const QuickRow ahead61 = preview(since(14, 1));
    EXPECT_EQ(ahead61.detail, QStringLiteral("A timer can’t start after now."));
    EXPECT_EQ(ahead61.tone, QuickRow::Tone::blocked);
    EXPECT_EQ(ahead61.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(ahead61.primary.label, QStringLiteral("Can’t save"));
    // A blocked row keeps the palette open, so the sentence can still be corrected.
    EXPECT_TRUE(ahead61.primary.keepOpen);
    EXPECT_FALSE(ahead61.secondary);
}

// The checks have an order. A start in the future is reported alone, even when a required field is
// missing or the period is locked as well.
TEST_F(QuickEntryPreviewRowTest, AnEntryAfterNowIsBlockedBeforeItsMissingFieldsOrTheLock)
{
    require(false, true, false, false);
    // One second before the entry's start. Unlike a timer, an entry gets no minute of grace, so
    // 14:00 already counts as after now.
    now = QuorvelTest::at(2030, 1, 7, 13, 59, 59);
    const QuickRow ahead = preview(range(14, 0, 15, 0));
    EXPECT_EQ(ahead.title, QStringLiteral("Add “Review”"));
    EXPECT_EQ(ahead.detail, QStringLiteral("14:00–15:00 (1:00) · That starts after now."));
    EXPECT_EQ(ahead.tone, QuickRow::Tone::blocked);
    EXPECT_EQ(ahead.primary.label, QStringLiteral("Can’t save"));

    QuorvelAPI::WorkspaceSettingsResponse settings;
    // The lock covers the whole of 2030, so the 14:00 entry breaks two rules and the message shows
    // which is checked first. These fresh settings also drop the required project.
    settings.lockedBefore = QStringLiteral("2031-01-01");
    setRules(settings);
    EXPECT_EQ(preview(range(14, 0, 15, 0)).detail, QStringLiteral("14:00–15:00 (1:00) · That starts after now."));
    const QuickRow locked = preview(range(9, 0, 10, 0));
    EXPECT_EQ(locked.detail,
              QStringLiteral("09:00–10:00 (1:00) · Time before 1 January 2031 is locked. Ask an admin to change it."));
    EXPECT_EQ(locked.primary.label, QStringLiteral("Can’t save"));
    // From 09:00:00 to 13:59:59 is one second short of five hours. The length is cut to whole
    // minutes and shown as 4:59.
    const QuickRow lockedTimer = preview(since(9, 0));
    EXPECT_EQ(lockedTimer.detail,
              QStringLiteral("since 09:00 (4:59) · Time before 1 January 2031 is locked. Ask an admin to change it."));
}

// The detail lists each missing field, but the primary action can lead to just one of them. The
// project goes first, and the description follows once a project is set.
TEST_F(QuickEntryPreviewRowTest, MissingFieldsLeadToWhatIsMissing)
{
    require(true, true, false, false);
    const QuickRow both = preview(range(9, 0, 10, 0, QString()));
    EXPECT_EQ(both.title, QStringLiteral("Add time"));
    EXPECT_EQ(both.detail, QStringLiteral("09:00–10:00 (1:00) · Needs a description · Needs a project"));
    EXPECT_EQ(both.tone, QuickRow::Tone::blocked);
    EXPECT_EQ(both.primary.label, QStringLiteral("Choose a project"));
    EXPECT_TRUE(both.primary.keepOpen);
    ASSERT_TRUE(both.secondary);
    EXPECT_EQ(both.secondary->label, QStringLiteral("Add on a project…"));

    // A timer has no missing fields.
    EXPECT_EQ(preview(since(9, 0, QString())).primary.label, QStringLiteral("Start timer"));

    // The project page's pick adds the project chip.
    runAction(both, both.primary);
    ASSERT_EQ(quick->frames().size(), 1u);
    // The pointer reaches into the top frame. A successful pick removes that frame, so the page
    // must not be read after the call.
    auto* page = std::get_if<QuickEntry::ProjectPage>(&quick->frames().back().page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, QStringLiteral("Project"));
    page->pick(QStringLiteral("p2"), std::nullopt);
    EXPECT_TRUE(quick->frames().empty());
    ASSERT_EQ(quick->chips().size(), 1);
    // The pick adds a chip and commits nothing. The row is then built again from a reading that
    // includes the project.
    EXPECT_EQ(quick->chips()[0], EntrySentence::Chip(EntrySentence::ProjectChip{QStringLiteral("p2"), std::nullopt}));

    Reading withProject = range(9, 0, 10, 0, QString());
    withProject.projectID = QStringLiteral("p2");
    const QuickRow describe = preview(withProject);
    EXPECT_EQ(describe.detail, QStringLiteral("Beta · 09:00–10:00 (1:00) · Needs a description"));
    EXPECT_EQ(describe.primary.label, QStringLiteral("Describe it"));
    // Describing needs no page, since the text field is already there. The action ends without
    // changing the text, raising an error or closing the palette.
    runAction(describe, describe.primary);
    EXPECT_TRUE(quick->frames().empty());
    EXPECT_EQ(quick->text(), QString());
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(closes, 0);
}

TEST_F(QuickEntryPreviewRowTest, AMissingTaskOrTagHasItsOwnWay)
{
    // Requires a task and nothing else, so the project set below leaves one field missing.
    require(false, false, true, false);
    Reading onAcme = range(9, 0, 10, 0);
    onAcme.projectID = QStringLiteral("p1");
    const QuickRow task = preview(onAcme);
    EXPECT_EQ(task.detail, QStringLiteral("Acme Corp · Billable · 09:00–10:00 (1:00) · Needs a task"));
    EXPECT_EQ(task.primary.label, QStringLiteral("Choose a task"));
    runAction(task, task.primary);
    auto* page = std::get_if<QuickEntry::ProjectPage>(&quick->frames().back().page);
    ASSERT_TRUE(page);
    // A task is chosen on the project page too, and the pick carries both ids, so the chip never
    // holds a task without its project.
    page->pick(QStringLiteral("p1"), QStringLiteral("t1"));
    ASSERT_EQ(quick->chips().size(), 1);
    EXPECT_EQ(quick->chips()[0],
              EntrySentence::Chip(EntrySentence::ProjectChip{QStringLiteral("p1"), QStringLiteral("t1")}));

    // Removes the project chip from the first half, so it plays no part in the tag check.
    quick->prepare();
    require(false, false, false, true);
    quick->setQuery(QStringLiteral("Review 9:00-10:00 "));
    const QuickRow tag = preview(range(9, 0, 10, 0));
    EXPECT_EQ(tag.detail, QStringLiteral("09:00–10:00 (1:00) · Needs a tag"));
    EXPECT_EQ(tag.primary.label, QStringLiteral("Add a tag"));
    runAction(tag, tag.primary);
    // The action appends "#" to the text, which starts a tag where typing goes on. The query
    // already ends in a space, so the sign stands apart from the time.
    EXPECT_EQ(quick->text(), QStringLiteral("Review 9:00-10:00 #"));
    EXPECT_EQ(closes, 0);
}

// The check starts at exactly twelve hours: 00:00 to 12:00 is 720 minutes and warns, 00:01 to
// 12:00 is 719 and does not.
TEST_F(QuickEntryPreviewRowTest, TwelveHoursOrMoreAskForACheck)
{
    const QuickRow twelve = preview(range(0, 0, 12, 0));
    EXPECT_EQ(twelve.detail, QStringLiteral("00:00–12:00 (12:00) · More than 12 hours. Check the times."));
    EXPECT_EQ(twelve.tone, QuickRow::Tone::warning);
    EXPECT_EQ(twelve.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_FALSE(twelve.color);
    // A warning is advice. The entry can still be added, unlike with a blocked row.
    EXPECT_EQ(twelve.primary.label, QStringLiteral("Add entry"));

    const QuickRow under = preview(range(0, 1, 12, 0));
    EXPECT_EQ(under.detail, QStringLiteral("00:01–12:00 (11:59)"));
    EXPECT_EQ(under.tone, QuickRow::Tone::normal);
    EXPECT_EQ(under.symbol, QStringLiteral("text.badge.plus"));
}

TEST_F(QuickEntryPreviewRowTest, ANewTimerSaysWhatBecomesOfTheRunningOne)
{
    using Tone = QuickRow::Tone;
    // The running entry starts at 13:10 and now is 14:00, so the cases fall after, at and before
    // its start.
    runFrom(13, 10);
    struct Case {
        Reading reading;
        QString detail;
        Tone tone;
    };
    // A new start after 13:10 cuts the running entry there, so 13:30 leaves it 20 minutes. At
    // 13:10 or earlier nothing would be left of it, hence the warning. A start no more than a
    // minute ago reads as "now", and the stop time is then left out.
    const Case cases[] = {
        {since(13, 30), QStringLiteral("since 13:30 (0:30) · stops “Fix login” at 13:30"), Tone::normal},
        {since(13, 59), QStringLiteral("now · stops “Fix login”"), Tone::normal},
        {read(QStringLiteral("Review")), QStringLiteral("now · stops “Fix login”"), Tone::normal},
        {since(13, 10), QStringLiteral("since 13:10 (0:50) · stops “Fix login”, which then has no time"), Tone::warning},
        {since(12, 0), QStringLiteral("since 12:00 (2:00) · stops “Fix login”, which then has no time"), Tone::warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail.toStdString());
        const QuickRow row = preview(c.reading);
        EXPECT_EQ(row.detail, c.detail);
        EXPECT_EQ(row.tone, c.tone);
    }
    // At 13:59:00 the new start is exactly a minute ago: no phrase, no "now".
    EXPECT_EQ(preview(since(13, 59)).title, QStringLiteral("Start “Review”"));

    // A running entry without a description.
    TimeEntryResponse plain = QuorvelTest::timeEntry(QStringLiteral("r2"), QuorvelTest::at(2030, 1, 7, 13, 0), std::nullopt);
    // The row needs something to call the entry, so an empty description is replaced by a fixed
    // phrase.
    plain.description.clear();
    run(plain);
    EXPECT_EQ(preview(since(13, 30)).detail, QStringLiteral("since 13:30 (0:30) · stops “No description” at 13:30"));
}

TEST_F(QuickEntryPreviewRowTest, AnEntryOnAnotherDayNamesTheDay)
{
    Reading r = read(QStringLiteral("Write docs yesterday 9:00-10:30"));
    // If the parser found no time, the preview would be for a timer and the checks below would
    // fail for a less obvious reason.
    ASSERT_TRUE(r.time);
    const QuickRow row = preview(r);
    EXPECT_EQ(row.title, QStringLiteral("Add “Write docs”"));
    EXPECT_EQ(row.detail, QStringLiteral("Yesterday 09:00–10:30 (1:30)"));
    ASSERT_TRUE(row.secondary);
    EXPECT_EQ(row.secondary->label, QStringLiteral("Add on a project…"));

    Reading sinceYesterday = since(19, 0);
    // since() builds today's date, so the day is replaced here.
    sinceYesterday.time = EntrySentence::Since{EntrySentence::DayRef(EntrySentence::Yesterday{}),
                                               EntrySentence::TypedClock{19, 0, false}};
    const QuickRow timer = preview(sinceYesterday);
    // The two 19:00 differ: the first is the clock time, the second the length, 5 hours up to
    // midnight and 14 more until now. The length check applies to timers as well as entries.
    EXPECT_EQ(timer.detail, QStringLiteral("since 19:00 yesterday (19:00) · More than 12 hours. Check the times."));
}

TEST_F(QuickEntryPreviewRowTest, APickWhoseCommitIsRefusedShowsTheErrorAndKeepsThePageOpen)
{
    const QuickRow row = preview(QStringLiteral("Review"));
    ASSERT_TRUE(row.secondary);
    // The secondary action opens a page and commits nothing yet; the commit belongs to the pick.
    runAction(row, *row.secondary);
    ASSERT_EQ(quick->frames().size(), 1u);
    auto* page = std::get_if<QuickEntry::ProjectPage>(&quick->frames().back().page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, QStringLiteral("Start “Review”"));

    // The account's store refuses the commit.
    storeFaults->fail("INSERT INTO outbox", 1);
    // The spy is in place before the pick, so an end reported during the call itself would be
    // counted too.
    QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
    page->pick(QStringLiteral("p1"), std::nullopt);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    ASSERT_TRUE(quick->error());
    // The store's own message reaches the palette unchanged.
    EXPECT_EQ(*quick->error(), QStringLiteral("disk I/O error (injected)"));
    EXPECT_EQ(closes, 0);
    // The page is still there after the refusal, so the pick can be repeated without typing the
    // sentence again.
    ASSERT_EQ(quick->frames().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<QuickEntry::ProjectPage>(quick->frames().back().page));
    EXPECT_TRUE(announced().isEmpty());

    // Without a description the page is titled with the verb alone.
    const QuickRow add = preview(range(9, 0, 10, 0, QString()));
    // The refused pick left its page open. Without this step the new page would be stacked on top
    // of it and the old error would remain.
    quick->prepare();
    runAction(add, *add.secondary);
    EXPECT_EQ(quick->pageTitle(), QStringLiteral("Add"));
}

TEST_F(QuickEntryPreviewRowTest, TheStopsOfADayComeFromTheTrackersEntries)
{
    using QuorvelTest::at;
    setServerEntries({
        QuorvelTest::timeEntry(QStringLiteral("a"), at(2030, 1, 6, 9, 0), at(2030, 1, 6, 11, 0)),
        QuorvelTest::timeEntry(QStringLiteral("b"), at(2030, 1, 6, 13, 0), at(2030, 1, 6, 15, 30)),
        QuorvelTest::timeEntry(QStringLiteral("c"), at(2030, 1, 7, 9, 0), at(2030, 1, 7, 10, 0)),
    });
    setProjects(tracker->catalog().projects());
    // Entries a and b stop on the 6th, at 11:00 and 15:30. Entry c stops on the 7th and must stay
    // out.
    const QList<Instant> stops = rowsNow().stopsOnDay(QuorvelKit::DayKey{2030, 1, 6});
    EXPECT_EQ(stops.size(), 2);
    EXPECT_TRUE(stops.contains(at(2030, 1, 6, 15, 30)));
    // A duration on another day goes after that day's last entry.
    const QuickRow row = preview(read(QStringLiteral("Notes yesterday 1h")));
    // The later of the two stops is the starting point: 15:30 plus one hour gives 16:30. Starting
    // from 11:00 instead would give 11:00–12:00.
    EXPECT_EQ(row.detail, QStringLiteral("Yesterday 15:30–16:30 (1:00)"));
}

} // namespace
