#pragma once

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"
#include "Services/AppModel/TimeStretch.h"
#include "Time/DateInterval.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace Quorvel {

// One request to show the entry editor, with everything the editor must know
// about why it was opened. A maker sets only the fields of its case and shows
// the editor by assigning the value to AppModel::editing. Every value has a
// fresh `id`, and two requests are the same request exactly when their ids
// are equal: a new value takes the place of an editor that is already open.
struct EntryEditing {
    // Fixed when the value is made.
    QUuid id = QUuid::createUuid();
    // The entry to change; none: a new entry, saved under a new identifier.
    std::optional<QuorvelAPI::TimeEntryResponse> entry;
    // For a new entry: the start and end to fill in.
    std::optional<QuorvelKit::DateInterval> newRange;
    // The save stops the running timer, at `stopAt` or at the moment of saving.
    bool stopping = false;
    std::optional<QuorvelAPI::Instant> stopAt;
    // Split parts to start from; taken only when two or more.
    std::optional<std::vector<QuorvelKit::SplitPart>> split;
    // Open with the split chooser showing, unless the editor already has parts.
    bool startSplit = false;
    // A split along the clock; taken only when two or more, and then it
    // replaces any split parts.
    std::optional<std::vector<TimeStretch>> stretches;
    // Details for a new entry (read only with `newRange`); a billable flag of
    // none means the project's default.
    std::optional<QuorvelKit::EntryDetails> details;
    // Run after a successful save.
    std::function<void()> onSaved;
    // Run after onSaved with the saved entry's identifier, when one entry was saved.
    std::function<void(const QString& entryId)> onSavedEntry;
    // An entry an agent proposed: its details, parts, start and stop replace
    // what was filled in from `entry`, `newRange` and `details`.
    std::optional<QuorvelKit::EntryRequest> proposed;

    friend bool operator==(const EntryEditing& a, const EntryEditing& b) { return a.id == b.id; }
};

} // namespace Quorvel
