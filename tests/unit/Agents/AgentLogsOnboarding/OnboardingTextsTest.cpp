// The onboarding sheet's texts: the found step's headline and tile caption,
// the link step's save title and the review step's heading.
#include "Agents/AgentLogsOnboarding/AgentLogsOnboardingModel.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using Quorvel::AgentLogsOnboardingModel;
using Findings = AgentLogsOnboardingModel::Findings;

namespace {

// Builds findings from the few facts the headline depends on. The repositories flag adds one fixed
// repository, enough to make the list non-empty.
Findings findings(double otherProjects, double unlinked, qint64 entries, bool repositories, bool agentWork = false,
                  bool overlaps = false)
{
    Findings f;
    f.elsewhere = {otherProjects, unlinked, entries};
    if (repositories)
        f.repositories.push_back({QuorvelKit::ActivityRepository::make(QStringLiteral("/src/web"), QStringLiteral("web")), 60});
    // Overlapping implies agent work, so a case can't describe an overlap without any work.
    f.agentWork = agentWork || overlaps;
    f.overlaps = overlaps;
    return f;
}

} // namespace

// The cases fix an order of precedence. Time on other projects wins; otherwise a counted entry or
// an overlap gives "went to another project"; otherwise a repository or agent work gives "overlaps
// agent work"; with none of these, the logs held no work.
TEST(OnboardingTexts, HeadlineSentences)
{
    struct Case {
        Findings findings;
        const char* expected;
    };
    // Unlinked time alone is not time on another project: 300 unlinked with 0 elsewhere still
    // gives the negative sentence. The positive one starts in lower case and contains no amount,
    // so it only reads as the continuation of a figure.
    const Case cases[] = {
        {findings(600, 0, 1, true), "of tracked time went to other projects than the one on the timer."},
        {findings(0, 0, 2, true), "No tracked time went to another project."},
        {findings(0, 300, 0, true), "No tracked time went to another project."},
        // Tracked time overlapped agent work on its own project only: no split, no other project.
        {findings(0, 0, 0, true, true, true), "No tracked time went to another project."},
        {findings(0, 0, 0, false, true, true), "No tracked time went to another project."},
        {findings(0, 0, 0, true), "No tracked time overlaps agent work in the last 7 days."},
        {findings(0, 0, 0, true, true), "No tracked time overlaps agent work in the last 7 days."},
        // Work outside any repository in the week is agent work too.
        {findings(0, 0, 0, false, true), "No tracked time overlaps agent work in the last 7 days."},
        {findings(0, 0, 0, false), "No agent work in the logs in the last 7 days."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgentLogsOnboardingModel::headlineSentence(c.findings), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(OnboardingTexts, TileCaptionsAndTheLoadingText)
{
    // The caption leaves out the number itself; only its form depends on the count, and zero takes
    // the plural like four does.
    EXPECT_EQ(AgentLogsOnboardingModel::entriesCaption(0), QStringLiteral("entries with a split to offer"));
    EXPECT_EQ(AgentLogsOnboardingModel::entriesCaption(1), QStringLiteral("entry with a split to offer"));
    EXPECT_EQ(AgentLogsOnboardingModel::entriesCaption(4), QStringLiteral("entries with a split to offer"));
    EXPECT_EQ(AgentLogsOnboardingModel::loadingText(),
              QStringLiteral("Reading the last 7 days of Claude Code, Codex and GitHub Copilot CLI logs…"));
    EXPECT_EQ(AgentLogsOnboardingModel::eyebrow(), QStringLiteral("Last 7 days"));
}

// Ignored repositories decide the verb. With links only, the title says Link and counts them; as
// soon as one is ignored it says Save and counts both kinds, so 2 links and 1 ignored give 3. With
// nothing to store, the button just moves on.
TEST(OnboardingTexts, SaveTitles)
{
    struct Case {
        qint64 links, ignored;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "Next"},
        {1, 0, "Link 1 Repository"},
        {3, 0, "Link 3 Repositories"},
        {0, 1, "Save 1 Repository"},
        {2, 1, "Save 3 Repositories"},
        {0, 3, "Save 3 Repositories"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgentLogsOnboardingModel::saveTitle(c.links, c.ignored), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(OnboardingTexts, ReviewHeadings)
{
    // Zero gets a sentence of its own instead of "0 suggestions".
    EXPECT_EQ(AgentLogsOnboardingModel::reviewHeading(0), QStringLiteral("Nothing to review from the last 7 days"));
    EXPECT_EQ(AgentLogsOnboardingModel::reviewHeading(1), QStringLiteral("1 suggestion from the last 7 days"));
    EXPECT_EQ(AgentLogsOnboardingModel::reviewHeading(12), QStringLiteral("12 suggestions from the last 7 days"));
    const QVariantList ways = AgentLogsOnboardingModel::ways();
    // Must hold before the elements are indexed, since reading past the end of a QVariantList is
    // not allowed.
    ASSERT_EQ(ways.size(), 3);
    EXPECT_EQ(ways[0].toMap().value("title").toString(), QStringLiteral("Where suggestions wait"));
    EXPECT_EQ(ways[2].toMap().value("symbol").toString(), QStringLiteral("waveform.path"));
}
