// The palette's sections as the user meets them before typing: which set of
// sections applies, the home page (undo, the suggestion from agent activity,
// the timer, entries to continue), the timer and split rows and the rows of
// earlier entries, over a tracker restored from a stored snapshot.
#include "integration/Palette/QuickEntryRowsFixture.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"

#include "Activity/ActivityRepository.h"

#include "Entries/EntryDetails.h"
#include "Kit/CommandKeyText.h"
#include "Kit/SplitActionTitle.h"
#include "Palette/SplitDraft.h"
#include "Records/TimeShareResponse.h"

namespace QuickEntryRowsHomeTests {

namespace {

using namespace QuickEntryRowsTesting;

// Keeps the order of the parts, so comparing the result with {70, 30} checks which part comes
// first as well as its size.
std::vector<qint64> sharePercents(const std::vector<SplitPart>& parts)
{
    std::vector<qint64> list;
    for (const SplitPart& part : parts) list.push_back(part.percent);
    return list;
}

// The builders make suggestions by hand, so the row tests need no agent logs. The home offer test
// is the one that lets the advisor work out a suggestion from logs, and it uses twoParts only for
// its stored offer.
class QuickEntryRowsHomeTest : public QuickEntryRowsFixture {
protected:
    // A suggestion of two parts, with stretches when asked.
    static SplitSuggestion twoParts(const TimeEntryResponse& entry, qint64 stretches)
    {
        SplitSuggestion s;
        SplitSuggestion::Part acme;
        acme.target = SplitSuggestion::Target::project(QStringLiteral("p1"));
        acme.percent = 60;
        acme.taskId = QStringLiteral("t1");
        SplitSuggestion::Part beta;
        beta.target = SplitSuggestion::Target::project(QStringLiteral("p2"));
        beta.percent = 40;
        s.parts = {acme, beta};
        // A running entry has no stop, so its range ends at 16:44, the fixture's clock without the
        // ten seconds.
        s.range = {entry.start, entry.stop.value_or(at(2030, 1, 7, 16, 44))};
        // With zero stretches the field keeps its default instead of being given an empty list.
        if (stretches > 0) {
            std::vector<SplitSuggestion::Stretch> list;
            // Ten minutes in microseconds. The stretches lie end to end from the entry's start:
            // for an entry that starts at 14:00 the second one runs from 14:10 to 14:20. They are
            // not cut at the range's end, so a caller must ask for no more than the entry can
            // hold.
            const qint64 length = 600 * 1'000'000;
            for (qint64 i = 0; i < stretches; ++i) {
                const Instant from = Instant::fromMicros(entry.start.micros + i * length);
                // Even indexes go to Acme and odd ones to Beta. Two stretches therefore change
                // project once, and three (Acme, Beta, Acme) change it twice.
                list.push_back({i % 2 ? beta.target : acme.target, {from, Instant::fromMicros(from.micros + length)}});
            }
            s.stretches = list;
        }
        return s;
    }
    // A suggestion whose one part is a repository no project is linked to:
    // neither shares nor stretches.
    static SplitSuggestion unplaced()
    {
        // The part does carry 100 percent, but its target is a repository and not a project, so a
        // row made from it has no share to show.
        SplitSuggestion s;
        QuorvelKit::ActivityRepository repository;
        repository.key = QStringLiteral("/src/tool");
        repository.name = QStringLiteral("tool");
        SplitSuggestion::Part part;
        part.target = SplitSuggestion::Target::repository(repository);
        part.percent = 100;
        s.parts = {part};
        return s;
    }
};

// ---- Which sections apply ----

TEST_F(QuickEntryRowsHomeTest, TheFirstCaseThatAppliesChoosesTheSections)
{
    // No chip is added in this test, so the text, the caret and the open page alone decide which
    // sections come.
    open({}, entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt, QStringLiteral("Sync")));

    SCOPED_TRACE("blanks of every kind and no chips: the home page");
    type(QStringLiteral(" \t\u00A0 "));
    // Comparing with home() checks which case was chosen and not what the page holds. The timer
    // check after it makes sure that the two lists are not equal just because both are empty.
    EXPECT_EQ(sectionIds(sections()), sectionIds(rows().home()));
    ASSERT_TRUE(section(QStringLiteral("timer")));

    SCOPED_TRACE("a line break is text: the sentence");
    // The line break must not count as a blank: trimming all white space from the query would lead
    // to the home page here.
    type(QStringLiteral("\n"));
    EXPECT_EQ(sectionIds(sections()), sectionIds(rows().sentenceSections()));

    SCOPED_TRACE("the caret inside a mention: the mention rows");
    // type() leaves the caret after the third character, which still counts as inside the mention.
    // The mention rows depend on that caret and not on the text alone.
    type(QStringLiteral("@ac"));
    EXPECT_EQ(sectionIds(sections()), (QStringList{"mention", "preview"}));

    SCOPED_TRACE("a page is open: its rows, even for a query that reads as a mention");
    // The page is pushed before the text is typed, so the mention is the current query when the
    // sections are read, and the page still wins over it.
    quick->push(QuickEntry::TagsPage{});
    type(QStringLiteral("@ac"));
    EXPECT_EQ(sectionIds(sections()), QStringList{"tags"});
    // The tags page is taken off first, so that the start time page is the only one open and not
    // stacked on another.
    quick->pop();
    quick->push(QuickEntry::StartTimePage{});
    // With no page open an empty query would give the home page, so the "start" section shows that
    // the page is looked at before the query.
    type(QString());
    EXPECT_EQ(sectionIds(sections()), QStringList{"start"});
}

TEST_F(QuickEntryRowsHomeTest, AChipAloneLeavesTheHomePage)
{
    open();
    // Nothing is typed, so the chip is the only difference from the home page.
    quick->addChip(EntrySentence::ProjectChip{QStringLiteral("p1"), std::nullopt});
    EXPECT_EQ(sectionIds(sections()), sectionIds(rows().sentenceSections()));
}

// ---- Home page ----

TEST_F(QuickEntryRowsHomeTest, TheUndoRowLastsUnderFiveMinutes)
{
    open();
    quick->finish(QStringLiteral("Timer started"), [] { return QuickEntryRows::finished(); });
    // The test moves `now` below, so the time of the commit is copied first and both limits are
    // counted from it.
    const Instant committed = now;

    // 299 seconds in microseconds, one second under the limit.
    now = Instant::fromMicros(committed.micros + 299'000'000);
    // section() also refills `listed`, which the next lines read, so this call has to come before
    // them and after the clock is moved.
    ASSERT_TRUE(section(QStringLiteral("undo")));
    EXPECT_EQ(listed.front().id, QStringLiteral("undo"));
    // A copy, because the next call of section() replaces the list that this row lives in.
    const QuickRow undo = listed.front().rows.at(0);
    EXPECT_EQ(undo.title, QStringLiteral("Undo: Timer started"));
    EXPECT_EQ(undo.detail, Quorvel::commandKeyText(QStringLiteral("Z")));
    EXPECT_EQ(undo.symbol, QStringLiteral("arrow.uturn.backward"));
    EXPECT_EQ(undo.primary.label, QStringLiteral("Undo"));

    // At exactly 300 seconds the row is gone: the five minutes are an exclusive limit.
    now = Instant::fromMicros(committed.micros + 300'000'000);
    EXPECT_FALSE(section(QStringLiteral("undo")));
}

TEST_F(QuickEntryRowsHomeTest, TheTimerSectionIsTitledOnlyWithoutATimerAndContinueHoldsFourOrThree)
{
    std::vector<TimeEntryResponse> earlier;
    // e0 starts at 8:00 and e5 at 13:00, each half an hour long, so the newest is e5 and the
    // expected ids count down from it. Each has its own description, since entries with equal
    // details would be merged into one row.
    for (int i = 0; i < 6; ++i)
        earlier.push_back(entry(QStringLiteral("e%1").arg(i), at(2030, 1, 7, 8 + i, 0), at(2030, 1, 7, 8 + i, 30),
                                QStringLiteral("Task %1").arg(i)));
    // The running entry takes one place from the list: three rows to continue instead of four. It
    // is not itself among them.
    struct Case {
        const char* name;
        bool running;
        std::optional<QString> title;
        QStringList continued;
    } cases[] = {
        {"no timer", false, QStringLiteral("Timer"), {"entry:e5", "entry:e4", "entry:e3", "entry:e2"}},
        {"a timer runs", true, std::nullopt, {"entry:e5", "entry:e4", "entry:e3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second round finds the app already started with the same clock format and role, so
        // open() only refreshes the data and makes a new palette.
        open(earlier, c.running ? std::optional(entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt))
                                : std::nullopt);
        const auto home = rows().home();
        // Nothing was finished and no offer is stored, so neither the undo nor the suggestion
        // section comes before these two.
        EXPECT_EQ(sectionIds(home), (QStringList{"timer", "continue"}));
        EXPECT_EQ(home.at(0).title, c.title);
        EXPECT_EQ(home.at(1).title, QStringLiteral("Continue"));
        EXPECT_EQ(ids(home.at(1).rows), c.continued);
    }
}

// The agents worked in web, then in api, since the timer started at 16:00;
// what the desktop's own advisor makes of that follows the repositories'
// links and the user's dismissal.
TEST_F(QuickEntryRowsHomeTest, TheHomeOfferPrefersTheRunningEntrysUsableSuggestion)
{
    DesktopTesting::AgentLogFolders logs;
    // Both stretches of work lie between the timer's start at 16:00 and the clock's 16:44:10, and
    // outside the stored offer's entry from 9:00 to 11:00. A suggestion drawn from them can
    // therefore only be for the running entry.
    logs.work(logs.web, at(2030, 1, 7, 16, 2), at(2030, 1, 7, 16, 20));
    logs.work(logs.api, at(2030, 1, 7, 16, 22), at(2030, 1, 7, 16, 42));
    // The logs and the settings that turn them on are in place before open() starts the app.
    agentLogs = logs.logs();
    DesktopHarness::settings.setUseAgentLogs(true);
    DesktopHarness::settings.setActivitySources({QuorvelKit::AgentSource::claude});
    // These name the same folders as the logs, so a link set on them applies to the work that is
    // read from there.
    const QuorvelKit::ActivityRepository web(logs.web, QStringLiteral("web"),
                                             QStringLiteral("https://example.com/acme/web.git"), true);
    const QuorvelKit::ActivityRepository api(logs.api, DesktopTesting::AgentLogFolders::apiName,
                                             QStringLiteral("https://example.com/acme/api.git"), true);
    // Sets both repositories on each call: a project links one, and no project clears the link
    // that an earlier case left.
    const auto link = [&](std::optional<QString> webProject, std::optional<QString> apiProject) {
        for (const auto& [repository, project] : {std::pair{web, webProject}, std::pair{api, apiProject}}) {
            if (project)
                splitAdvisor->linkRepository(repository, *project);
            else
                splitAdvisor->setLink(repository, std::nullopt);
        }
    };
    const TimeEntryResponse running = entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt, QString());
    const TimeEntryResponse other =
        entry(QStringLiteral("o"), at(2030, 1, 7, 9, 0), at(2030, 1, 7, 11, 0), QStringLiteral("Sync"));
    // The stored offer is for another entry, so the id alone tells where an offer came from: "r"
    // is the running entry's own suggestion and "o" the stored one.
    const SplitOffer stored{other, twoParts(other, 0)};
    // The cases share one advisor and their order matters. The third arranges nothing and relies
    // on the links that the second cleared, and the dismissal in the fourth stays in force for the
    // rest.
    struct Case {
        const char* name;
        bool running;
        std::function<void()> arrange;
        std::optional<SplitOffer> stored;
        std::optional<QString> shownEntry;
    } cases[] = {
        {"running with shares", true, [&] { link(QStringLiteral("p1"), QStringLiteral("p2")); }, stored,
         QStringLiteral("r")},
        {"running without shares or stretches: the stored offer", true, [&] { link(std::nullopt, std::nullopt); },
         stored, QStringLiteral("o")},
        {"running without shares or stretches and nothing stored", true, [] {}, std::nullopt, std::nullopt},
        {"running without a suggestion", true,
         [&] {
             link(QStringLiteral("p1"), QStringLiteral("p2"));
             splitAdvisor->dismissSuggestion(QStringLiteral("r"), workspace);
         },
         stored, QStringLiteral("o")},
        {"no timer", false, [] {}, stored, QStringLiteral("o")},
        {"nothing at all", false, [] {}, std::nullopt, std::nullopt},
    };
    open();
    run(running);
    const QuorvelKit::DayKey today = tracker->time().dayKey(now);
    // The day's logs are read once, ahead of all cases. Without the wait the first case would find
    // no suggestion, and the later ones could pass merely because nothing had been read yet.
    QuorvelTest::waitFor(splitAdvisor->refresh({today}, tracker));
    ASSERT_TRUE(runUntil([&] { return splitAdvisor->isKept(today); })) << "the logs are not read";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Set directly on the desktop, because open() hands over the fixture's stored offer only
        // when it runs and the loop does not open again.
        desktop->splits()->setOffer(c.stored);
        if (c.running)
            run(running);
        else
            stopRunning();
        const auto offer = rows().homeOffer();
        EXPECT_EQ(offer ? std::optional(offer->entry.id) : std::nullopt, c.shownEntry);
        const QuickSection* shown = section(QStringLiteral("suggestion"));
        // The section has to agree with homeOffer(): it is there exactly when there is an offer to
        // show.
        EXPECT_EQ(shown != nullptr, c.shownEntry.has_value());
        if (shown) {
            EXPECT_EQ(shown->title, QStringLiteral("From agent activity"));
            EXPECT_EQ(sectionIds(listed).indexOf(QStringLiteral("suggestion")), 0);
        }
        // This compares pointers and not text. It works because `c` refers to the array's own
        // element, so the second case has the very same pointer.
        if (c.name == cases[1].name) {
            // The unlinked repositories' work is a suggestion, just not a usable one.
            const auto unplaced = desktop->splits()->suggestion(*tracker->running(), tracker->time(),
                                                                tracker->catalog().projects(), now);
            // Shows why the second case fell back to the stored offer: the running entry does have
            // a suggestion, but it yields neither shares nor stretches.
            ASSERT_TRUE(unplaced);
            EXPECT_FALSE(unplaced->shareParts([](const QString&) { return false; }));
            EXPECT_FALSE(unplaced->timeStretches());
        }
    }
}

// ---- The suggestion row ----

TEST_F(QuickEntryRowsHomeTest, TheSuggestionRowNamesItsEntryAndHowToTakeIt)
{
    // The entries are not put in the tracker. The row takes them from the offer, and the tracker
    // supplies only the names of projects and tasks and whether a project is billable.
    open();
    const TimeEntryResponse running = entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt, QString());
    const TimeEntryResponse sync =
        entry(QStringLiteral("s"), at(2030, 1, 7, 14, 0), at(2030, 1, 7, 15, 30), QStringLiteral("Sync"));
    const UserTime& time = tracker->time();

    // With neither a description nor a stop the detail has no name or time to give, so it speaks
    // of the timer.
    const QuickRow undescribed = rows().suggestionRow(SplitOffer{running, twoParts(running, 0)});
    EXPECT_EQ(undescribed.id, QStringLiteral("suggestion"));
    EXPECT_EQ(undescribed.detail, QStringLiteral("For the timer, running"));
    EXPECT_EQ(undescribed.title, QStringLiteral("Suggested split from agent activity: 60% Acme · Design · 40% Beta"));
    EXPECT_EQ(undescribed.symbol, QStringLiteral("sparkles"));
    EXPECT_TRUE(undescribed.stacked);
    ASSERT_TRUE(undescribed.parts);
    ASSERT_EQ(undescribed.parts->size(), 2u);
    EXPECT_TRUE(undescribed.parts->at(0).isBillable) << "Acme is billable";
    EXPECT_FALSE(undescribed.parts->at(1).isBillable);
    EXPECT_EQ(undescribed.primary.label, Quorvel::splitActionTitle(twoParts(running, 0), time));

    // Two stretches, Acme from 14:00 and Beta from 14:10, change project once, so the label can
    // name that one time.
    const QuickRow stopped = rows().suggestionRow(SplitOffer{sync, twoParts(sync, 2)});
    EXPECT_EQ(stopped.detail, QStringLiteral("For “Sync”, ended ") + rows().shortClock(*sync.stop));
    EXPECT_EQ(stopped.detail, QStringLiteral("For “Sync”, ended 15:30"));
    EXPECT_EQ(stopped.primary.label, QStringLiteral("Switch at 14:10")) << "the second stretch's start";

    // Three stretches change project at 14:10 and again at 14:20, so a single time would not
    // describe the split. The label is whatever splitActionTitle makes of it.
    const QuickRow three = rows().suggestionRow(SplitOffer{sync, twoParts(sync, 3)});
    EXPECT_EQ(three.primary.label, Quorvel::splitActionTitle(twoParts(sync, 3), time));

    SCOPED_TRACE("without shares the label is the applier's summary");
    SplitSuggestion noShares = unplaced();
    const QuickRow summary = rows().suggestionRow(SplitOffer{sync, noShares});
    EXPECT_EQ(summary.title, QStringLiteral("Suggested split from agent activity: ") + appliedSummary);
    EXPECT_FALSE(summary.parts);
}

TEST_F(QuickEntryRowsHomeTest, TheSuggestionRowsOtherActionsReviewAndKeep)
{
    const TimeEntryResponse sync =
        entry(QStringLiteral("s"), at(2030, 1, 7, 14, 0), at(2030, 1, 7, 15, 30), QStringLiteral("Sync"));
    // Here the entry is in the tracker, since the row's actions are run and not just read.
    open({sync});
    const QuickRow row = rows().suggestionRow(SplitOffer{sync, twoParts(sync, 0)});
    ASSERT_TRUE(row.secondary);
    EXPECT_EQ(row.secondary->label, QStringLiteral("Review in the window"));
    EXPECT_FALSE(row.secondary->keepOpen);
    // act() returns only after the action has ended, so the checks below see its result. The
    // action does not keep the palette open, as the main window takes over.
    act(row, *row.secondary);
    // The main window opens the entry's split in its editor.
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(opened[0].entry);
    EXPECT_EQ(opened[0].entry->id, QStringLiteral("s"));
    EXPECT_EQ(shownMain(), 1);
    ASSERT_EQ(row.more.size(), 1u);
    EXPECT_EQ(row.more[0].label, QStringLiteral("Keep as is"));
    // The row is a value taken before the first action, so its other action can still be run. The
    // dismissal is then read back from the desktop's advisor, by entry and workspace.
    act(row, row.more[0]);
    EXPECT_EQ(dismissed(), QStringList{"s|w1"});
}

TEST_F(QuickEntryRowsHomeTest, ShareLabelsNameProjectsTasksAndTheRest)
{
    open();
    SplitPart beta{.projectId = QStringLiteral("p2"), .taskId = std::nullopt, .isBillable = false, .percent = 25};
    SplitPart none{.projectId = std::nullopt, .taskId = std::nullopt, .isBillable = false, .percent = 75};
    // The parts keep the order they are given in. They are not sorted by size, so 25% comes before
    // 75%.
    EXPECT_EQ(rows().shareLabel({beta, none}), QStringLiteral("25% Beta · 75% No project"));
    SplitPart design{.projectId = QStringLiteral("p1"), .taskId = QStringLiteral("t1"), .isBillable = true, .percent = 60};
    SplitPart unknown{.projectId = QStringLiteral("gone"), .taskId = std::nullopt, .isBillable = false, .percent = 40};
    // A project id that the catalog does not hold reads the same as no project at all.
    EXPECT_EQ(rows().shareLabel({design, unknown}), QStringLiteral("60% Acme · Design · 40% No project"));
    EXPECT_TRUE(rows().projectBillable(QStringLiteral("p1")));
    EXPECT_FALSE(rows().projectBillable(QStringLiteral("p2")));
    // An unknown project and no project both count as not billable, so a caller need not look the
    // id up first.
    EXPECT_FALSE(rows().projectBillable(QStringLiteral("gone")));
    EXPECT_FALSE(rows().projectBillable(std::nullopt));
}

TEST_F(QuickEntryRowsHomeTest, TheShortClockFollowsTheUsersClock)
{
    const Instant afternoon = at(2030, 1, 7, 14, 5);
    open();
    EXPECT_EQ(rows().shortClock(afternoon), QStringLiteral("14:05"));
    EXPECT_EQ(rows().switchTitle(afternoon), QStringLiteral("Switch at 14:05"));
    const auto zone = UserTime::timeZoneNamed(QStringLiteral("Europe/Berlin"));
    const UserTime twelve(*zone, 1, true, QuorvelKit::Durations::Format::hms);
    // The clock format differs from the first open(), so this takes the branch that starts the app
    // again instead of refreshing it.
    open({}, std::nullopt, openSettings(), true);
    // The expected text comes from the same format string, so the test does not fix how the half
    // of the day is written. The check after it pins the digits only.
    EXPECT_EQ(rows().shortClock(afternoon), twelve.formatDate(afternoon, QStringLiteral("h:mm a")));
    EXPECT_TRUE(rows().shortClock(afternoon).startsWith(QStringLiteral("2:05"))) << rows().shortClock(afternoon).toStdString();
}

// ---- Timer rows ----

TEST_F(QuickEntryRowsHomeTest, TimerRowsFollowTheTimer)
{
    const TimeEntryResponse stoppedToday =
        entry(QStringLiteral("d"), at(2030, 1, 7, 9, 0), at(2030, 1, 7, 10, 0), QStringLiteral("Review"));
    const TimeEntryResponse running = entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt);
    // "timer.split" is for the running entry and "timer.split-last" for the one that stopped last
    // today. They are independent of each other, so the last case has both.
    struct Case {
        const char* name;
        std::vector<TimeEntryResponse> entries;
        bool running;
        QStringList ids;
    } cases[] = {
        {"nothing", {}, false, {"timer.start"}},
        {"a stop today", {stoppedToday}, false, {"timer.start", "timer.split-last"}},
        {"running", {}, true, {"timer.stop", "timer.split", "timer.start-time", "timer.tags"}},
        {"running and a stop today",
         {stoppedToday},
         true,
         {"timer.stop", "timer.split", "timer.start-time", "timer.tags", "timer.split-last"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // open() replaces both the entries and the running one, so no case inherits a timer from
        // the one before.
        open(c.entries, c.running ? std::optional(running) : std::nullopt);
        EXPECT_EQ(ids(rows().timerRows()), c.ids);
    }
}

TEST_F(QuickEntryRowsHomeTest, TheTimerRowsTextsAndPages)
{
    TimeEntryResponse running = entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt);
    // The detail follows the entry's own order and leaves out the id that no tag has. The catalog
    // lists ux before backend, yet "backend, ux" is expected.
    running.tagIds = {QStringLiteral("g2"), QStringLiteral("gone"), QStringLiteral("g1")};
    open({}, running);
    const auto timer = rows().timerRows();
    // Asserted, because the lines below index the rows up to 3.
    ASSERT_EQ(timer.size(), 4u);
    EXPECT_EQ(titles(timer), (QStringList{"Stop timer", "Split with…", "Change start time…", "Tags…"}));
    EXPECT_EQ(timer[0].symbol, QStringLiteral("stop.fill"));
    EXPECT_EQ(timer[0].keywords, (QStringList{"end", "finish", "pause"}));
    EXPECT_EQ(timer[2].detail, QStringLiteral("started 16:00"));
    EXPECT_EQ(timer[2].keywords, (QStringList{"started", "earlier", "forgot"}));
    EXPECT_EQ(timer[3].detail, QStringLiteral("backend, ux"));
    EXPECT_TRUE(timer[2].primary.keepOpen);
    EXPECT_TRUE(timer[3].primary.keepOpen);

    act(timer[2]);
    ASSERT_EQ(quick->frames().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<QuickEntry::StartTimePage>(quick->frames().back().page));
    // Popped so that the tags page is not opened on top of the start time page.
    quick->pop();
    act(timer[3]);
    EXPECT_TRUE(std::holds_alternative<QuickEntry::TagsPage>(quick->frames().back().page));
    // Opening a page must leave the palette open, which is what keepOpen on both rows asks for.
    EXPECT_EQ(closes, 0);

    running.tagIds = {QStringLiteral("gone")};
    open({}, running);
    EXPECT_FALSE(rows().timerRows()[3].detail) << "no tag found: no detail";
}

TEST_F(QuickEntryRowsHomeTest, TheEntryThatStoppedLastTodayIsTheFirstOfEqualStops)
{
    const Instant stop = at(2030, 1, 7, 12, 0);
    // This list hides the fixture's member of the same name. open() takes it by value, so
    // entries[3] can still be used further down.
    std::vector<TimeEntryResponse> entries{
        entry(QStringLiteral("a"), at(2030, 1, 7, 10, 0), stop),
        entry(QStringLiteral("b"), at(2030, 1, 7, 11, 0), stop),
        entry(QStringLiteral("c"), at(2030, 1, 7, 8, 0), at(2030, 1, 7, 9, 0)),
        entry(QStringLiteral("y"), at(2030, 1, 6, 23, 0), at(2030, 1, 6, 23, 59)),
    };
    open(entries);
    QString first;
    // a and b both stop at 12:00. The test does not assume how the tracker orders them: it takes
    // whichever comes first there and expects the row to choose the same one.
    for (const TimeEntryResponse& e : tracker->entries())
        if (e.stop == stop) {
            first = e.id;
            break;
        }
    ASSERT_FALSE(first.isEmpty());
    const auto last = rows().lastStoppedToday();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, first);

    // Only the entry from 6 January is left. Its stop at 23:59 falls on the day before the
    // clock's, so there is no last entry to split.
    open({entries[3]});
    EXPECT_FALSE(rows().lastStoppedToday()) << "23:59 yesterday is not today";
    EXPECT_EQ(ids(rows().timerRows()), QStringList{"timer.start"});
}

// ---- The split row ----

TEST_F(QuickEntryRowsHomeTest, TheSplitRowsTitleFollowsTheEntry)
{
    const TimeEntryResponse review =
        entry(QStringLiteral("v"), at(2030, 1, 7, 13, 0), at(2030, 1, 7, 14, 5), QStringLiteral("Review"));
    TimeEntryResponse split = review;
    split.shares = {QuorvelAPI::TimeShareResponse{}, QuorvelAPI::TimeShareResponse{}};
    open();
    // The entry is passed in and not held by the tracker, and the id is the caller's choice:
    // splitRow serves both timer rows.
    const QuickRow stopped = rows().splitRow(review, QStringLiteral("timer.split-last"));
    EXPECT_EQ(stopped.title, QStringLiteral("Split “Review” (ended 14:05)…"));
    EXPECT_EQ(stopped.boost, -4);
    EXPECT_FALSE(stopped.detail);
    EXPECT_EQ(stopped.symbol, QStringLiteral("arrow.triangle.branch"));
    EXPECT_EQ(stopped.primary.label, QStringLiteral("Choose a project"));
    EXPECT_TRUE(stopped.primary.keepOpen);

    TimeEntryResponse running = review;
    // Only the stop is removed. That alone drops the name and the end time from the title and
    // changes the boost from -4 to 0.
    running.stop.reset();
    // The underscore keeps this variable from hiding open(), which is called again below.
    const QuickRow open_ = rows().splitRow(running, QStringLiteral("timer.split"));
    EXPECT_EQ(open_.title, QStringLiteral("Split with…"));
    EXPECT_EQ(open_.boost, 0);

    TimeEntryResponse unnamed = review;
    unnamed.description.clear();
    EXPECT_EQ(rows().splitRow(unnamed, QStringLiteral("x")).title, QStringLiteral("Split “No description” (ended 14:05)…"));

    const auto zone = UserTime::timeZoneNamed(QStringLiteral("Europe/Berlin"));
    const UserTime twelve(*zone, 1, true, QuorvelKit::Durations::Format::hms);
    // Starts the app again with the 12-hour clock, since the end time in the title follows the
    // user's format.
    open({}, std::nullopt, openSettings(), true);
    EXPECT_EQ(rows().splitRow(review, QStringLiteral("x")).title,
              QStringLiteral("Split “Review” (ended ") + twelve.formatDate(*review.stop, QStringLiteral("h:mm a"))
                  + QStringLiteral(")…"));
}

TEST_F(QuickEntryRowsHomeTest, PickingAProjectSplitsFiftyFiftyWithTheEntrysOwnPartFirst)
{
    TimeEntryResponse running = entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt, QStringLiteral("Sync"),
                                      QStringLiteral("p2"));
    running.isBillable = false;
    open({}, running);
    // Found through sections(), so this also shows that the row is on the home page the user sees.
    const auto row = rowWithId(QStringLiteral("timer.split"));
    ASSERT_TRUE(row);
    act(*row);
    ASSERT_EQ(quick->frames().size(), 1u);
    const auto* page = std::get_if<QuickEntry::ProjectPage>(&quick->frames().back().page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, QStringLiteral("Split with"));

    // Picking takes the project page off the frames, and `page` points into them, so it must not
    // be used after this call.
    page->pick(QStringLiteral("p1"), QStringLiteral("t1"));
    ASSERT_EQ(quick->frames().size(), 1u) << "the project page gave way to the split page";
    const auto* split = std::get_if<QuickEntry::SplitPage>(&quick->frames().back().page);
    ASSERT_TRUE(split);
    const auto& parts = split->draft->parts();
    ASSERT_EQ(parts.size(), 2u);
    // The entry's own project, p2, keeps the first place with 50, and the picked p1 gets the other
    // 50.
    EXPECT_EQ(parts[0].projectId, QStringLiteral("p2"));
    EXPECT_EQ(parts[0].percent, 50);
    EXPECT_EQ(parts[1].projectId, QStringLiteral("p1"));
    EXPECT_EQ(parts[1].taskId, QStringLiteral("t1"));
    EXPECT_TRUE(parts[1].isBillable) << "from the picked project";
    EXPECT_EQ(parts[1].percent, 50);
    // The new part has no description of its own: the entry's "Sync" is not copied to it.
    EXPECT_EQ(parts[1].description, std::nullopt);
    EXPECT_EQ(split->draft->entry().id, QStringLiteral("r"));
}

TEST_F(QuickEntryRowsHomeTest, TheSplitRowOpensTheEditorOrTheSplitPage)
{
    const TimeEntryResponse plain =
        entry(QStringLiteral("v"), at(2030, 1, 7, 13, 0), at(2030, 1, 7, 14, 5), QStringLiteral("Review"), QStringLiteral("p1"));
    // The same entry with two shares, 70 and 30, so every difference between the two rows below
    // comes from the shares.
    TimeEntryResponse shared = plain;
    QuorvelAPI::TimeShareResponse a;
    a.projectId = QStringLiteral("p1");
    a.percent = 70;
    QuorvelAPI::TimeShareResponse b;
    b.projectId = QStringLiteral("p2");
    b.percent = 30;
    shared.shares = {a, b};
    open();

    const QuickRow single = rows().splitRow(plain, QStringLiteral("timer.split-last"));
    ASSERT_TRUE(single.secondary);
    EXPECT_EQ(single.secondary->label, QStringLiteral("Open the full editor"));
    act(single, *single.secondary);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(shownMain(), 1);
    // The entry has no split yet, so the editor is told to start one and is given a single part to
    // begin with.
    EXPECT_TRUE(opened[0].startSplit);
    ASSERT_TRUE(opened[0].split);
    EXPECT_EQ(opened[0].split->size(), 1u);
    EXPECT_EQ(opened[0].entry->id, QStringLiteral("v"));
    EXPECT_FALSE(opened[0].stopping);

    const QuickRow two = rows().splitRow(shared, QStringLiteral("timer.split-last"));
    EXPECT_EQ(two.title, QStringLiteral("Edit the split of “Review” (ended 14:05)…"));
    EXPECT_TRUE(two.detail);
    EXPECT_EQ(two.primary.label, QStringLiteral("Edit the split"));
    act(two, *two.secondary);
    ASSERT_EQ(opened.size(), 2u);
    // `opened` grows with each request, so the second one is at index 1. This entry is already
    // split, so there is nothing to start and no parts are sent along.
    EXPECT_FALSE(opened[1].startSplit);
    EXPECT_FALSE(opened[1].split);

    // An entry that is already split skips the choice of a project: its split page opens at once
    // with the existing shares in their order.
    act(two);
    const auto* page = std::get_if<QuickEntry::SplitPage>(&quick->frames().back().page);
    ASSERT_TRUE(page);
    EXPECT_EQ(sharePercents(page->draft->parts()), (std::vector<qint64>{70, 30}));
}

// ---- Earlier entries ----

TEST_F(QuickEntryRowsHomeTest, RecentEntriesAreNewestFirstOnePerDetailsBillableAside)
{
    TimeEntryResponse older = entry(QStringLiteral("old"), at(2030, 1, 7, 8, 0), at(2030, 1, 7, 9, 0), QStringLiteral("Sync"));
    older.isBillable = true;
    // Differs from `older` in id, times and billable flag only. The flag does not count as a
    // detail, so the two become one row and the newer one stands for both.
    TimeEntryResponse newer = older;
    newer.id = QStringLiteral("new");
    newer.start = at(2030, 1, 7, 10, 0);
    newer.stop = at(2030, 1, 7, 11, 0);
    newer.isBillable = false;
    TimeEntryResponse tagged = older;
    tagged.id = QStringLiteral("tagged");
    tagged.start = at(2030, 1, 7, 9, 0);
    tagged.stop = at(2030, 1, 7, 9, 30);
    // A tag does count as a detail, so this entry keeps a row of its own beside the one with the
    // same description.
    tagged.tagIds = {QStringLiteral("g1")};
    const TimeEntryResponse running = entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt, QStringLiteral("Sync"));
    // Given out of order, so the newest-first result has to come from recentEntries(). The running
    // entry shares the description but is not listed, as there is nothing to continue.
    open({older, tagged, newer}, running);
    QStringList found;
    for (const auto& e : rows().recentEntries()) found.append(e.id);
    EXPECT_EQ(found, (QStringList{"new", "tagged"}));
}

TEST_F(QuickEntryRowsHomeTest, AnEntryRowShowsTheEntryAndHowItContinues)
{
    TimeEntryResponse design = entry(QStringLiteral("d"), at(2030, 1, 7, 8, 0), at(2030, 1, 7, 9, 0),
                                     QStringLiteral("Mockups"), QStringLiteral("p1"));
    design.taskId = QStringLiteral("t1");
    design.isBillable = false;
    const TimeEntryResponse unnamed = entry(QStringLiteral("u"), at(2030, 1, 7, 10, 0), at(2030, 1, 7, 11, 0), QString(),
                                            QStringLiteral("gone"));
    open({design, unnamed});

    const QuickRow row = rows().entryRow(design);
    EXPECT_EQ(row.id, QStringLiteral("entry:d"));
    EXPECT_EQ(row.title, QStringLiteral("Mockups"));
    EXPECT_EQ(row.detail, QStringLiteral("Acme · Design"));
    EXPECT_EQ(row.color, QStringLiteral("#4A90D9"));
    // The project's name is a keyword, and the task's name is not.
    EXPECT_EQ(row.keywords, QStringList{"Acme"});
    EXPECT_EQ(row.primary.label, QStringLiteral("Continue"));

    // The project id is not in the catalog, so detail and colour stay unset. The keywords still
    // hold one item, an empty string, and not an empty list.
    const QuickRow none = rows().entryRow(unnamed);
    EXPECT_EQ(none.title, QStringLiteral("No description"));
    EXPECT_FALSE(none.detail);
    EXPECT_FALSE(none.color);
    EXPECT_EQ(none.keywords, QStringList{QString()});

    const TimeEntryResponse running = entry(QStringLiteral("r"), at(2030, 1, 7, 16, 0), std::nullopt);
    // The same entry gets another label once a timer runs, because continuing it then means
    // leaving the running one.
    open({design, unnamed}, running);
    EXPECT_EQ(rows().entryRow(design).primary.label, QStringLiteral("Switch to this"));
}

} // namespace

} // namespace QuickEntryRowsHomeTests
