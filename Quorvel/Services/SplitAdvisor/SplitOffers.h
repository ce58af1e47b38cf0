#pragma once

// The split advisor's findings as the rest of the app receives them: plain
// values, copied on assignment, holding no reference to the advisor or the
// tracker. None defines an order; lists keep the order they were made in.

#include "Records/TimeEntryResponse.h"
#include "Splitting/SplitDrift.h"
#include "Splitting/SplitSuggestion.h"
#include "Splitting/UntrackedActivity.h"
#include "Time/DayKey.h"

#include <QString>

#include <optional>
#include <variant>

namespace Quorvel {

// An entry and the split that the agents' work suggests for it. Identified
// by the entry; never compared, so every assignment of the advisor's current
// offer counts as a change.
struct SplitOffer {
    QuorvelAPI::TimeEntryResponse entry;     // as it stood when offered
    QuorvelKit::SplitSuggestion suggestion;

    QString id() const { return entry.id; }
};

// A split entry whose work moved since it was split.
struct DriftOffer {
    QuorvelAPI::TimeEntryResponse entry;  // the whole record, its version included, takes part in ==
    QuorvelKit::SplitDrift::Drift drift;  // what went quiet or joined, and when
    QString statement;                    // the parts key the drift was judged against

    QString id() const { return entry.id; }
    friend bool operator==(const DriftOffer&, const DriftOffer&) = default;
};

// The one offer shown for the running entry: a project switch (a split offer
// of the entry) or a drift. Neither identified nor compared.
using ChangeOffer = std::variant<SplitOffer, DriftOffer>;

// A stretch of agent work on a day with no time entry over it.
struct UntrackedBlock {
    QuorvelKit::DayKey day;                   // in the user's time zone
    QuorvelKit::UntrackedActivity::Stretch stretch;
    qint64 minute = 0;                        // whole minutes from the start of `day` to the stretch's start

    // "2025-03-04|615": the day, "|", the minute. Two blocks starting in the
    // same minute share it, however their values differ.
    QString id() const { return day.description() + u'|' + QString::number(minute); }
    friend bool operator==(const UntrackedBlock&, const UntrackedBlock&) = default;
};

// An earlier start offered for the running timer, from the agent work that
// ended shortly before it started.
struct EarlierStart {
    QuorvelAPI::TimeEntryResponse entry;  // the running entry
    QuorvelAPI::Instant start;
    std::optional<QString> projectId;     // the first project of the agents' stretch

    // The stretch's project when the entry already tracks something else:
    // the entry has a project or is split, and none of its parts is on
    // `projectId`. Absent otherwise.
    std::optional<QString> otherProjectId() const;
    friend bool operator==(const EarlierStart&, const EarlierStart&) = default;
};

} // namespace Quorvel
