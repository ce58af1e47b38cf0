// The days that proposals' times lie on, in the tracker's calendar.
#include "Services/ProposalInbox/ProposalInbox.h"

#include "Records/WorkspaceSummary.h"
#include "Workspace/Tracker.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Quorvel::ProposalInbox;
using QuorvelAPI::Instant;
using QuorvelTest::at;

namespace {

// A proposal for a new entry: it has no entry id and no snapshot, so its own start and stop are
// the only times it can offer.
AgentProposal timed(std::optional<Instant> start, std::optional<Instant> stop)
{
    return AgentProposal{.id = QStringLiteral("p"),
                         .workspaceId = QStringLiteral("w1"),
                         .entryId = std::nullopt,
                         .original = std::nullopt,
                         .fields = AgentProposal::Fields{.start = start, .stop = stop},
                         .reason = QStringLiteral("r"),
                         .client = std::nullopt,
                         .proposedAt = at(2030, 1, 1)};
}

// A change that proposes no times: those of its snapshot count.
AgentProposal fromSnapshot(Instant start, std::optional<Instant> stop)
{
    // The proposed fields stay empty, so both times can come only from the original entry.
    AgentProposal p = timed(std::nullopt, std::nullopt);
    p.entryId = QStringLiteral("e1");
    p.original = EntryRequest{.details = {}, .start = start, .stop = stop, .describeParts = std::nullopt};
    return p;
}

DayKey inboxDay(qint64 y, qint64 m, qint64 d)
{
    return DayKey{y, m, d};
}

// The tests compare whole lists of days. run builds the expected ones through the tracker's own
// calendar, so a day that is not 24 hours long does not shift them.
class ProposalInboxDays : public ::testing::Test {
protected:
    std::vector<DayKey> days(const std::vector<AgentProposal>& proposals)
    {
        return ProposalInbox::days(proposals, tracker);
    }
    std::vector<DayKey> run(DayKey first, qint64 count)
    {
        std::vector<DayKey> result;
        for (qint64 n = 0; n < count; ++n) result.push_back(tracker.time().addingDays(n, first));
        return result;
    }

    // The days depend only on the tracker's calendar, so the other collaborators can be null.
    Tracker tracker{nullptr, nullptr, nullptr,
                    QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                                 QuorvelAPI::WorkspaceRole::member},
                    QuorvelTest::userTime()};
};

} // namespace

TEST_F(ProposalInboxDays, FromFirstToLast)
{
    // 2030-01-07 is a Monday.
    EXPECT_EQ(days({}), std::vector<DayKey>{});
    // A proposal without any time adds no day and is no error.
    EXPECT_EQ(days({timed(std::nullopt, std::nullopt)}), std::vector<DayKey>{});
    // Three times on one day give that day once, even at 23:59 and with the stop missing.
    EXPECT_EQ(days({timed(at(2030, 1, 7, 9), at(2030, 1, 7, 10)), timed(at(2030, 1, 7, 23, 59), std::nullopt)}),
              std::vector<DayKey>{inboxDay(2030, 1, 7)});
    // No time lies on 8 January, yet it is listed: in a short span the days between the first and
    // the last are filled in.
    EXPECT_EQ(days({timed(at(2030, 1, 7, 9), at(2030, 1, 9, 10))}),
              (std::vector<DayKey>{inboxDay(2030, 1, 7), inboxDay(2030, 1, 8), inboxDay(2030, 1, 9)}));
    // The calendar's midnight, not UTC's: 00:30 in Berlin is the day before in UTC.
    EXPECT_EQ(days({timed(std::nullopt, at(2030, 1, 8, 0, 30)), fromSnapshot(at(2030, 1, 7, 23), std::nullopt)}),
              (std::vector<DayKey>{inboxDay(2030, 1, 7), inboxDay(2030, 1, 8)}));
    // Proposed times go before the snapshot's; a stop alone counts.
    AgentProposal moved = fromSnapshot(at(2030, 1, 1, 9), at(2030, 1, 1, 10));
    // Start and stop fall back to the snapshot separately. The start is now 9 January while the
    // stop is still the snapshot's 1 January, so the span runs from the earlier to the later time
    // and covers nine days, although the start lies after the stop.
    moved.fields.start = at(2030, 1, 9, 9);
    EXPECT_EQ(days({moved}), run(inboxDay(2030, 1, 1), 9));
}

TEST_F(ProposalInboxDays, ALongSpanGivesOnlyTheDaysWithTimes)
{
    // The limit for filling the gaps is 62 days, counting both ends. Adding 61 days to 1 March
    // gives 1 May, the 62nd day, and adding 62 gives 2 May, the 63rd. The days are counted in the
    // calendar and not in seconds because the clocks change on the way.
    const DayKey first = inboxDay(2030, 3, 1);
    const Instant start = tracker.time().startOfDay(first);
    const Instant lastOf62 = *tracker.time().startOfDay(tracker.time().addingDays(61, first)).addingSeconds(3600);
    const Instant lastOf63 = *tracker.time().startOfDay(tracker.time().addingDays(62, first)).addingSeconds(3600);
    EXPECT_EQ(days({timed(start, lastOf62)}), run(first, 62));
    // One day over the limit, the gaps are no longer filled and only the two days with times
    // remain.
    EXPECT_EQ(days({timed(start, lastOf63)}), (std::vector<DayKey>{first, tracker.time().addingDays(62, first)}));

    // Outside input: years apart, or a stop in year 9999.
    EXPECT_EQ(days({timed(at(2031, 1, 1, 12), std::nullopt), timed(at(2030, 1, 7, 9), at(2030, 1, 8, 9)),
                    timed(std::nullopt, at(2019, 1, 1, 12))}),
              (std::vector<DayKey>{inboxDay(2019, 1, 1), inboxDay(2030, 1, 7), inboxDay(2030, 1, 8),
                                   inboxDay(2031, 1, 1)}));
    // Filling this span would build a list of almost three million days. Beyond the limit the size
    // of the result depends on the number of proposals and not on the dates they carry.
    EXPECT_EQ(days({timed(at(2030, 1, 7, 9), at(9999, 12, 31, 12))}),
              (std::vector<DayKey>{inboxDay(2030, 1, 7), inboxDay(9999, 12, 31)}));
}
