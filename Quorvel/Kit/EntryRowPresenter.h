#pragma once

#include "Coding/Instant.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace QuorvelAPI {
struct TimeEntryResponse;
}

namespace QuorvelKit {
class Catalog;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

// One row of the entry list as the view draws it: every text and flag is
// worked out here, so the row's QML only lays them out.
struct EntryRowData {
    QString id;
    // The day the row is listed under, "yyyy-MM-dd".
    QString section;
    // The description, or "No description" (then `hasDescription` is false).
    QString description;
    bool hasDescription = false;
    // The line under the description: a project, a split or known tags.
    bool showsLabelLine = false;
    bool isSplit = false;
    // The split's parts for its label and meter: each a map of "projectId",
    // "name", "color" (empty for none) and "percent".
    QVariantList splitParts;
    bool hasProject = false;
    QString projectName;
    QString projectColor;
    QString taskName;
    QString clientName;
    // The names of the entry's known tags, in the entry's order.
    QStringList tags;
    bool locked = false;
    bool proposed = false;
    bool hasSuggestion = false;
    bool billable = false;
    bool running = false;
    // "09:30 – 10:15", or "09:30 – now" while it runs.
    QString timesText;
    // The duration as drawn; while it runs, the clock at the moment of drawing.
    QString durationText;
    // "Continue “…”", the Continue button's accessible name.
    QString continueLabel;
    // The row read as one element: the description, the project (a split's
    // "Split: " and its parts), the tags, "Locked", "Billable", the times and
    // the duration, joined with ", ".
    QString accessibleName;
    // The start, for the running duration's clock.
    qint64 startMicros = 0;
    // The stop; null while the entry runs.
    QVariant stopMicros;

    friend bool operator==(const EntryRowData&, const EntryRowData&) = default;
};

namespace EntryRowPresenter {

inline const QString noDescription = QStringLiteral("No description");

// The row of `entry`, read against the catalog and the user's time at `now`.
EntryRowData present(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog,
                     const QuorvelKit::UserTime& time, QuorvelAPI::Instant now, bool locked, bool proposed,
                     bool hasSuggestion);

// The duration a row shows: hours, minutes and seconds while the entry runs,
// whatever the user's format; else in the user's format.
QString durationText(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::UserTime& time,
                     QuorvelAPI::Instant now);

// A clock time in the user's format: "h:mm a" for 12-hour users, else "HH:mm".
QString clockText(QuorvelAPI::Instant at, const QuorvelKit::UserTime& time);

} // namespace EntryRowPresenter

} // namespace Quorvel
