#pragma once

#include "Records/TimeEntryResponse.h"
#include "Services/Review/ReviewItem.h"
#include "Services/Review/ReviewOutcome.h"
#include "Time/DayKey.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <variant>
#include <vector>

namespace QuorvelKit {
class Tracker;
class UserTime;
class Catalog;
} // namespace QuorvelKit

namespace Quorvel {

// The rows of one day of the review screen and what the answered and the
// context rows show. Pure functions of their inputs; nothing is kept.
namespace DayReviewView {

// One row of a day's list: a pending item, an answered item, or one of the
// day's other entries shown for context.
struct Row {
    std::variant<ReviewItem, ReviewOutcome, QuorvelAPI::TimeEntryResponse> value;

    const ReviewItem* item() const { return std::get_if<ReviewItem>(&value); }
    const ReviewOutcome* done() const { return std::get_if<ReviewOutcome>(&value); }
    const QuorvelAPI::TimeEntryResponse* entry() const { return std::get_if<QuorvelAPI::TimeEntryResponse>(&value); }

    // The item's id; "done|" and the answered item's id; "entry|" and the
    // entry's id.
    QString id() const;
    // When the row sorts: the item's (or answered item's) range start, or
    // the entry's start.
    QuorvelAPI::Instant start() const;
};

// The day's rows in time order. `pending` in review order, `answered` in the
// order given; context entries (the tracker's entries of the day not covered
// by an item or an outcome, nor created by a taken one) only when the scope
// has fewer than two days. Equal starts keep the order item, done, entry.
std::vector<Row> rows(const QuorvelKit::DayKey& day, const std::vector<ReviewItem>& pending,
                      const std::vector<ReviewOutcome>& answered, std::size_t scopeDays,
                      const QuorvelKit::Tracker& tracker);

// What an answered row shows: "icon", "title", "muted" (the secondary style
// of a put-off item), "times" (empty for none), "hasUndo", "undoHelp",
// "undoLabel" and "dashed".
QVariantMap doneRow(const ReviewOutcome& outcome, const QuorvelKit::UserTime& time);

// What a context row shows: "description", "descriptionMissing", "barColor"
// (the project's colour text, empty for the secondary colour), "label"
// ("split", "project" or "none"), "projectName", "projectColor", "taskName",
// "splitParts" and "times".
QVariantMap contextRow(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog,
                       const QuorvelKit::UserTime& time);

} // namespace DayReviewView

} // namespace Quorvel
