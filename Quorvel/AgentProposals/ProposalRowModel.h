#pragma once

#include "Coding/Instant.h"
#include "Proposals/AgentProposals.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct TimeEntryResponse;
}

namespace QuorvelKit {
class Catalog;
class Tracker;
class UserTime;
struct AgentProposal;
struct EntryDetails;
struct SplitPart;
} // namespace QuorvelKit

namespace Quorvel {

// What the card of one waiting proposal shows: the entry as it will stand
// once the proposal is taken (laid over the entry as the tracker holds it
// now), for a change how that differs from the current entry, the agent's
// reason, the server's issues, and the states of the three buttons. Worked
// out anew from the tracker on every change; `ProposalRow.qml` lays it out.
namespace ProposalRowModel {

// How the line under the title names the work.
enum class ProjectLine { parts, split, project, none };

struct ChangeLine {
    QString label; // "Time", "Project" or "Description"
    QString value;
    friend bool operator==(const ChangeLine&, const ChangeLine&) = default;
};

// One share of a split whose shares carry their own descriptions.
struct PartLine {
    QString color; // the project's colour text; "" for the secondary colour
    QString projectName; // "No project" when it has none or it is unknown
    QString percentText; // "60%"
    QString description; // "No description" when unset or empty
    bool describes = false;
    friend bool operator==(const PartLine&, const PartLine&) = default;
};

struct Row {
    QString id;
    bool isChange = false;
    bool blocked = false;
    bool showsTitle = true;
    QString title; // "No description" when empty
    bool titleIsEmpty = false;
    QString accentColor; // "" for the secondary colour
    ProjectLine projectLine = ProjectLine::none;
    QString projectName;
    QString projectColor;
    QString taskName;
    QString clientName;
    QVariantList splitParts; // for SplitLabel, as SplitLabel::partValues gives them
    std::vector<PartLine> parts;
    std::vector<ChangeLine> changes;
    QString reason;
    std::vector<QuorvelKit::AgentProposals::Issue> issues;
    QString rangeText; // "09:40 – 11:05"
    QString durationText;
    QString takeTitle; // "Add" or "Apply"
    bool takeEnabled = false;
    QString takeHelp;
    bool editEnabled = false;
    bool discardEnabled = false;
    friend bool operator==(const Row&, const Row&) = default;
};

// The card of `proposal` over the tracker's entries, catalog and time
// settings, at `now`.
Row make(const QuorvelKit::Tracker& tracker, const QuorvelKit::AgentProposal& proposal,
         const std::vector<QuorvelKit::AgentProposals::Issue>& issues, bool busy, QuorvelAPI::Instant now);
// The row as QML reads it.
QVariantMap toVariant(const Row& row);

// A time of day in the user's clock: "h:mm a" or "HH:mm".
QString clock(QuorvelAPI::Instant instant, const QuorvelKit::UserTime& time);
// "09:00–11:05", "09:00–now" without a stop.
QString rangeText(QuorvelAPI::Instant start, std::optional<QuorvelAPI::Instant> stop,
                  const QuorvelKit::UserTime& time);
// The work of the details in words: the split's parts with their percents,
// "No project", or the project's name with " · " and the task's.
QString projectText(const QuorvelKit::EntryDetails& details, const QuorvelKit::Catalog& catalog);
} // namespace ProposalRowModel

} // namespace Quorvel
