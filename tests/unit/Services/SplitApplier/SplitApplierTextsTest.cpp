// The one-line texts of a suggestion, and the undo record's restoring request.
#include "Services/SplitApplier/SplitApplier.h"

#include "ApplierCases.h"
#include "ApplierTargets.h"

#include <gtest/gtest.h>

namespace SplitApplierTextsTests {

using namespace ApplierCases;
namespace Applier = Quorvel::SplitApplier;
using Quorvel::SavedChange;
using QuorvelTest::onAlpha;
using QuorvelTest::onBeta;
using QuorvelTest::onGamma;

namespace {

// Builds a suggestion from 9:00 to 12:00 in which target k holds the stretch beginning at
// starts[k]. There are three starts, so a call may pass at most three targets; a fourth would read
// past the end of the vector.
SplitSuggestion stretchesOf(std::vector<Target> targets)
{
    const std::vector<Instant> starts{at(9), at(10, 30), at(11, 45)};
    std::vector<SplitSuggestion::Part> parts;
    std::vector<std::pair<Target, Instant>> stretches;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        // The shares are 34, 33 and 33, which make 100 for three targets. With two targets they
        // make only 67, which does not matter here because the expected texts come from the
        // stretches.
        parts.push_back(part(targets[k], k == 0 ? 34 : 33));
        stretches.emplace_back(targets[k], starts[k]);
    }
    return suggestion(at(9), at(12), parts, stretches);
}

} // namespace

TEST(SplitApplierTexts, StretchesReadAsProjectsUntilTheirEnd)
{
    CatalogCase c;
    const auto entry = AdvisorCases::entry("e1", at(9), at(12));
    struct Case {
        const char* name;
        SplitSuggestion suggestion;
        bool hour12;
        QString expected;
    };
    // A stretch has a start but no end of its own, so the text ends each one where the next
    // begins: Beta starts at 10:30, hence "Alpha until 10:30". The last stretch has no successor
    // and is named without a time. A project id that the catalog cannot resolve reads as "a
    // project", while a repository without a project keeps its own name.
    const std::vector<Case> cases{
        {"24-hour clock", stretchesOf({onAlpha, onBeta, onGamma}), false,
         QStringLiteral("Alpha until 10:30, then Beta until 11:45, then Gamma")},
        {"12-hour clock", stretchesOf({onAlpha, onBeta, onGamma}), true,
         QStringLiteral("Alpha until 10:30 am, then Beta until 11:45 am, then Gamma")},
        {"a project the catalog lacks", stretchesOf({onAlpha, Target::project("gone")}), false,
         QStringLiteral("Alpha until 10:30, then a project")},
        {"an unlinked repository", stretchesOf({Target::repository(repo("tools")), onAlpha}), false,
         QStringLiteral("tools until 10:30, then Alpha")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Applier::changeSummary(k.suggestion, entry, c.catalog, QuorvelTest::utcTime(1, k.hour12)),
                  k.expected);
    }
}

TEST(SplitApplierTexts, SharesReadAsPartsWithTheirTime)
{
    CatalogCase c;
    const auto shares = suggestion(at(9), at(12), {part(onAlpha, 59), part(onBeta, 41)});
    // Running since 9:00, asked at 10:50: 110 minutes, 65 and 45.
    const auto running = AdvisorCases::entry("e1", at(9), std::nullopt);
    // The entry has no stop, so the last argument serves as its end. Of the 110 minutes, 59
    // percent is 64.9 and 41 percent is 45.1, which round to 65 and 45 and still add up to 110.
    EXPECT_EQ(Applier::changeSummary(shares, running, c.catalog, QuorvelTest::utcTime(), at(10, 50)),
              QStringLiteral("Alpha 1h 05m · Beta 45m"));
    const auto stopped = AdvisorCases::entry("e1", at(9), at(9, 30));
    // A stopped entry is measured by its own stop, and the 23:00 passed here must not count. Of 30
    // minutes, 59 percent is 17.7 and 41 percent is 12.3, giving 18 and 12.
    EXPECT_EQ(Applier::changeSummary(shares, stopped, c.catalog, QuorvelTest::utcTime(), at(23)),
              QStringLiteral("Alpha 18m · Beta 12m"));
}

TEST(SplitApplierTexts, DurationTextPairsAsFarAsBothListsReach)
{
    CatalogCase c;
    const std::vector<SplitSuggestion::Part> parts{part(onAlpha, 50), part(Target::repository(repo("tools")), 50)};
    // The seconds passed in decide the text, not the parts' equal shares. 3900 seconds are 1h 05m,
    // and 59 seconds are cut down to 0m rather than rounded up to a minute.
    EXPECT_EQ(Applier::durationText(parts, {3900, 59}, c.catalog),
              (std::vector<QString>{QStringLiteral("Alpha 1h 05m"), QStringLiteral("tools 0m")}));
    // Two parts but one duration: the second part is left out instead of being given a made-up
    // time.
    EXPECT_EQ(Applier::durationText(parts, {60}, c.catalog), std::vector<QString>{QStringLiteral("Alpha 1m")});
    // The minutes are padded to two digits once there is an hour, so 7200 seconds read as "2h
    // 00m".
    EXPECT_EQ(Applier::partLabel(part(Target::project("gone"), 100), c.catalog, 7200),
              QStringLiteral("a project 2h 00m"));
}

// ---- The restoring request ----

TEST(SavedChangeRestoring, AStoppedEntryGetsExactlyItsOldTimes)
{
    const auto before = AdvisorCases::entry("e1", at(9), at(12));
    auto stretched = AdvisorCases::entry("p1", at(8), at(13));
    // The piece now runs from 8:00 to 13:00, wider than the old entry on both sides. Because the
    // saved entry has a stop of its own, neither time may leak into the request.
    const auto request = SavedChange::restoringRequest(SavedChange{before, {"p1"}}, std::nullopt, {stretched});
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, QuorvelKit::EntryRequest::fromEntry(before));
    // Without a saved entry there is nothing to restore, so the result is empty.
    EXPECT_FALSE(SavedChange::restoringRequest(SavedChange{std::nullopt, {"p1"}}, std::nullopt, {}));
}

TEST(SavedChangeRestoring, ARunningEntryEndsWhereItsPiecesEndNow)
{
    const auto before = AdvisorCases::entry("e1", at(9), std::nullopt);
    const SavedChange change{before, {"p1", "p2"}};
    // The entry as it stands after the split: it starts at 11:15 instead of 9:00 and carries
    // another version. The later start lets the checks below tell whether the request takes its
    // start from the saved entry or from this one.
    const auto current = [&](std::optional<Instant> stop) {
        auto e = AdvisorCases::entry("e1", at(11, 15), stop);
        e.version = QStringLiteral("2");
        return e;
    };
    const auto piece = [](const char* id, Instant start, Instant stop) { return AdvisorCases::entry(id, start, stop); };
    struct Case {
        const char* name;
        std::optional<QuorvelAPI::TimeEntryResponse> current;
        std::vector<QuorvelAPI::TimeEntryResponse> pieces;
        std::optional<Instant> stop;
    };
    // The saved entry was running, so its stop has to be worked out from what exists now. A
    // current entry that still runs keeps the restored one running, and so does finding nothing at
    // all. Otherwise the latest stop counts: 12:40 beats the pieces' 10:30 and 11:15. A stop of
    // 8:00 lies before the old start, so it is raised to 9:00 and the request never ends before it
    // begins.
    const std::vector<Case> cases{
        {"still running", current(std::nullopt), {piece("p1", at(9), at(10, 30))}, std::nullopt},
        {"stopped at 12:40", current(at(12, 40)),
         {piece("p1", at(9), at(10, 30)), piece("p2", at(10, 30), at(11, 15))}, at(12, 40)},
        {"nothing found", std::nullopt, {}, std::nullopt},
        {"only a piece found, stretched", std::nullopt, {piece("p2", at(10, 30), at(13))}, at(13)},
        {"every stop before the old start", current(at(8)), {}, at(9)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto request = SavedChange::restoringRequest(change, k.current, k.pieces);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->start, at(9));
        EXPECT_EQ(request->stop, k.stop);
        // Only the stop depends on the current state; the details are those of the saved entry in
        // every case.
        EXPECT_EQ(request->details, QuorvelKit::details(before));
        EXPECT_FALSE(request->describeParts);
    }
}

} // namespace SplitApplierTextsTests
