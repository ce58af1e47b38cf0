/*
 * Checks the questions that a finished suggestion answers: whether its evidence is weak, whether
 * an entry is already split that way, and which shares or time stretches it would give.
 * suggestionOf fills only the fields these queries need, without running build, so every number
 * can be chosen freely. Conversions to shares or stretches are all or nothing: a single target
 * that isn't a project makes the answer empty.
 */
#include "Splitting/SplitSuggestion.h"

#include "Records/TimeEntryResponse.h"
#include "SplitCases.h"
#include "SplitTargets.h"

#include <gtest/gtest.h>

namespace SplitSuggestionTests {

using namespace SplitCases;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeShareResponse;
using QuorvelTest::A;
using QuorvelTest::B;

namespace {

// The order differs from SplitSuggestion::Part so that short rows can leave out the trailing
// fields. prompts is a number here and is turned into single prompts by suggestionOf.
struct PartCase {
    Target target;
    double attention = 0;
    double unattributed = 0;
    int prompts = 0;
    qint64 percent = 0;
    std::optional<QString> taskId;
};

SplitSuggestion suggestionOf(double coverage, const std::vector<PartCase>& cases)
{
    SplitSuggestion s;
    s.coverage = coverage;
    s.range = span(at(9), at(11));
    // Counts on across the parts, so each prompt in the suggestion gets a minute of its own.
    int minute = 0;
    for (const PartCase& part : cases) {
        s.parts.push_back(SplitSuggestion::Part{part.target, {}, part.attention, part.unattributed, part.percent,
                                                part.taskId});
        for (int i = 0; i < part.prompts; ++i) s.prompts.push_back({part.target, at(9, minute++)});
    }
    return s;
}

// The entry's own project is A even when there are no shares, so an unsplit entry still has a
// project that the suggestion contains.
TimeEntryResponse sharedEntry(const std::vector<std::pair<std::optional<QString>, qint32>>& shares)
{
    TimeEntryResponse e;
    e.id = "e";
    e.projectId = "A";
    e.start = at(9);
    e.stop = at(11);
    for (const auto& [project, percent] : shares) e.shares.push_back(TimeShareResponse{project, std::nullopt, false, percent, {}});
    return e;
}

} // namespace

TEST(SplitSuggestionQueries, IsWeakNeedsCoverageAndTwoPromptsAndTenMinutesPerPart)
{
    struct Case {
        const char* name;
        double coverage;
        std::vector<PartCase> parts;
        bool weak;
    };
    // Each limit is inclusive: a coverage of 0.6, two prompts and 600 s are enough. The seconds of
    // a part are its attention and unattributed time together, so 400 + 200 passes while 599 does
    // not. Full coverage doesn't make up for missing prompts.
    const std::vector<Case> cases{
        {"coverage 0.59", 0.59, {{A, 600, 0, 3}, {B, 600, 0, 3}}, true},
        {"coverage exactly 0.6", 0.6, {{A, 600, 0, 3}, {B, 600, 0, 3}}, false},
        {"a part with one prompt", 0.9, {{A, 600, 0, 3}, {B, 600, 0, 1}}, true},
        {"a part without prompts", 0.9, {{A, 600, 0, 3}, {B, 600, 0, 0}}, true},
        {"a part of 599 s", 0.9, {{A, 599, 0, 3}, {B, 600, 0, 3}}, true},
        {"400 s of attention and 200 s unattributed", 0.9, {{A, 400, 200, 2}, {B, 600, 0, 2}}, false},
        {"no prompts at full coverage", 1.0, {{A, 3600, 0, 0}, {B, 3600, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SplitSuggestion s = suggestionOf(c.coverage, c.parts);
        EXPECT_EQ(s.isWeak(), c.weak);
        EXPECT_EQ(s.strength(), c.weak ? SplitSuggestion::Strength::weak : SplitSuggestion::Strength::strong);
    }

    const SplitSuggestion counted = suggestionOf(1, {{A, 600, 0, 2}, {B, 600, 0, 0}});
    // A target without prompts is left out of the hash, so a lookup has to treat a missing key as
    // none.
    EXPECT_EQ(counted.promptCounts(), (QHash<Target, qint64>{{A, 2}})); // no entry for B, not 0
}

TEST(SplitSuggestionQueries, MatchesEntryWithinPointsPerProject)
{
    // Rows are compared with 60 for A and 40 for B, with five points allowed on each project.
    const SplitSuggestion s = suggestionOf(1, {{A, 0, 0, 0, 60}, {B, 0, 0, 0, 40}});
    struct Case {
        const char* name;
        TimeEntryResponse entry;
        bool matches;
    };
    TimeEntryResponse unsplit = sharedEntry({});
    // 57 is three points from 60 and passes, 54 is six points away and fails. Shares of one
    // project are added up first, so A with 30 and 30 counts as 60. A share without project or on
    // C rules the entry out, even though A fits exactly.
    const std::vector<Case> cases{
        {"57/43", sharedEntry({{"A", 57}, {"B", 43}}), true},
        {"54/46", sharedEntry({{"A", 54}, {"B", 46}}), false},
        {"A twice and B", sharedEntry({{"A", 30}, {"A", 30}, {"B", 40}}), true},
        {"a share without project", sharedEntry({{"A", 60}, {std::nullopt, 40}}), false},
        {"another project", sharedEntry({{"A", 60}, {"C", 40}}), false},
        {"unsplit", unsplit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.matchesEntry(c.entry, 5), c.matches);
    }
}

TEST(SplitSuggestionQueries, SharePartsNeedEveryPartOnAProject)
{
    const SplitSuggestion s = suggestionOf(1, {{A, 0, 0, 0, 60, "t1"}, {B, 0, 0, 0, 40}});
    // The callback answers whether a project is billable; it is true for A alone, so the two parts
    // below differ in that flag.
    const auto shares = s.shareParts([](const QString& project) { return project == "A"; });
    ASSERT_TRUE(shares);
    EXPECT_EQ(*shares, (std::vector<SplitPart>{{"A", "t1", true, 60, std::nullopt}, {"B", std::nullopt, false, 40, std::nullopt}}));

    const SplitSuggestion unlinked = suggestionOf(1, {{A, 0, 0, 0, 60}, {Target::repository(repo("tools")), 0, 0, 0, 40}});
    // One part still on a repository withholds all shares, since leaving it out would give a split
    // of 60 % instead of 100 %.
    EXPECT_FALSE(unlinked.shareParts([](const QString&) { return false; }));
    EXPECT_EQ(unlinked.unlinkedRepositories(), std::vector<ActivityRepository>{repo("tools")});
    EXPECT_TRUE(s.unlinkedRepositories().empty());
}

TEST(SplitSuggestionQueries, TargetsCompareAndHashEveryField)
{
    ActivityRepository one = repo("app");
    ActivityRepository other = one;
    other.identity = QStringLiteral("path:0123");
    EXPECT_NE(Target::repository(one), Target::repository(other));
    // Different values may share a hash without breaking a QHash, so this checks more than
    // correctness needs: the identity has to feed into the hash.
    EXPECT_NE(qHash(Target::repository(one)), qHash(Target::repository(other)));
    // Equal values built separately must hash alike, or lookups in a QHash or QSet would miss
    // them.
    EXPECT_EQ(qHash(Target::repository(one)), qHash(Target::repository(repo("app"))));
    // The same text as project id and as repository name must not make two targets equal.
    EXPECT_NE(Target::project("app"), Target::repository(one));
    EXPECT_EQ(qHash(Target::project("A")), qHash(A));
    EXPECT_NE(qHash(Target::project("A")), qHash(Target::project("B")));

    const SplitSuggestion::Lookup main{one, {"main"}};
    EXPECT_EQ(main, (SplitSuggestion::Lookup{repo("app"), {"main"}}));
    // The branches are compared as a whole; sharing "main" isn't enough.
    EXPECT_NE(main, (SplitSuggestion::Lookup{one, {"main", "dev"}}));
    EXPECT_EQ(qHash(main), qHash(SplitSuggestion::Lookup{repo("app"), {"main"}}));
}

TEST(SplitSuggestionQueries, TimeStretchesNeedProjectsAndTakeTheFirstPartsTask)
{
    // A occurs twice with different tasks, so that the choice between "t1" and "t2" shows below.
    // No stretches are set yet, which gives no answer.
    SplitSuggestion s = suggestionOf(1, {{A, 0, 0, 0, 50, "t1"}, {B, 0, 0, 0, 50}, {A, 0, 0, 0, 0, "t2"}});
    EXPECT_FALSE(s.timeStretches());

    // An engaged but empty list is different from none: it comes back as an empty list.
    s.stretches = std::vector<SplitSuggestion::Stretch>{};
    ASSERT_TRUE(s.timeStretches());
    EXPECT_TRUE(s.timeStretches()->empty());

    s.stretches = std::vector<SplitSuggestion::Stretch>{{A, span(at(9), at(10))}, {B, span(at(10), at(11))}};
    // A's stretch takes "t1" from the first part with that target, and B's part has no task to
    // give.
    EXPECT_EQ(s.timeStretches(), (std::vector<SplitSuggestion::TimeStretch>{
                                     {"A", span(at(9), at(10)), "t1"}, {"B", span(at(10), at(11)), std::nullopt}}));

    // A repository can't be booked as a project, so this one stretch withdraws the two valid ones
    // as well.
    s.stretches->push_back({Target::repository(repo("tools")), span(at(11), at(12))});
    EXPECT_FALSE(s.timeStretches());

    // C has a stretch but no part, so the search for a task finds nothing and the stretch is still
    // returned.
    s.stretches = std::vector<SplitSuggestion::Stretch>{{Target::project("C"), span(at(9), at(11))}};
    EXPECT_EQ(s.timeStretches(), (std::vector<SplitSuggestion::TimeStretch>{{"C", span(at(9), at(11)), std::nullopt}}));
}

} // namespace SplitSuggestionTests
