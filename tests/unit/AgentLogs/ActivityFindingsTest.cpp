/*
 * Checks two summaries of agent activity: attention added up per repository over several days, and
 * the time within entries of one project that belongs to other projects or to repositories without
 * one. Small builders make the repositories, attention ranges and entries, with times in seconds
 * from zero. The second summary takes the function that suggests a split as an argument, so one
 * test passes lambdas with fixed answers and counts the calls, and another passes the real one to
 * check both together.
 */
#include "Splitting/ActivityFindings.h"

#include <gtest/gtest.h>

namespace ActivityFindingsTests {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using namespace QuorvelKit;

namespace {

Instant atSecond(qint64 seconds) { return Instant::fromMicros(seconds * 1000000); }

// With real false, the repository is left out of the findings, whether its key is a path or a
// plain word.
ActivityRepository findingsRepo(const QString& key, const QString& name, std::optional<QString> origin, bool real = true)
{
    return ActivityRepository(key, name, std::move(origin), real);
}

AttentionSegment attentionOn(const ActivityRepository& repository, qint64 from, qint64 to)
{
    AttentionSegment s;
    s.repository = repository;
    s.range = {atSecond(from), atSecond(to)};
    return s;
}

ActivityDay dayOf(std::vector<AttentionSegment> segments)
{
    ActivityDay day;
    day.attention = std::move(segments);
    return day;
}

// Each entry starts at 0, so stop is also its length in seconds. Without a stop it counts as
// running, and a share count above 0 makes it an entry that is already split; the shares
// themselves stay at their defaults.
TimeEntryResponse findingsEntry(std::optional<QString> project, std::optional<qint64> stop, int shares = 0)
{
    TimeEntryResponse e;
    e.id = "e";
    e.projectId = std::move(project);
    e.start = atSecond(0);
    if (stop) e.stop = atSecond(*stop);
    e.shares.resize(static_cast<size_t>(shares));
    return e;
}

SplitSuggestion::Part suggestionPart(SplitSuggestion::Target target, double attention, double unattributed)
{
    SplitSuggestion::Part p;
    p.target = std::move(target);
    p.attention = attention;
    p.unattributed = unattributed;
    return p;
}

} // namespace

TEST(ActivityFindings, RepositoriesGroupByIdentityAndSortByAttentionThenName)
{
    // The same origin in its SSH and HTTPS forms, one with ".git" and one without. The two have to
    // be grouped although their keys and names differ.
    const ActivityRepository cloneA = findingsRepo("/src/app", "app", "git@github.com:acme/app.git");
    const ActivityRepository cloneB = findingsRepo("/other/app-copy", "app-copy", "https://github.com/acme/app");
    const ActivityRepository beta = findingsRepo("/src/beta", "beta", std::nullopt);
    const ActivityRepository alpha = findingsRepo("/src/alpha", "alpha", std::nullopt);
    const ActivityRepository scratch = findingsRepo("scratch", "Scratch", std::nullopt, false);
    const ActivityRepository plain = findingsRepo("/tmp/notes", "notes", std::nullopt, false);

    EXPECT_TRUE(ActivityFindings::repositories({}).empty());
    // Days that hold nothing but such left-out repositories give an empty result, not entries with
    // zero attention.
    EXPECT_TRUE(ActivityFindings::repositories({dayOf({attentionOn(scratch, 0, 500), attentionOn(plain, 0, 900)})}).empty());

    const auto found = ActivityFindings::repositories({
        dayOf({attentionOn(beta, 0, 300), attentionOn(cloneA, 0, 100)}),
        dayOf({attentionOn(cloneB, 0, 400), attentionOn(alpha, 0, 300), attentionOn(scratch, 0, 5000)}),
    });
    // scratch is missing despite its 5000 seconds, which would have put it first.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].repository, cloneA); // the first clone counted stands for both
    // 100 seconds from the first day and 400 from the second.
    EXPECT_EQ(found[0].attention, 500);
    EXPECT_EQ(found[1].repository.name, "alpha"); // equal attention: by name
    EXPECT_EQ(found[2].repository.name, "beta");
    EXPECT_EQ(found[2].attention, 300);
}

TEST(ActivityFindings, ElsewhereSumsOtherProjectsAndUnlinkedRepositories)
{
    const ActivityRepository loose = findingsRepo("/src/loose", "loose", std::nullopt);
    // The expected figures are, in order, the seconds on other projects, the seconds in
    // repositories without a project, and the number of entries that got a suggestion.
    struct Case {
        const char* name;
        std::vector<SplitSuggestion::Part> parts;
        ActivityFindings::Elsewhere expected;
    };
    // Attention and unattributed time count together: 200 + 30 gives 230 for p2, and 50 + 25 gives
    // 75 for the loose repository. The 660 seconds on p1 add to neither sum, but the entry is
    // still counted.
    const std::vector<Case> cases{
        {"own project only", {suggestionPart(SplitSuggestion::Target::project("p1"), 600, 60)}, {0, 0, 1}},
        {"other project", {suggestionPart(SplitSuggestion::Target::project("p1"), 100, 0), suggestionPart(SplitSuggestion::Target::project("p2"), 200, 30)}, {230, 0, 1}},
        {"unlinked repository", {suggestionPart(SplitSuggestion::Target::repository(loose), 50, 25)}, {0, 75, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // Stands in for the real build: it checks that the entry's own start, stop and project are
        // handed over, then answers with the parts of the case.
        const SplitSuggestion::Build build = [&](Instant start, Instant stop, const std::vector<ActivityDay>&,
                                                 const std::optional<QString>& project, const SplitSuggestion::Placement&) {
            ++calls;
            EXPECT_EQ(start, atSecond(0));
            EXPECT_EQ(stop, atSecond(3600));
            EXPECT_EQ(project, "p1");
            SplitSuggestion suggestion;
            suggestion.parts = c.parts;
            return std::optional<SplitSuggestion>(suggestion);
        };
        const std::vector<TimeEntryResponse> entries{
            findingsEntry("p1", 3600),
            findingsEntry(std::nullopt, 3600), // no project
            findingsEntry("p1", std::nullopt), // running
            findingsEntry("p1", 3600, 2),      // already split
        };
        EXPECT_EQ(ActivityFindings::elsewhere(entries, {}, {}, build), c.expected);
        // Just the first entry may reach the build; the other three are passed over before it is
        // called.
        EXPECT_EQ(calls, 1);
    }

    // When the build has no suggestion the entry is not counted, so the third figure stays 0 as
    // well.
    const SplitSuggestion::Build none = [](Instant, Instant, const std::vector<ActivityDay>&, const std::optional<QString>&,
                                           const SplitSuggestion::Placement&) { return std::optional<SplitSuggestion>(); };
    EXPECT_EQ(ActivityFindings::elsewhere({findingsEntry("p1", 3600)}, {}, {}, none), (ActivityFindings::Elsewhere{0, 0, 0}));
    EXPECT_EQ(ActivityFindings::elsewhere({}, {}, {}, none), (ActivityFindings::Elsewhere{0, 0, 0}));
}

TEST(ActivityFindings, ElsewhereWithTheRealBuild)
{
    // One hour on p1: 20 min in a repository placed on p2, 20 min in one on no
    // project, 20 min with no agent (p1's own).
    const ActivityRepository other = findingsRepo("/src/other", "other", "https://codehost/acme/other");
    const ActivityRepository loose = findingsRepo("/src/loose", "loose", std::nullopt);
    // Seconds 0 to 1200 go to other and 1200 to 2400 to loose; no segment covers the rest of the
    // hour.
    const std::vector<ActivityDay> days{dayOf({attentionOn(other, 0, 1200), attentionOn(loose, 1200, 2400)})};
    // No value means that the segment's repository is placed on no project.
    const SplitSuggestion::Placement place = [&](const AttentionSegment& s) -> std::optional<RepositoryLinks::Placement> {
        if (s.repository == other) return RepositoryLinks::Placement{"p2", std::nullopt};
        return std::nullopt;
    };
    // The expected result is that of the first entry alone. The second is already split. The third
    // lies wholly within the time of other, so counting it would add 600 to the first figure.
    const std::vector<TimeEntryResponse> entries{findingsEntry("p1", 3600), findingsEntry("p1", 3600, 2), findingsEntry("p1", 600)};
    EXPECT_EQ(ActivityFindings::elsewhere(entries, days, place, &SplitSuggestion::build),
              (ActivityFindings::Elsewhere{1200, 1200, 1}));
}

} // namespace ActivityFindingsTests
