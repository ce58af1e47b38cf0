// The onboarding sheet's model over the real app model and tracker on the
// stateful stand-in and the desktop's split advisor holding fixture days of
// agent activity: the findings, the choices, saving and the review step.
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopHarness.h"
#include "standin/StandinWorkspace.h"
#include "support/Async.h"

#include "Activity/ActivityDay.h"
#include "Agents/AgentLogsOnboarding/AgentLogsOnboardingModel.h"
#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitAdvisor/SplitOffers.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using namespace DesktopTesting;
using Quorvel::AgentLogsOnboardingModel;
using QuorvelKit::ActivityDay;
using QuorvelKit::ActivityRepository;
using QuorvelKit::AttentionSegment;
using QuorvelKit::DayKey;

ActivityRepository foundRepository(const QString& key, const QString& name, const QString& identity)
{
    return ActivityRepository(key, name, std::nullopt, true, identity);
}

AttentionSegment segment(const ActivityRepository& repository, Instant from, qint64 seconds)
{
    AttentionSegment s;
    s.repository = repository;
    s.range = {from, *from.addingSeconds(double(seconds))};
    return s;
}

// A segment with a prompt at its start: agent work a person asked for.
AttentionSegment prompted(const ActivityRepository& repository, Instant from, qint64 seconds)
{
    AttentionSegment s = segment(repository, from, seconds);
    s.prompts = {from};
    return s;
}

class OnboardingModelTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        server.catalog().setProjects(workspace, QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Acme"),
                                                           QuorvelStandin::StandinCatalog::project("p2", "Web")});
    }

    void TearDown() override
    {
        sheet.reset();
        DesktopHarness::TearDown();
    }

    void put(const QString& id, Instant start, std::optional<Instant> stop, std::optional<QString> project,
             bool split = false)
    {
        QJsonObject e{{QStringLiteral("id"), id},
                      {QStringLiteral("description"), id},
                      {QStringLiteral("tagIds"), QJsonArray()},
                      {QStringLiteral("isBillable"), false},
                      {QStringLiteral("start"), isoText(start)}};
        QJsonArray shares;
        if (split)
            for (const char* p : {"p1", "p2"})
                shares.append(QJsonObject{{QStringLiteral("projectId"), QString::fromLatin1(p)},
                                          {QStringLiteral("isBillable"), false},
                                          {QStringLiteral("percent"), 50}});
        e.insert(QStringLiteral("shares"), shares);
        if (project) e.insert(QStringLiteral("projectId"), *project);
        if (stop) e.insert(QStringLiteral("stop"), isoText(*stop));
        server.timeEntries().put(workspace, e);
    }

    // Starts the app and the controller, the sheet over them, and gives the
    // advisor the days of activity.
    void open(std::vector<ActivityDay> days)
    {
        start(false);
        ASSERT_TRUE(runUntil([&] { return model->tracker() && !model->tracker()->catalog().projects().empty(); }));
        // The sheet's start task loads the days it reads; the findings tests
        // call computeFindings themselves, so the days are loaded here.
        std::vector<DayKey> fortnight;
        for (qint64 n = -13; n <= 0; ++n) fortnight.push_back(day(n));
        QuorvelTest::waitFor(model->tracker()->loadDays(std::move(fortnight)));
        splits()->setAccount(QStringLiteral("ann@example.com"));
        splits()->checkContext(model->tracker()->time());
        std::map<DayKey, ActivityDay> kept;
        for (auto& day : days) kept.emplace(day.day, std::move(day));
        splits()->setKeptDays(std::move(kept));
        sheet = std::make_unique<AgentLogsOnboardingModel>();
        sheet->setClock([this] { return now; });
        sheet->setDesktop(desktop.get());
        sheet->setTracker(model->tracker());
    }

    Quorvel::SplitAdvisor* splits() const { return desktop->splits(); }
    // The app's advisor over the harness's settings, with agent activity in
    // use (untracked work is looked for only then); before open().
    void useTheAppsAdvisor()
    {
        ASSERT_TRUE(logs.isValid());
        agentLogs = logs.path();
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
    }
    // The user's zone on the stand-in, known before the app starts.
    QuorvelKit::UserTime userTime() const
    {
        return QuorvelKit::UserTime(*QuorvelKit::UserTime::timeZoneNamed(QuorvelStandin::StandinAccount::timeZone()), 1,
                                    false, QuorvelKit::Durations::Format::hms);
    }
    DayKey today() const { return userTime().dayKey(now); }
    DayKey day(qint64 n) const { return userTime().addingDays(n, today()); }
    Instant at(qint64 dayOffset, qint64 hour, qint64 minute = 0) const
    {
        return userTime().dateAtTime(day(dayOffset), hour, minute);
    }

    ActivityDay activityOn(qint64 dayOffset, std::vector<AttentionSegment> segments) const
    {
        ActivityDay a;
        a.day = day(dayOffset);
        a.attention = std::move(segments);
        return a;
    }

    std::unique_ptr<AgentLogsOnboardingModel> sheet;
    QTemporaryDir logs;
    const ActivityRepository web = foundRepository(QStringLiteral("/src/web"), QStringLiteral("web"), QStringLiteral("origin:host/acme/web"));
    const ActivityRepository webCopy =
        foundRepository(QStringLiteral("/work/web-copy"), QStringLiteral("web"), QStringLiteral("origin:host/acme/web"));
    const ActivityRepository api = foundRepository(QStringLiteral("/src/api"), QStringLiteral("api"), QStringLiteral("origin:host/acme/api"));
    const ActivityRepository acme = foundRepository(QStringLiteral("/src/acme"), QStringLiteral("acme"), QStringLiteral("origin:host/acme/acme"));
};

} // namespace

TEST_F(OnboardingModelTest, FindingsCountTheWeeksFinishedEntriesAndTheTwoWeeksRepositories)
{
    // Began 23:30 the evening before the oldest day: neither tracked nor examined.
    put(QStringLiteral("evening"), at(-7, 23, 30), at(-6, 1, 0), QStringLiteral("p1"));
    put(QStringLiteral("split"), at(-3, 9), at(-3, 10), QStringLiteral("p1"), true);
    put(QStringLiteral("none"), at(-2, 9), at(-2, 9, 30), std::nullopt);
    put(QStringLiteral("plain"), at(-1, 9), at(-1, 11), QStringLiteral("p1"));
    put(QStringLiteral("running"), at(0, 8), std::nullopt, QStringLiteral("p1"));
    open({activityOn(-10, {segment(api, at(-10, 9), 600)}),
          activityOn(-3, {segment(web, at(-3, 9), 1200), segment(webCopy, at(-3, 9, 30), 1200)}),
          activityOn(-1, {segment(acme, at(-1, 9), 300)})});
    // A choice made before the findings stays.
    sheet->setChoices({{QStringLiteral("origin:host/acme/api"), QStringLiteral("ignore")}});
    QSignalSpy announced(sheet.get(), &AgentLogsOnboardingModel::findingsChanged);
    EXPECT_TRUE(sheet->loading());
    sheet->computeFindings();
    EXPECT_EQ(announced.size(), 1);
    ASSERT_TRUE(sheet->findings());
    const auto& f = *sheet->findings();
    EXPECT_DOUBLE_EQ(f.tracked, 3600 + 1800 + 7200); // split, none, plain; not the evening one nor the running one
    EXPECT_EQ(f.elsewhere.entries, 0); // split and project-less entries are not examined; "plain" has nothing else
    ASSERT_EQ(f.repositories.size(), 3u);
    EXPECT_EQ(f.repositories[0].repository.identity, web.identity); // one repository under two folders
    EXPECT_DOUBLE_EQ(f.repositories[0].attention, 2400);
    EXPECT_EQ(f.repositories[1].repository.name, QStringLiteral("api"));
    EXPECT_EQ(f.repositories[2].repository.name, QStringLiteral("acme"));

    const auto& choices = sheet->choices();
    EXPECT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices.at(QStringLiteral("origin:host/acme/api")), QStringLiteral("ignore"));
    EXPECT_EQ(choices.at(QStringLiteral("origin:host/acme/acme")), QStringLiteral("p1")); // the name matches
    EXPECT_EQ(choices.at(QStringLiteral("origin:host/acme/web")), QStringLiteral("p2"));
    EXPECT_EQ(sheet->primaryTitle(), QStringLiteral("Next"));
    // "plain" overlaps the agents' work in acme, though no split is offered for it.
    EXPECT_TRUE(f.overlaps);
    EXPECT_EQ(sheet->headline(), QStringLiteral("No tracked time went to another project."));
    EXPECT_EQ(sheet->repositories().count(), 3);
    EXPECT_DOUBLE_EQ(sheet->repositories().row(0).barWidth, 120);
    EXPECT_DOUBLE_EQ(sheet->repositories().row(2).barWidth, 15);
}

TEST_F(OnboardingModelTest, SavingLinksThenIgnoresThenReloadsOnceAndOnlyWithIgnores)
{
    put(QStringLiteral("plain"), at(-1, 9), at(-1, 11), QStringLiteral("p1"));
    const ActivityRepository scratch(QStringLiteral("/tmp/scratch"), QStringLiteral("scratch"), std::nullopt, false,
                                     std::nullopt);
    open({activityOn(-1, {segment(web, at(-1, 9), 900), segment(api, at(-1, 9, 20), 600),
                          segment(acme, at(-1, 9, 40), 300)})});
    splits()->linkRepository(acme, QStringLiteral("p1"));
    sheet->computeFindings();
    EXPECT_EQ(sheet->saveTitle(), QStringLiteral("Link 1 Repository")); // web's guess; acme is linked already
    sheet->choose(QStringLiteral("origin:host/acme/acme"), QString()); // "No Project" never unlinks
    EXPECT_EQ(sheet->saveTitle(), QStringLiteral("Link 1 Repository"));
    sheet->choose(QStringLiteral("origin:host/acme/api"), QStringLiteral("ignore"));
    EXPECT_EQ(sheet->saveTitle(), QStringLiteral("Save 2 Repositories"));

    sheet->setStep(AgentLogsOnboardingModel::Step::link);
    server.clearRequests();
    sheet->save();
    EXPECT_EQ(sheet->step(), AgentLogsOnboardingModel::Step::review);
    EXPECT_EQ(splits()->chosen().at(QStringLiteral("origin:host/acme/web")), QStringLiteral("p2"));
    EXPECT_EQ(splits()->chosen().at(QStringLiteral("origin:host/acme/acme")), QStringLiteral("p1"));
    EXPECT_EQ(splits()->ignoredHashes().size(), 1u);
    ASSERT_TRUE(runUntil([&] { return server.requestCount() > 0; }));
    server.settle(200);
    int reloads = 0;
    for (const auto& r : server.requests())
        if (r.method == "GET" && r.path.endsWith("/time-entries")) ++reloads;
    EXPECT_EQ(reloads, 1);

    // Links only: no reload.
    sheet->choose(QStringLiteral("origin:host/acme/api"), QString());
    sheet->choose(QStringLiteral("origin:host/acme/web"), QStringLiteral("p1"));
    server.clearRequests();
    sheet->save();
    EXPECT_EQ(splits()->chosen().at(QStringLiteral("origin:host/acme/web")), QStringLiteral("p1"));
    server.settle(200);
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.method == "GET" && r.path.endsWith("/time-entries")) << "reloaded without an ignore";
}

TEST_F(OnboardingModelTest, RefreshChoicesTakesEveryListedRepositorysLink)
{
    put(QStringLiteral("plain"), at(-1, 9), at(-1, 11), QStringLiteral("p1"));
    open({activityOn(-1, {segment(web, at(-1, 9), 900), segment(api, at(-1, 9, 20), 600)})});
    sheet->computeFindings();
    sheet->choose(QStringLiteral("origin:host/acme/web"), QStringLiteral("ignore"));
    sheet->choose(QStringLiteral("origin:host/acme/api"), QString());
    splits()->linkRepository(web, QStringLiteral("p1"));
    splits()->linkRepository(api, QStringLiteral("p2"));
    splits()->linkRepository(acme, QStringLiteral("p2")); // not listed: no entry is made
    sheet->refreshChoices();
    EXPECT_EQ(sheet->choices().at(QStringLiteral("origin:host/acme/web")), QStringLiteral("p1"));
    EXPECT_EQ(sheet->choices().at(QStringLiteral("origin:host/acme/api")), QStringLiteral("p2"));
    EXPECT_FALSE(sheet->choices().contains(QStringLiteral("origin:host/acme/acme")));
    EXPECT_EQ(sheet->saveTitle(), QStringLiteral("Next"));
}

TEST_F(OnboardingModelTest, ReviewStepCountsTheItemsAndOpensTheLastWeeksReview)
{
    open({});
    EXPECT_EQ(sheet->reviewHeading(), QStringLiteral("Nothing to review from the last 7 days"));
    EXPECT_TRUE(sheet->reviewButtonTitle().isEmpty());
    std::vector<Quorvel::ReviewItem> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(Quorvel::ReviewItem::untracked(
            Quorvel::UntrackedBlock{day(-1), {{at(-1, 8, i * 2), at(-1, 8, i * 2 + 1)}, {QStringLiteral("p1")}, 0}, 480 + i * 2}));
    review->found = items;
    sheet->setStep(AgentLogsOnboardingModel::Step::review);
    EXPECT_EQ(sheet->reviewHeading(), QStringLiteral("12 suggestions from the last 7 days"));
    EXPECT_EQ(sheet->reviewButtonTitle(), QStringLiteral("Review Last Week (12)"));
    review->found.resize(1);
    emit desktop->reviewedChanged(); // the desktop notifies: counted again
    EXPECT_EQ(sheet->reviewHeading(), QStringLiteral("1 suggestion from the last 7 days"));
    EXPECT_EQ(sheet->reviewButtonTitle(), QStringLiteral("Review Last Week (1)"));

    desktop->setOnboarding(true);
    sheet->reviewLastWeek();
    EXPECT_FALSE(desktop->onboarding());
    ASSERT_TRUE(desktop->reviewing());
    const auto& asked = desktop->reviewing()->days;
    ASSERT_EQ(asked.size(), 7u);
    EXPECT_EQ(asked.front(), day(-6));
    EXPECT_EQ(asked.back(), today());
}

// The week's entries whose time agents spent on other projects or in
// repositories without one, to the second: an hour of Acme work of which
// 20 minutes went to Web (linked by name) and 10 to a repository without
// a project.
TEST_F(OnboardingModelTest, ElsewhereCountsTheSecondsOnOtherProjectsAndWithoutOne)
{
    const ActivityRepository scratch =
        foundRepository(QStringLiteral("/src/scratch"), QStringLiteral("scratch"), QStringLiteral("origin:host/acme/scratch"));
    put(QStringLiteral("plain"), at(-2, 9), at(-2, 10), QStringLiteral("p1"));
    open({activityOn(-2, {prompted(acme, at(-2, 9), 1800), prompted(web, at(-2, 9, 30), 1200),
                          prompted(scratch, at(-2, 9, 50), 600)})});
    sheet->computeFindings();
    ASSERT_TRUE(sheet->findings());
    const auto& elsewhere = sheet->findings()->elsewhere;
    EXPECT_EQ(elsewhere.entries, 1);
    EXPECT_DOUBLE_EQ(elsewhere.otherProjects, 1200);
    EXPECT_DOUBLE_EQ(elsewhere.unlinked, 600);
    EXPECT_DOUBLE_EQ(sheet->findings()->untracked, 0);
}

// Agent work with no timer: what an entry covers does not count, also an
// entry begun before the week (23:30 the evening before its oldest day)
// and the running entry up to now; blocks the user dismissed do not count.
TEST_F(OnboardingModelTest, UntrackedCountsOnlyUncoveredWorkThatIsNotDismissed)
{
    ASSERT_NO_FATAL_FAILURE(useTheAppsAdvisor());
    now = at(0, 10);
    put(QStringLiteral("evening"), at(-7, 23, 30), at(-6, 1, 0), QStringLiteral("p1"));
    put(QStringLiteral("running"), at(0, 8), std::nullopt, QStringLiteral("p1"));
    open({activityOn(-6, {prompted(api, at(-6, 0, 10), 1200), prompted(api, at(-6, 14), 900)}),
          activityOn(-3, {prompted(api, at(-3, 15), 1500)}),
          activityOn(0, {prompted(api, at(0, 9), 1200)})});
    Quorvel::UntrackedBlock dismissed;
    dismissed.day = day(-3);
    dismissed.minute = 15 * 60;
    splits()->dismissUntracked(dismissed);
    sheet->computeFindings();
    ASSERT_TRUE(sheet->findings());
    EXPECT_DOUBLE_EQ(sheet->findings()->untracked, 900);
    EXPECT_DOUBLE_EQ(sheet->findings()->tracked, 0) << "the evening entry began before the week";
}

// Agent work on a locked day is not untracked: it can't be tracked any more.
TEST_F(OnboardingModelTest, UntrackedLeavesOutLockedDays)
{
    ASSERT_NO_FATAL_FAILURE(useTheAppsAdvisor());
    // A member, for whom the lock holds.
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
    QJsonObject rules = QuorvelStandin::StandinWorkspace::defaultSettings();
    rules.insert(QStringLiteral("lockedBefore"), day(-3).description());
    server.workspace().setSettings(workspace, rules);
    open({activityOn(-4, {prompted(api, at(-4, 14), 1200)}), activityOn(-3, {prompted(api, at(-3, 14), 900)})});
    ASSERT_TRUE(runUntil([&] { return model->tracker()->isDayLocked(day(-4)); }));
    ASSERT_FALSE(model->tracker()->isDayLocked(day(-3)));
    sheet->computeFindings();
    ASSERT_TRUE(sheet->findings());
    EXPECT_DOUBLE_EQ(sheet->findings()->untracked, 900);
}

// The branch rules opened from a row whose project is picked and not saved
// yet: the editor's other branches, and its preview of them, go to that
// project, not to the guess nor to none.
TEST_F(OnboardingModelTest, BranchRulesStartFromTheRowsUnsavedPick)
{
    AttentionSegment work = prompted(web, at(-1, 9), 1200);
    work.branches = {QStringLiteral("main")};
    open({activityOn(-1, {work})});
    sheet->computeFindings();
    ASSERT_EQ(sheet->choices().at(*web.identity), QStringLiteral("p2")); // the name matches Web
    sheet->choose(*web.identity, QStringLiteral("p1"));
    sheet->editBranchRules(*web.identity);
    Quorvel::BranchRulesEditorModel editor;
    editor.setDesktop(desktop.get());
    editor.begin(sheet->branchRulesValue(), model->tracker(), splits());
    EXPECT_EQ(editor.otherProjectName(), QStringLiteral("Acme"));
    ASSERT_EQ(editor.previewRows().count(), 1);
    EXPECT_EQ(editor.previewRows().row(0).id, QStringLiteral("main"));
    EXPECT_EQ(editor.previewRows().row(0).projectName, QStringLiteral("Acme"));
    EXPECT_TRUE(splits()->chosen().empty()) << "opening the rules saves nothing";
}

// The found step's headline over Claude Code sessions written to a real log
// folder, read by the sheet's own start task through the desktop and its
// advisor: each sentence is true of the logs, with and without tracked time
// that overlaps the agents' work.
struct HeadlineCase {
    const char* name;
    const char* linkedTo;   // the project the web checkout is linked to; none when empty
    int sessionHour;        // yesterday's session from this hour to 40 minutes past; none when negative
    bool inARepository;     // the session works in the web checkout, else in a folder outside any repository
    bool entry;             // yesterday's entry on Acme from 09:00 to 10:00
    const char* headline;
};

class OnboardingHeadlineTest : public OnboardingModelTest, public ::testing::WithParamInterface<HeadlineCase> {};

TEST_P(OnboardingHeadlineTest, TheHeadlineIsTrueOfTheLogs)
{
    const HeadlineCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(useTheAppsAdvisor());
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    const QString web = DesktopTesting::makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("web"));
    const QString notes = folders.path() + QStringLiteral("/notes");
    ASSERT_TRUE(QDir().mkpath(notes));
    if (c.sessionHour >= 0)
        ASSERT_NO_FATAL_FAILURE(DesktopTesting::writeSession(*agentLogs, c.inARepository ? web : notes,
                                                             at(-1, c.sessionHour, 2), at(-1, c.sessionHour, 40)));
    if (c.entry) put(QStringLiteral("plain"), at(-1, 9), at(-1, 10), QStringLiteral("p1"));

    start(false);
    ASSERT_TRUE(runUntil([&] { return model->tracker() && !model->tracker()->catalog().projects().empty(); }));
    splits()->setAccount(QStringLiteral("ann@example.com"));
    if (*c.linkedTo)
        splits()->linkRepository(
            ActivityRepository(web, QStringLiteral("web"), QStringLiteral("https://example.com/acme/web.git"), true),
            QString::fromLatin1(c.linkedTo));
    sheet = std::make_unique<AgentLogsOnboardingModel>();
    sheet->setClock([this] { return now; });
    sheet->setDesktop(desktop.get());
    sheet->setTracker(model->tracker());
    sheet->start();
    ASSERT_TRUE(runUntil([&] { return sheet->findings().has_value(); }, 20000));
    EXPECT_EQ(sheet->headline(), QString::fromUtf8(c.headline))
        << "overlaps " << sheet->findings()->overlaps << ", agent work " << sheet->findings()->agentWork
        << ", entries with a split " << sheet->findings()->elsewhere.entries;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, OnboardingHeadlineTest,
    ::testing::Values(
        // Before, these two read "No tracked time overlaps agent work": no split
        // is offered for time the agents spent on the entry's own project.
        HeadlineCase{"OverlapOnTheEntrysProject", "p1", 9, true, true, "No tracked time went to another project."},
        HeadlineCase{"OverlapOutsideARepository", "", 9, false, true, "No tracked time went to another project."},
        HeadlineCase{"OverlapOnAnotherProject", "p2", 9, true, true,
                     "of tracked time went to other projects than the one on the timer."},
        HeadlineCase{"WorkBesideTheEntry", "p1", 14, true, true,
                     "No tracked time overlaps agent work in the last 7 days."},
        // Agent work outside any repository is agent work all the same.
        HeadlineCase{"WorkOutsideARepository", "", 14, false, false,
                     "No tracked time overlaps agent work in the last 7 days."},
        HeadlineCase{"NoWork", "", -1, true, true, "No agent work in the logs in the last 7 days."}),
    [](const ::testing::TestParamInfo<HeadlineCase>& info) { return std::string(info.param.name); });
