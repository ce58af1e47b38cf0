// The split advisor's context, the reload rule, refresh, the keeping of
// days, requests, the engine's matcher and the computation of one suggestion.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "Records/WorkspaceSummary.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "support/AdvisorFixture.h"
#include "support/Async.h"
#include "support/TimeEntries.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace SplitAdvisorLoadingTests {

using namespace QuorvelTest;
using Quorvel::SplitAdvisor;
using QuorvelKit::ActivityDay;
using QuorvelKit::AgentSource;

namespace {

// Drives refresh and keepDays against a loader that logs its calls and can be held back by a gate.
// Tests count loads to tell whether a day was read again.
class SplitAdvisorLoadingTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    // Held by the fixture because refresh gets a plain pointer; it has to outlive a load that is
    // still waiting at the gate.
    std::unique_ptr<QuorvelKit::Tracker> tracker;

    // Replaces the tracker held before, so a reference from an earlier call is no longer valid
    // after this one. The tests here need it for its time settings.
    QuorvelKit::Tracker& trackerIn(const QuorvelKit::UserTime& time)
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, nullptr, nullptr,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            time);
        return *tracker;
    }

    // Waits until the load is finished, so the advisor's state can be read on the next line. Tests
    // that act in the middle of a load call advisor.refresh themselves.
    void refresh(SplitAdvisor& advisor, std::vector<DayKey> days)
    {
        QuorvelKit::Tracker& t = tracker ? *tracker : trackerIn(utcTime());
        waitFor(advisor.refresh(std::move(days), &t));
    }
    // One entry per load and not per day: a refresh that reads three days in one go counts as one.
    size_t loads() const { return f.loader.log->calls.size(); }
    // Keeps empty days without going through the loader. With no revision given, the watcher's
    // current one is recorded.
    void keep(SplitAdvisor& advisor, std::vector<DayKey> days, std::optional<qint64> revision = std::nullopt)
    {
        std::vector<ActivityDay> activity;
        for (const DayKey& day : days) activity.push_back(emptyDay(day));
        advisor.keepDays(activity, {}, utcTime(), revision);
    }
    static QuorvelAPI::ProjectResponse project(const char* id, const char* name)
    {
        QuorvelAPI::ProjectResponse p;
        p.id = QString::fromLatin1(id);
        p.name = QString::fromLatin1(name);
        return p;
    }
};

} // namespace

// ---- Context ----

struct ContextChange {
    const char* name;
    std::function<void(AdvisorFixture&, SplitAdvisor&)> change;
    QuorvelKit::UserTime time;
    // True when the change makes the kept days worthless: they, their stamps, the offer and the
    // matcher's basis all go at the next check.
    bool resets;
    bool rebuilds = true; // the next question builds a new matcher
};

TEST_F(SplitAdvisorLoadingTest, WhatChangesTheContext)
{
    // The week start and the clock format change how times are shown, not which activity belongs
    // to a day, so they keep the days and just ask for a new matcher. The time zone moves the day
    // boundaries and therefore resets.
    const ContextChange rows[] = {
        {"nothing", [](AdvisorFixture&, SplitAdvisor&) {}, utcTime(), false, false},
        {"another time zone", [](AdvisorFixture&, SplitAdvisor&) {}, zoneTime("Europe/Berlin"), true},
        {"weeks from Sunday", [](AdvisorFixture&, SplitAdvisor&) {}, utcTime(0), false},
        {"the 12-hour clock", [](AdvisorFixture&, SplitAdvisor&) {}, utcTime(1, true), false},
        {"logs off and on", [](AdvisorFixture& f, SplitAdvisor&) {
             // The setting ends where it began, yet the next check still resets. The context has
             // to notice the switching itself and not just compare the final value.
             f.settings->setUseAgentLogs(false);
             f.settings->setUseAgentLogs(true);
         }, utcTime(), true},
        {"another agent", [](AdvisorFixture& f, SplitAdvisor&) {
             f.settings->setActivitySources({AgentSource::claude, AgentSource::codex});
         }, utcTime(), true},
        {"an account", [](AdvisorFixture&, SplitAdvisor& a) { a.setAccount(QStringLiteral("u1")); }, utcTime(), true},
        {"an ignored repository without an account",
         [](AdvisorFixture&, SplitAdvisor& a) { a.setIgnoredHashes({"h1"}); }, utcTime(), false, false},
        {"an ignored repository of the account", [](AdvisorFixture&, SplitAdvisor& a) {
             // Setting the account resets by itself, so the row settles that first and fills the
             // state again. What the loop then sees is the effect of the ignored hash alone.
             a.setAccount(QStringLiteral("u1"));
             a.checkContext(utcTime());
             a.keepDays({emptyDay(marchDay(5))}, {}, utcTime());
             a.setOffer(Quorvel::SplitOffer{});
             a.setIgnoredHashes({"h1"});
         }, utcTime(), true},
        {"a link", [](AdvisorFixture&, SplitAdvisor& a) { a.setChosen({{"origin:a", "p1"}}); }, utcTime(), false},
    };
    for (const ContextChange& row : rows) {
        SCOPED_TRACE(row.name);
        AdvisorFixture fixture;
        SplitAdvisor& advisor = fixture.make();
        // Revision 3 is given by hand so that all the per-day records hold something; an empty one
        // after the check then proves the reset.
        advisor.keepDays({emptyDay(marchDay(4)), emptyDay(marchDay(5))}, {}, utcTime(), 3);
        advisor.setOffer(Quorvel::SplitOffer{});
        // Builds a matcher before the change, so there is an earlier one to compare with.
        advisor.refreshInputs(utcTime(), {});
        const SplitAdvisor::WorkedFrom* builtBefore = advisor.workedFrom();
        const auto context = advisor.cachedContext();
        row.change(fixture, advisor);
        // Read after the change and before the check. Setting a link raises the counter by itself,
        // and that rise must not be taken for a reset.
        const qint64 inputs = advisor.inputs();
        QSignalSpy offer(&advisor, &SplitAdvisor::offerChanged);

        advisor.checkContext(row.time);
        EXPECT_EQ(advisor.keptDays().empty(), row.resets);
        EXPECT_EQ(advisor.loadedAt().empty(), row.resets);
        EXPECT_EQ(advisor.loadedRevision().empty(), row.resets);
        EXPECT_EQ(advisor.used().empty(), row.resets);
        EXPECT_EQ(advisor.hasOffer(), !row.resets);
        EXPECT_EQ(offer.count(), row.resets ? 1 : 0);
        EXPECT_EQ(advisor.inputs() > inputs, row.resets);
        EXPECT_EQ(advisor.cachedContext() != context, row.resets);
        // The matcher is rebuilt at the next question after any change of
        // the links, the kept days or the time settings.
        const bool stale = advisor.workedFrom()->inputs != advisor.inputs() || !(advisor.workedFrom()->time == row.time);
        EXPECT_EQ(stale, row.rebuilds);
        advisor.refreshInputs(row.time, {});
        // Compares addresses without following the old pointer: a rebuilt matcher has a new
        // record, an untouched one keeps its own.
        EXPECT_EQ(advisor.workedFrom() != builtBefore, stale);
        EXPECT_EQ(advisor.workedFrom()->inputs, advisor.inputs());
        EXPECT_TRUE(advisor.workedFrom()->time == row.time);
    }
}

TEST_F(SplitAdvisorLoadingTest, BeforeAnyContextTheDeviceTimeServes)
{
    SplitAdvisor& advisor = f.make();
    // No time has been passed in yet, so the advisor takes the device's zone with weeks from
    // Monday and the 24-hour clock.
    advisor.checkContextNow();
    ASSERT_TRUE(advisor.cachedTime().has_value());
    const QuorvelKit::UserTime device(*QuorvelKit::UserTime::systemTimeZone(), 1, false,
                                      QuorvelKit::Durations::Format::hms);
    EXPECT_TRUE(*advisor.cachedTime() == device);
    EXPECT_EQ(advisor.cachedTime()->weekStart(), 1);
    EXPECT_FALSE(advisor.cachedTime()->hour12());

    // Replaces the device time by Tokyo's. If the next check fell back to the device's zone, a
    // device outside Tokyo would lose the day just kept.
    advisor.keepDays({emptyDay(marchDay(5))}, {}, zoneTime("Asia/Tokyo"));
    ASSERT_EQ(advisor.keptDays().size(), 1u);
    // The time of the last change serves from then on.
    EXPECT_EQ(advisor.checkContextNow().size(), 1u);
}

// The links read after a change of context are those of the new one: the
// learned links of the old context are gone, the user's own answers stay.
TEST_F(SplitAdvisorLoadingTest, LinksAreReadAfterTheContextCheck)
{
    SplitAdvisor& advisor = f.make();
    advisor.checkContext(utcTime());
    advisor.setLearned({{QStringLiteral("origin:codehost/acme/web"), QStringLiteral("p1")}});
    advisor.setChosen({{QStringLiteral("origin:codehost/acme/api"), QStringLiteral("p2")}});
    EXPECT_EQ(advisor.links().learned.value(QStringLiteral("origin:codehost/acme/web")), QStringLiteral("p1"));

    f.settings->setActivitySources({AgentSource::claude, AgentSource::codex});
    // links() has to check the context before it reads. The other way round, the first answer
    // after the settings change would still hold p1 for the web repository, learned from the old
    // sources.
    const QuorvelKit::RepositoryLinks links = advisor.links();
    EXPECT_TRUE(links.learned.isEmpty());
    EXPECT_EQ(links.chosen.value(QStringLiteral("origin:codehost/acme/api")), QStringLiteral("p2"));
    // Cleared in the advisor itself and not just left out of the returned value.
    EXPECT_TRUE(advisor.learnedLinks().isEmpty());
}

// ---- The reload rule and refresh ----

// A past day is read again only when a log changed since: a new log may
// hold a session of that day.
TEST_F(SplitAdvisorLoadingTest, WhileWatchingAPastDayReloadsOnlyOnANewRevision)
{
    f.addWatcher();
    SplitAdvisor& advisor = f.make();
    refresh(advisor, {marchDay(4)});
    // An hour is far beyond the 120 seconds that apply without watching, so the missing second
    // load shows that age does not count while a watcher is at work.
    f.advance(3600);
    refresh(advisor, {marchDay(4)});
    EXPECT_EQ(loads(), 1u);
    EXPECT_EQ(f.loader.log->calls[0], std::vector<DayKey>{marchDay(4)});
    EXPECT_TRUE(advisor.isKept(marchDay(4)));
    f.logChanged();
    refresh(advisor, {marchDay(4)});
    ASSERT_EQ(loads(), 2u);
    EXPECT_EQ(f.loader.log->calls[1], std::vector<DayKey>{marchDay(4)});
    // The new revision is recorded with the day, which is what lets the next refresh leave it
    // alone.
    EXPECT_EQ(advisor.loadedRevision().at(marchDay(4)), f.watcher->revision());
}

TEST_F(SplitAdvisorLoadingTest, WhileWatchingTodayReloadsOnlyOnANewRevision)
{
    f.addWatcher();
    SplitAdvisor& advisor = f.make();
    // Without this the test would fall under the age rule and prove something else.
    ASSERT_TRUE(f.watcher->isWatching());
    refresh(advisor, {marchDay(5), marchDay(6)});
    f.advance(3600);
    refresh(advisor, {marchDay(5)});
    EXPECT_EQ(loads(), 1u);
    f.logChanged();
    // The 4th was never kept, and the 5th and 6th were read at an older revision. All three are
    // due for different reasons, and they go to the loader in one call.
    refresh(advisor, {marchDay(4), marchDay(5), marchDay(6)});
    ASSERT_EQ(loads(), 2u);
    EXPECT_EQ(f.loader.log->calls[1], (std::vector<DayKey>{marchDay(4), marchDay(5), marchDay(6)}));
    EXPECT_EQ(advisor.loadedRevision().at(marchDay(5)), f.watcher->revision());
}

struct AgeCase {
    const char* name;
    bool watcher; // a watcher that is not watching
    qint64 day;
    double seconds;
    bool reloads;
};

TEST_F(SplitAdvisorLoadingTest, WithoutWatchingTodayReloadsAfter120Seconds)
{
    // The limit is strict: 120 seconds is still fresh, 121 is not. It holds for today and for days
    // to come, while yesterday stays as it is even after 86400 seconds.
    const AgeCase rows[] = {
        {"today after 120 s", false, 5, 120, false},
        {"today after 121 s", false, 5, 121, true},
        {"tomorrow after 120 s", false, 6, 120, false},
        {"tomorrow after 121 s", false, 6, 121, true},
        {"yesterday after a day", false, 4, 86400, false},
        {"a watcher not watching, 121 s", true, 5, 121, true},
        {"a watcher not watching, 120 s", true, 5, 120, false},
    };
    for (const AgeCase& row : rows) {
        SCOPED_TRACE(row.name);
        AdvisorFixture fixture;
        if (row.watcher) fixture.addWatcher(false);
        SplitAdvisor& advisor = fixture.make();
        QuorvelKit::Tracker t(nullptr, nullptr, nullptr, {}, utcTime());
        waitFor(advisor.refresh({marchDay(row.day)}, &t));
        fixture.advance(row.seconds);
        // A change reported to a watcher that is not watching does not bring the reload forward:
        // the row with 120 seconds still expects a single load.
        if (row.watcher) fixture.logChanged();
        waitFor(advisor.refresh({marchDay(row.day)}, &t));
        EXPECT_EQ(fixture.loader.log->calls.size(), row.reloads ? 2u : 1u);
    }
}

TEST_F(SplitAdvisorLoadingTest, ARevisionThatMovesDuringALoadMakesTodayReloadNextTime)
{
    f.addWatcher();
    SplitAdvisor& advisor = f.make();
    f.loader.closeGate();
    QuorvelKit::Tracker& t = trackerIn(utcTime());
    // The task runs up to the closed gate before this line returns, which is why the load can be
    // counted before it is waited for.
    QCoro::Task<void> running = advisor.refresh({marchDay(5)}, &t);
    ASSERT_EQ(loads(), 1u);
    const qint64 before = f.watcher->revision();
    f.logChanged();
    f.loader.openGate();
    waitFor(std::move(running));
    // The day is filed under the revision at the start of the load. Filing it under the later one
    // would hide a change the loader may not have seen, and the day would not be read again.
    EXPECT_EQ(advisor.loadedRevision().at(marchDay(5)), before);
    refresh(advisor, {marchDay(5)});
    EXPECT_EQ(loads(), 2u);
}

TEST_F(SplitAdvisorLoadingTest, AFailedLoadKeepsNothing)
{
    SplitAdvisor& advisor = f.make();
    f.loader.log->fail = true;
    const qint64 inputs = advisor.inputs();
    // The failure must not leave a load time behind, or the empty result would pass as fresh and
    // the next refresh would skip the day.
    refresh(advisor, {marchDay(5)});
    EXPECT_EQ(loads(), 1u);
    EXPECT_TRUE(advisor.keptDays().empty());
    EXPECT_TRUE(advisor.loadedAt().empty());
    f.loader.log->fail = false;
    refresh(advisor, {marchDay(5)});
    EXPECT_EQ(loads(), 2u);
    EXPECT_TRUE(advisor.isKept(marchDay(5)));
    EXPECT_GT(advisor.inputs(), inputs);
}

TEST_F(SplitAdvisorLoadingTest, ACancelledLoadKeepsNothing)
{
    SplitAdvisor& advisor = f.make();
    f.loader.closeGate();
    QuorvelKit::CancelToken cancel;
    QCoro::Task<void> running = advisor.refresh({marchDay(5)}, &trackerIn(utcTime()), cancel);
    // Cancelled while the load still waits at the gate. The loader answers afterwards, and the
    // advisor has to drop that answer.
    cancel.cancel();
    f.loader.openGate();
    waitFor(std::move(running));
    EXPECT_TRUE(advisor.keptDays().empty());
}

TEST_F(SplitAdvisorLoadingTest, AContextChangeDuringALoadDiscardsTheAnswer)
{
    SplitAdvisor& advisor = f.make();
    f.loader.closeGate();
    QCoro::Task<void> running = advisor.refresh({marchDay(5)}, &trackerIn(utcTime()));
    // The waiting answer was read for the old sources. Keeping it would file it under a context it
    // does not belong to.
    f.settings->setActivitySources({AgentSource::codex});
    f.loader.openGate();
    waitFor(std::move(running));
    EXPECT_TRUE(advisor.keptDays().empty());
}

TEST_F(SplitAdvisorLoadingTest, AnAdvisorGoneDuringALoadIsNotTouched)
{
    f.make();
    f.loader.closeGate();
    QCoro::Task<void> running = f.advisor->refresh({marchDay(5)}, &trackerIn(utcTime()));
    // Destroyed while its own refresh waits at the gate. When the gate opens the task resumes and
    // has to find out that the advisor is gone before it uses a member. There is nothing to
    // compare afterwards; finishing is the result.
    f.advisor.reset();
    f.loader.openGate();
    waitFor(std::move(running));
}

TEST_F(SplitAdvisorLoadingTest, WithSuggestionsOffNothingLoadsOrIsKept)
{
    f.settings->setUseAgentLogs(false);
    SplitAdvisor& advisor = f.make();
    EXPECT_FALSE(advisor.isEnabled());
    refresh(advisor, {marchDay(5)});
    EXPECT_EQ(loads(), 0u);
    // Handing over days directly is refused too, so a caller cannot get round the switch by
    // skipping refresh.
    keep(advisor, {marchDay(5)});
    EXPECT_TRUE(advisor.keptDays().empty());

    QSignalSpy enabled(&advisor, &SplitAdvisor::enabledChanged);
    f.settings->setUseAgentLogs(true);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_TRUE(advisor.isEnabled());
    // The logs are still switched on, but with no source chosen there is nothing to read, which
    // counts as off as well.
    f.settings->setActivitySources({});
    EXPECT_FALSE(advisor.isEnabled());
}

TEST_F(SplitAdvisorLoadingTest, RefreshTouchesTheRequestedKeptDays)
{
    SplitAdvisor& advisor = f.make();
    keep(advisor, {marchDay(1), marchDay(2)});
    // Asked in an order that is neither ascending nor the order of keeping, so the stamps show
    // that touching follows the request. Days 1 and 2 are past and kept, so the loader is asked
    // for the 3rd alone.
    refresh(advisor, {marchDay(2), marchDay(3), marchDay(1)});
    // Touched in list order (2, then 1), then 3 stored.
    EXPECT_LT(advisor.used().at(marchDay(2)), advisor.used().at(marchDay(1)));
    EXPECT_LT(advisor.used().at(marchDay(1)), advisor.used().at(marchDay(3)));
    EXPECT_EQ(f.loader.log->calls.back(), std::vector<DayKey>{marchDay(3)});
}

// ---- Keeping days ----

TEST_F(SplitAdvisorLoadingTest, The129thDayDropsTheLeastRecentlyTouched)
{
    SplitAdvisor& advisor = f.make();
    std::vector<DayKey> days;
    // days[0] is 5 March and the list runs backwards. Stamps follow the order of keeping, so
    // days[0] is the least recently touched at first, although it is the latest date.
    for (int i = 0; i < 128; ++i) days.push_back(marchDay(5).plusDays(-i));
    keep(advisor, days);
    // Gives days[0] the newest stamp and leaves days[1] as the oldest, so the 129th day pushes out
    // days[1].
    advisor.touchDays({days[0]});
    keep(advisor, {marchDay(6)});
    EXPECT_EQ(advisor.keptDays().size(), 128u);
    EXPECT_FALSE(advisor.isKept(days[1]));
    EXPECT_TRUE(advisor.isKept(days[0]));
    // The load time, the revision and the stamp have to go with the day. A leftover would grow
    // without limit and could speak for a day that is no longer there.
    EXPECT_FALSE(advisor.loadedAt().count(days[1]));
    EXPECT_FALSE(advisor.loadedRevision().count(days[1]));
    EXPECT_FALSE(advisor.used().count(days[1]));
}

TEST_F(SplitAdvisorLoadingTest, Keeping129DaysAtOnceKeeps128)
{
    SplitAdvisor& advisor = f.make();
    std::vector<DayKey> days;
    for (int i = 0; i < 129; ++i) days.push_back(marchDay(5).plusDays(-i));
    const qint64 inputs = advisor.inputs();
    keep(advisor, days);
    EXPECT_EQ(advisor.keptDays().size(), 128u);
    // All 129 are stored first and trimmed afterwards, so the first of the list goes even though
    // it came in the same call.
    EXPECT_FALSE(advisor.isKept(days[0])); // touched first
    EXPECT_EQ(advisor.used().size(), 128u);
    EXPECT_EQ(advisor.loadedAt().size(), 128u);
    // 129 stored, one dropped (learned links stay empty).
    EXPECT_EQ(advisor.inputs(), inputs + 130 + 1);
}

TEST_F(SplitAdvisorLoadingTest, KeepingADayAgainReplacesIt)
{
    f.addWatcher(false);
    SplitAdvisor& advisor = f.make();
    keep(advisor, {marchDay(5)});
    EXPECT_EQ(advisor.loadedRevision().at(marchDay(5)), 0);
    const qint64 firstStamp = advisor.used().at(marchDay(5));
    const Instant firstTime = advisor.loadedAt().at(marchDay(5));

    // Moves the clock so that the second load time can be told from the first.
    f.advance(30);
    ActivityDay busier = emptyDay(marchDay(5));
    // Marks the second version of the day, so the check shows a replacement and not just a new
    // stamp.
    busier.parallel = 42;
    QSignalSpy kept(&advisor, &SplitAdvisor::keptDaysChanged);
    QSignalSpy learned(&advisor, &SplitAdvisor::learnedChanged);
    advisor.keepDays({busier}, {}, utcTime(), 7);
    EXPECT_EQ(advisor.keptDays().at(marchDay(5)).parallel, 42);
    // The revision given by the caller wins over the watcher's, which is still 0.
    EXPECT_EQ(advisor.loadedRevision().at(marchDay(5)), 7);
    EXPECT_GT(advisor.loadedAt().at(marchDay(5)), firstTime);
    EXPECT_GT(advisor.used().at(marchDay(5)), firstStamp);
    EXPECT_GE(kept.count(), 1);
    // The learned links were empty before and are empty again, so no signal goes out for them
    // although the day changed.
    EXPECT_EQ(learned.count(), 0);
}

TEST_F(SplitAdvisorLoadingTest, WithoutARevisionTheWatchersServes)
{
    f.addWatcher();
    SplitAdvisor& advisor = f.make();
    f.logChanged();
    f.logChanged();
    keep(advisor, {marchDay(5)});
    // Two reported changes bring the watcher from 0 to 2, and a day kept without a revision takes
    // that number.
    EXPECT_EQ(advisor.loadedRevision().at(marchDay(5)), 2);
}

// ---- Requests ----

TEST_F(SplitAdvisorLoadingTest, RequestsHoldEachDayOnceAscending)
{
    f.addWatcher();
    SplitAdvisor& advisor = f.make();
    // 5, 4, 5 becomes 4, 5. Sorting and dropping repeats make two requests for the same days equal
    // whatever order the caller had.
    const SplitAdvisor::Request a = advisor.request({marchDay(5), marchDay(4), marchDay(5)}, utcTime());
    const SplitAdvisor::Request b = advisor.request({marchDay(4), marchDay(5)}, utcTime());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.days, (std::vector<DayKey>{marchDay(4), marchDay(5)}));
    EXPECT_FALSE(advisor.cachedContext().has_value()); // asking checks nothing

    QSignalSpy revision(&advisor, &SplitAdvisor::watcherRevisionChanged);
    f.logChanged();
    EXPECT_EQ(revision.count(), 1);
    const SplitAdvisor::Request c = advisor.request({marchDay(4), marchDay(5)}, utcTime());
    EXPECT_NE(c, b);
    // A changed log moves the revision and leaves the context alone; a different time zone does
    // the reverse.
    EXPECT_EQ(c.context, b.context);
    EXPECT_EQ(c.revision, b.revision + 1);
    EXPECT_NE(advisor.request({marchDay(4), marchDay(5)}, zoneTime("Asia/Tokyo")).context, b.context);
}

// ---- Engine inputs ----

TEST_F(SplitAdvisorLoadingTest, TheMatcherIsKeptWhileItsInputsAreEqual)
{
    SplitAdvisor& advisor = f.make();
    const std::vector projects{project("p1", "Quorvel"), project("p2", "Docs")};
    advisor.refreshInputs(utcTime(), projects);
    const SplitAdvisor::WorkedFrom* first = advisor.workedFrom();

    // A separate list with equal contents. The comparison goes by value, so a caller that builds
    // its list anew each time does not force a rebuild.
    const std::vector same{project("p1", "Quorvel"), project("p2", "Docs")};
    advisor.refreshInputs(utcTime(), same);
    EXPECT_EQ(advisor.workedFrom(), first);

    const std::vector renamed{project("p1", "Quorvel App"), project("p2", "Docs")};
    advisor.refreshInputs(utcTime(), renamed);
    EXPECT_NE(advisor.workedFrom(), first);
    EXPECT_EQ(advisor.workedFrom()->projects, renamed);
    const SplitAdvisor::WorkedFrom* second = advisor.workedFrom();

    // The projects and the time stay equal here; the raised input counter alone makes the matcher
    // out of date.
    advisor.setChosen({{"origin:a", "p2"}});
    const auto& matcher = advisor.refreshInputs(utcTime(), renamed);
    EXPECT_NE(advisor.workedFrom(), second);
    EXPECT_EQ(advisor.workedFrom()->inputs, advisor.inputs());
    EXPECT_EQ(matcher.links.chosen.value(QStringLiteral("origin:a")), QStringLiteral("p2"));
}

TEST_F(SplitAdvisorLoadingTest, ChosenRaisesInputsOnEveryAssignmentRulesOnlyOnAChange)
{
    SplitAdvisor& advisor = f.make();
    QSignalSpy chosen(&advisor, &SplitAdvisor::chosenChanged);
    // Assigns what is already there. The counter still goes from 0 to 1, but without a signal; the
    // three setters that follow stay silent on both counts when nothing differs.
    advisor.setChosen({});
    EXPECT_EQ(advisor.inputs(), 1);
    EXPECT_EQ(chosen.count(), 0);
    advisor.setRules({});
    advisor.setNoProject({});
    advisor.setLearned({});
    EXPECT_EQ(advisor.inputs(), 1);
    advisor.setRules({{"origin:a", {{"x", "p", std::nullopt}}}});
    advisor.setNoProject({"origin:b"});
    advisor.setLearned({{"origin:c", "p"}});
    // One from the first assignment and one for each of the three real changes: 1 + 3 = 4.
    EXPECT_EQ(advisor.inputs(), 4);
    EXPECT_EQ(advisor.links().noProject.contains(QStringLiteral("origin:b")), true);
}

struct Span {
    const char* name;
    Instant start;
    Instant stop;
    std::vector<DayKey> kept;
    // The days the engine should be given, in this order. An empty list means that it should not
    // be called.
    std::vector<DayKey> read;
};

TEST_F(SplitAdvisorLoadingTest, ASuggestionReadsAtMostTheTwoKeptDaysOfItsInterval)
{
    // In the last row the interval runs from the 4th at 22:00 to the 6th at 02:00. Just the days
    // of its start and its stop are read, so the 5th is left out although it is kept.
    const Span rows[] = {
        {"across midnight, both kept", march(5, 23, 30), march(6, 0, 30), {marchDay(5), marchDay(6)},
         {marchDay(5), marchDay(6)}},
        {"across midnight, the first kept", march(5, 23, 30), march(6, 0, 30), {marchDay(5)}, {marchDay(5)}},
        {"across midnight, the second kept", march(5, 23, 30), march(6, 0, 30), {marchDay(6), marchDay(7)},
         {marchDay(6)}},
        {"none kept", march(5, 23, 30), march(6, 0, 30), {marchDay(4)}, {}},
        {"across three days", march(4, 22), march(6, 2), {marchDay(4), marchDay(5), marchDay(6)},
         {marchDay(4), marchDay(6)}},
    };
    for (const Span& row : rows) {
        SCOPED_TRACE(row.name);
        AdvisorFixture fixture;
        std::vector<std::vector<DayKey>> calls;
        SplitAdvisor::Seams seams;
        // Notes which days arrive and gives no suggestion, so computeSuggestion returns nothing in
        // every row and the rows differ only in what was read.
        seams.build = [&calls](Instant, Instant, const std::vector<ActivityDay>& days, const std::optional<QString>&,
                               const QuorvelKit::SplitSuggestion::Placement&) {
            std::vector<DayKey> read;
            for (const ActivityDay& day : days) read.push_back(day.day);
            calls.push_back(read);
            return std::optional<QuorvelKit::SplitSuggestion>();
        };
        SplitAdvisor& advisor = fixture.make(std::move(seams));
        std::vector<ActivityDay> activity;
        for (const DayKey& day : row.kept) activity.push_back(emptyDay(day));
        advisor.keepDays(activity, {}, utcTime());
        const auto& matcher = advisor.refreshInputs(utcTime(), {});
        EXPECT_FALSE(advisor.computeSuggestion(row.start, row.stop, std::nullopt, utcTime(), matcher));
        if (row.read.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0], row.read);
        }
    }
}

TEST_F(SplitAdvisorLoadingTest, AOneDayEntryTouchesItsDayTwice)
{
    SplitAdvisor& advisor = f.make();
    keep(advisor, {marchDay(5)});
    const qint64 clock = advisor.clock();
    advisor.computeSuggestion(march(5, 9), march(5, 11), QStringLiteral("p1"), utcTime(),
                              advisor.refreshInputs(utcTime(), {}));
    // Start and stop are touched one after the other, also when both fall on the 5th, so the clock
    // moves by two and the day holds the later stamp.
    EXPECT_EQ(advisor.clock(), clock + 2);
    EXPECT_EQ(advisor.used().at(marchDay(5)), clock + 2);
}

TEST_F(SplitAdvisorLoadingTest, EntryDaysAreTheDaysOfStartAndStop)
{
    const DayKey monday{2026, 3, 2};
    // e1 runs over the 3rd, which is not listed since neither end falls on it. e2 lies within the
    // 2nd and adds nothing new. e3 is still running, so now, the 6th at 01:00, serves as its stop.
    std::vector entries{timeEntry(QStringLiteral("e1"), march(2, 22), march(4, 2)),
                        timeEntry(QStringLiteral("e2"), march(2, 9), march(2, 10)),
                        timeEntry(QStringLiteral("e3"), march(5, 9), std::nullopt)};
    std::vector<DayKey> days = SplitAdvisor::entryDays(entries, utcTime(), march(6, 1));
    // Sorted here because the test fixes the set of days and not their order; comparing whole
    // lists also shows that the 2nd comes once.
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, (std::vector<DayKey>{monday, marchDay(4), marchDay(5), marchDay(6)}));
}

TEST_F(SplitAdvisorLoadingTest, ProjectNamesText)
{
    const QuorvelKit::Catalog catalog({project("p1", "App"), project("p2", "Docs"), project("p3", "Site")});
    const auto text = [&](std::vector<QString> ids) { return SplitAdvisor::projectNamesText(ids, catalog); };
    EXPECT_EQ(text({}), QString());
    EXPECT_EQ(text({"p1"}), QStringLiteral("App"));
    // An id the catalog does not know keeps its place in the list under a general word, so the
    // number of projects stays right.
    EXPECT_EQ(text({"p1", "gone"}), QStringLiteral("App and a project"));
    EXPECT_EQ(text({"p1", "p2", "p3"}), QStringLiteral("App, Docs and Site"));
}

TEST_F(SplitAdvisorLoadingTest, PartsKey)
{
    std::vector<QuorvelKit::SplitPart> parts(2);
    parts[0].projectId = QStringLiteral("p1");
    parts[0].taskId = QStringLiteral("t1");
    parts[0].percent = 60;
    parts[1].percent = 40;
    // Each part is project, task and percent with slashes between, and commas join the parts. The
    // second part has neither project nor task, so both places stay empty and give //40.
    EXPECT_EQ(SplitAdvisor::partsKey(parts), QStringLiteral("p1/t1/60,//40"));
    EXPECT_EQ(SplitAdvisor::partsKey({}), QString());
}

// ---- The answer cache ----

TEST_F(SplitAdvisorLoadingTest, AnEntrysSuggestionIsWorkedOutAgainOnlyWhenItsKeyChanges)
{
    // Counts engine runs. The engine never has a suggestion here, so the test also shows that an
    // empty answer is cached like any other.
    int runs = 0;
    SplitAdvisor::Seams seams;
    seams.build = [&runs](Instant, Instant, const std::vector<ActivityDay>&, const std::optional<QString>&,
                          const QuorvelKit::SplitSuggestion::Placement&) {
        ++runs;
        return std::optional<QuorvelKit::SplitSuggestion>();
    };
    SplitAdvisor& advisor = f.make(std::move(seams));
    keep(advisor, {marchDay(5)});
    const std::vector projects{project("p1", "App")};
    const auto ask = [&](const QuorvelAPI::TimeEntryResponse& entry, Instant now) {
        EXPECT_FALSE(advisor.suggestion(entry, utcTime(), projects, now));
    };

    QuorvelAPI::TimeEntryResponse stopped = timeEntry(QStringLiteral("e1"), march(5, 9), march(5, 11));
    stopped.projectId = QStringLiteral("p1");
    ask(stopped, march(5, 12));
    // The entry is stopped, so a later now cannot change its answer. The description is not part
    // of the key either, and three questions cost one run.
    ask(stopped, march(5, 13));
    stopped.description = QStringLiteral("Another description");
    ask(stopped, march(5, 13));
    EXPECT_EQ(runs, 1);
    stopped.start = plusSeconds(stopped.start, 1);
    ask(stopped, march(5, 13));
    // Losing the project changes the key, as the one second on the start did, so these two
    // questions bring the count from 1 to 3.
    stopped.projectId.reset();
    ask(stopped, march(5, 13));
    EXPECT_EQ(runs, 3);

    const QuorvelAPI::TimeEntryResponse running = timeEntry(QStringLiteral("e2"), march(5, 10), std::nullopt);
    ask(running, plusSeconds(march(5, 12), 10));
    // For a running entry the key holds now by the minute: 12:00:10 and 12:00:59 share one run,
    // 12:01 needs another. Without that rounding each question would run the engine again.
    ask(running, plusSeconds(march(5, 12), 59));
    EXPECT_EQ(runs, 4);
    ask(running, march(5, 12, 1));
    EXPECT_EQ(runs, 5);

    // A new link throws every cached answer away at the next question.
    advisor.setChosen({{"origin:a", "p1"}});
    ask(stopped, march(5, 13));
    EXPECT_EQ(runs, 6);
    // The answer for e2 went too, although only e1 was asked about; what remains is the one just
    // worked out.
    EXPECT_EQ(advisor.worked().size(), 1u);

    // Dismissed and split entries are never worked out.
    advisor.markDismissed({QStringLiteral("e3")});
    ask(timeEntry(QStringLiteral("e3"), march(5, 9), march(5, 10)), march(5, 13));
    QuorvelAPI::TimeEntryResponse split = timeEntry(QStringLiteral("e4"), march(5, 9), march(5, 10));
    // Two shares are enough to count as split, whatever they hold.
    split.shares.resize(2);
    ask(split, march(5, 13));
    EXPECT_EQ(runs, 6);
}

} // namespace SplitAdvisorLoadingTests
