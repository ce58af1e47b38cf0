#include "Splits/ActivityFindings.h"

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using namespace QuorvelKit;

namespace {

Instant at(qint64 seconds) { return Instant::fromMicros(seconds * 1000000); }

ActivityRepository repo(const QString& key, const QString& name, std::optional<QString> origin, bool real = true)
{
    return ActivityRepository(key, name, std::move(origin), real);
}

AttentionSegment segment(const ActivityRepository& repository, qint64 from, qint64 to)
{
    AttentionSegment s;
    s.repository = repository;
    s.range = {at(from), at(to)};
    return s;
}

ActivityDay dayOf(std::vector<AttentionSegment> segments)
{
    ActivityDay day;
    day.attention = std::move(segments);
    return day;
}

TimeEntryResponse entry(std::optional<QString> project, std::optional<qint64> stop, int shares = 0)
{
    TimeEntryResponse e;
    e.id = "e";
    e.projectId = std::move(project);
    e.start = at(0);
    if (stop) e.stop = at(*stop);
    e.shares.resize(static_cast<size_t>(shares));
    return e;
}

SplitSuggestion::Part part(SplitSuggestion::Target target, double attention, double unattributed)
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
    const ActivityRepository cloneA = repo("/src/app", "app", "git@github.com:acme/app.git");
    const ActivityRepository cloneB = repo("/other/app-copy", "app-copy", "https://github.com/acme/app");
    const ActivityRepository beta = repo("/src/beta", "beta", std::nullopt);
    const ActivityRepository alpha = repo("/src/alpha", "alpha", std::nullopt);
    const ActivityRepository scratch = repo("scratch", "Scratch", std::nullopt, false);
    const ActivityRepository plain = repo("/tmp/notes", "notes", std::nullopt, false);

    EXPECT_TRUE(ActivityFindings::repositories({}).empty());
    EXPECT_TRUE(ActivityFindings::repositories({dayOf({segment(scratch, 0, 500), segment(plain, 0, 900)})}).empty());

    const auto found = ActivityFindings::repositories({
        dayOf({segment(beta, 0, 300), segment(cloneA, 0, 100)}),
        dayOf({segment(cloneB, 0, 400), segment(alpha, 0, 300), segment(scratch, 0, 5000)}),
    });
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].repository, cloneA); // the first clone counted stands for both
    EXPECT_EQ(found[0].attention, 500);
    EXPECT_EQ(found[1].repository.name, "alpha"); // equal attention: by name
    EXPECT_EQ(found[2].repository.name, "beta");
    EXPECT_EQ(found[2].attention, 300);
}

TEST(ActivityFindings, ElsewhereSumsOtherProjectsAndUnlinkedRepositories)
{
    const ActivityRepository loose = repo("/src/loose", "loose", std::nullopt);
    struct Case {
        const char* name;
        std::vector<SplitSuggestion::Part> parts;
        ActivityFindings::Elsewhere expected;
    };
    const std::vector<Case> cases{
        {"own project only", {part(SplitSuggestion::Target::project("p1"), 600, 60)}, {0, 0, 1}},
        {"other project", {part(SplitSuggestion::Target::project("p1"), 100, 0), part(SplitSuggestion::Target::project("p2"), 200, 30)}, {230, 0, 1}},
        {"unlinked repository", {part(SplitSuggestion::Target::repository(loose), 50, 25)}, {0, 75, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        const SplitSuggestion::Build build = [&](Instant start, Instant stop, const std::vector<ActivityDay>&,
                                                 const std::optional<QString>& project, const SplitSuggestion::Placement&) {
            ++calls;
            EXPECT_EQ(start, at(0));
            EXPECT_EQ(stop, at(3600));
            EXPECT_EQ(project, "p1");
            SplitSuggestion suggestion;
            suggestion.parts = c.parts;
            return std::optional<SplitSuggestion>(suggestion);
        };
        const std::vector<TimeEntryResponse> entries{
            entry("p1", 3600),
            entry(std::nullopt, 3600), // no project
            entry("p1", std::nullopt), // running
            entry("p1", 3600, 2),      // already split
        };
        EXPECT_EQ(ActivityFindings::elsewhere(entries, {}, {}, build), c.expected);
        EXPECT_EQ(calls, 1);
    }

    const SplitSuggestion::Build none = [](Instant, Instant, const std::vector<ActivityDay>&, const std::optional<QString>&,
                                           const SplitSuggestion::Placement&) { return std::optional<SplitSuggestion>(); };
    EXPECT_EQ(ActivityFindings::elsewhere({entry("p1", 3600)}, {}, {}, none), (ActivityFindings::Elsewhere{0, 0, 0}));
    EXPECT_EQ(ActivityFindings::elsewhere({}, {}, {}, none), (ActivityFindings::Elsewhere{0, 0, 0}));
}

TEST(ActivityFindings, ElsewhereWithTheRealBuild)
{
    // One hour on p1: 20 min in a repository placed on p2, 20 min in one on no
    // project, 20 min with no agent (p1's own).
    const ActivityRepository other = repo("/src/other", "other", "https://codehost/acme/other");
    const ActivityRepository loose = repo("/src/loose", "loose", std::nullopt);
    const std::vector<ActivityDay> days{dayOf({segment(other, 0, 1200), segment(loose, 1200, 2400)})};
    const SplitSuggestion::Placement place = [&](const AttentionSegment& s) -> std::optional<RepositoryLinks::Placement> {
        if (s.repository == other) return RepositoryLinks::Placement{"p2", std::nullopt};
        return std::nullopt;
    };
    const std::vector<TimeEntryResponse> entries{entry("p1", 3600), entry("p1", 3600, 2), entry("p1", 600)};
    EXPECT_EQ(ActivityFindings::elsewhere(entries, days, place, &SplitSuggestion::build),
              (ActivityFindings::Elsewhere{1200, 1200, 1}));
}
