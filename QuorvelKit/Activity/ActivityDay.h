#pragma once

#include "Activity/ActivityRepository.h"
#include "Activity/AgentSession.h"
#include "Activity/AgentSource.h"
#include "Coding/Instant.h"
#include "Support/TextSet.h"
#include "Time/DateInterval.h"
#include "Time/DayKey.h"

#include <QHash>
#include <QString>

#include <vector>

namespace QuorvelKit {

// Row-id text of an instant: seconds since 1970 in positional notation with
// the fewest digits that read back as the same double, and at least one
// digit after the point ("90.5", "90.0", "-1.25").
QString activityNumberText(QuorvelAPI::Instant instant);

// A stretch during which the user's attention was on one repository.
struct AttentionSegment {
    ActivityRepository repository;
    DateInterval range;
    TextSet sessionIDs;
    std::vector<QuorvelAPI::Instant> prompts; // touch moments, in time order
    TextSet branches;

    // The repository's key, "|", and the number text of the start.
    QString id() const;

    friend bool operator==(const AttentionSegment&, const AttentionSegment&) = default;
};

// A stretch during which one session's agent was at work.
struct AgentRun {
    QString sessionID;
    AgentSource source = AgentSource::claude;
    ActivityRepository repository;
    DateInterval range;

    // The session id, "|", and the number text of the start.
    QString id() const;
};

bool operator==(const AgentRun& a, const AgentRun& b);

// One repository's part of a focus block.
struct FocusShare {
    ActivityRepository repository;
    double duration = 0; // seconds
    TextSet sessionIDs;

    QString id() const { return repository.key; }

    friend bool operator==(const FocusShare&, const FocusShare&) = default;
};

// A stretch of uninterrupted attention with its split between repositories.
struct FocusBlock {
    DateInterval range;
    std::vector<FocusShare> shares; // in the order of each repository's first segment
    qint64 switches = 0;            // moves from one repository to another

    QString id() const { return activityNumberText(range.start); }

    friend bool operator==(const FocusBlock&, const FocusBlock&) = default;
};

// A repository's sums over one day, in seconds.
struct ActivityTotals {
    double attention = 0;
    double agent = 0;

    friend bool operator==(const ActivityTotals&, const ActivityTotals&) = default;
};

// Everything the timeline found for one calendar day.
struct ActivityDay {
    DayKey day;
    std::vector<AttentionSegment> attention;
    std::vector<DateInterval> blocks; // unions of attention segments without gaps
    std::vector<AgentRun> runs;
    std::vector<AgentSession> sessions;
    QHash<ActivityRepository, ActivityTotals> totals;
    double parallel = 0; // seconds with runs of two or more sessions at once
    std::vector<DateInterval> ignored;

    // The durations of the attention segments, summed in list order.
    double attentionTime() const;
    // Any attention segment or run.
    bool hasActivity() const;
    // The segments that start inside `interval` (end excluded), whole and
    // unclipped, as shares per repository with the number of switches.
    FocusBlock focusBlock(const DateInterval& interval) const;
    // focusBlock of each of `blocks`, in order.
    std::vector<FocusBlock> focusBlocks() const;

    friend bool operator==(const ActivityDay&, const ActivityDay&) = default;
};

} // namespace QuorvelKit
