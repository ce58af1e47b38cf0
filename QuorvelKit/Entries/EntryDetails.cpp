/*
 * Converts between time entries, suggestions and the editable details with their split parts. Two
 * or more shares make a split; a single share is treated like none, and the project, task and
 * billable flag of the entry itself then count. `splitParts` and `applyingParts` go opposite ways:
 * one lists an entry's parts, the other writes edited parts back into details.
 */
#include "Entries/EntryDetails.h"

#include "Coding/Codec.h"
#include "Records/ProjectResponse.h"
#include "Records/TimeEntrySuggestion.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonObject>

namespace QuorvelAPI {
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::SplitPart)
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::EntryDetails)
} // namespace QuorvelAPI

namespace QuorvelKit {

bool isSplit(const QuorvelAPI::TimeEntryResponse& entry) { return entry.shares.size() > 1; }

std::vector<SplitPart> splitParts(const QuorvelAPI::TimeEntryResponse& entry)
{
    // An entry that is not split gives one part of 100 percent made from its own fields, so the
    // result is never empty.
    if (entry.shares.size() < 2)
        return {SplitPart{.projectId = entry.projectId, .taskId = entry.taskId, .isBillable = entry.isBillable,
                          .percent = 100, .description = std::nullopt}};
    std::vector<SplitPart> parts;
    parts.reserve(entry.shares.size());
    for (const auto& share : entry.shares)
        parts.push_back(SplitPart{.projectId = share.projectId, .taskId = share.taskId,
                                  .isBillable = share.isBillable, .percent = share.percent,
                                  .description = share.description});
    return parts;
}

const EntryDetails& EntryDetails::empty()
{
    // One shared instance, built on the first call; callers get a reference to it, not a copy.
    static const EntryDetails value{};
    return value;
}

EntryDetails EntryDetails::applyingParts(const std::vector<SplitPart>& parts) const
{
    EntryDetails result = *this;
    // No parts removes the split but keeps the project, task and flag; description and tags are
    // kept in all three branches.
    if (parts.empty()) {
        result.shares.clear();
        return result;
    }
    // A single part becomes the entry's own project, task and flag. Its percent and description
    // are dropped.
    if (parts.size() == 1) {
        result.projectId = parts.front().projectId;
        result.taskId = parts.front().taskId;
        result.isBillable = parts.front().isBillable;
        result.shares.clear();
        return result;
    }
    // The largest part supplies the entry's own project, task and flag. The strict comparison
    // leaves a tie with the earlier part: 40, 40, 20 picks the first, 30, 40, 30 the second.
    const SplitPart* main = &parts.front();
    for (const auto& part : parts)
        if (part.percent > main->percent) main = &part;
    result.projectId = main->projectId;
    result.taskId = main->taskId;
    result.isBillable = main->isBillable;
    result.shares = parts;
    return result;
}

QJsonValue EntryDetails::toJson(const QuorvelAPI::CodingOptions& options) const
{
    return QuorvelAPI::json::encode(*this, options);
}

QJsonValue withDefaultShares(const QJsonValue& details)
{
    if (!details.isObject()) return details;
    QJsonObject object = details.toObject();
    // Only a missing key is filled in; a "shares" that is present, even as null, goes to the
    // decoder as it is.
    if (!object.contains(QStringLiteral("shares"))) object.insert(QStringLiteral("shares"), QJsonArray());
    return object;
}

EntryDetails EntryDetails::fromJson(const QJsonValue& json, const QuorvelAPI::CodingOptions& options)
{
    return QuorvelAPI::json::decode<EntryDetails>(withDefaultShares(json), options);
}

EntryDetails details(const QuorvelAPI::TimeEntryResponse& entry)
{
    return EntryDetails{.description = entry.description,
                        .projectId = entry.projectId,
                        .taskId = entry.taskId,
                        .tagIds = entry.tagIds,
                        .isBillable = entry.isBillable,
                        .shares = isSplit(entry) ? splitParts(entry) : std::vector<SplitPart>{}};
}

EntryDetails details(const QuorvelAPI::TimeEntrySuggestion& suggestion)
{
    std::vector<SplitPart> parts;
    // A single share leaves `parts` empty, as for entries. The parts get no description of their
    // own.
    if (suggestion.shares.size() > 1) {
        parts.reserve(suggestion.shares.size());
        for (const auto& share : suggestion.shares)
            parts.push_back(SplitPart{.projectId = share.projectId, .taskId = share.taskId,
                                      .isBillable = share.isBillable, .percent = share.percent,
                                      .description = std::nullopt});
    }
    return EntryDetails{.description = suggestion.description,
                        .projectId = suggestion.projectId,
                        .taskId = suggestion.taskId,
                        .tagIds = suggestion.tagIds,
                        .isBillable = suggestion.isBillable,
                        .shares = std::move(parts)};
}

bool isRunning(const QuorvelAPI::TimeEntryResponse& entry) { return !entry.stop.has_value(); }

double duration(const QuorvelAPI::TimeEntryResponse& entry, QuorvelAPI::Instant now)
{
    // Whole seconds, rounded down, with `now` standing in for a missing stop: 90.7 gives 90, and a
    // start later than the end gives 0.
    const double seconds = entry.stop.value_or(now).secondsSince(entry.start);
    return seconds > 0 ? std::floor(seconds) : 0.0;
}

bool isArchived(const QuorvelAPI::ProjectResponse& project) { return project.archivedAt.has_value(); }

QString id(const QuorvelAPI::TimeEntrySuggestion& suggestion)
{
    // Builds a key from description, project, task and shares; tags and the billable flag are left
    // out. Missing ids leave their place empty but keep the separators: "Call" on project "p1"
    // without a task, split 60 to "p1" and 40 to "p2", gives "Call|p1||p1//60,p2//40".
    QString text = suggestion.description;
    text += u'|';
    text += suggestion.projectId.value_or(QString());
    text += u'|';
    text += suggestion.taskId.value_or(QString());
    text += u'|';
    for (std::size_t i = 0; i < suggestion.shares.size(); ++i) {
        const auto& share = suggestion.shares[i];
        if (i > 0) text += u',';
        text += share.projectId.value_or(QString());
        text += u'/';
        text += share.taskId.value_or(QString());
        text += u'/';
        text += QString::number(share.percent);
    }
    return text;
}

} // namespace QuorvelKit
