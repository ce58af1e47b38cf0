/*
 * Checks entries against the workspace's settings: which required details are missing and which
 * days are locked. An entry as a whole goes through missingFields, the parts of a split through
 * fieldErrors, and both ask for a task only where hasOpenTask finds an open one. Nothing is
 * cached, so the lock day is parsed again when it is needed. The last function judges the server's
 * own refusal instead of the local rules.
 */
#include "Workspace/EntryRules.h"

#include "Connection/APIError.h"
#include "Entries/SplitMath.h"
#include "Support/Trimming.h"
#include "Time/UserTime.h"

#include <algorithm>

namespace QuorvelKit {

namespace {

bool isBlank(const QString& text) { return trimmingWhitespaceAndNewlines(text).isEmpty(); }

bool hasOpenTask(const QuorvelAPI::ProjectResponse& project)
{
    // False for a project without tasks or with all of them done, so nobody is asked for a task
    // they could not pick.
    return std::any_of(project.tasks.begin(), project.tasks.end(),
                       [](const QuorvelAPI::TaskResponse& task) { return !task.isDone; });
}

std::optional<DayKey> parsedLockedBefore(const QuorvelAPI::WorkspaceSettingsResponse& settings)
{
    if (!settings.lockedBefore) return std::nullopt;
    return DayKey::parse(*settings.lockedBefore);
}

} // namespace

bool EntryRules::requiresTask(const QuorvelAPI::ProjectResponse* project) const
{
    return settings.requireTask && project && hasOpenTask(*project);
}

std::vector<MissingField> EntryRules::missingFields(const EntryDetails& details,
                                                    const QuorvelAPI::ProjectResponse* project) const
{
    std::vector<MissingField> missing;
    if (settings.requireDescription && !SplitMath::describesParts(details.shares) && isBlank(details.description))
        missing.push_back({DetailField::description, descriptionRequiredMessage});
    if (details.shares.size() <= 1) {
        if (settings.requireProject && !details.projectId)
            missing.push_back({DetailField::projectId, projectRequiredMessage});
        // A project id that the caller could not resolve comes with a null `project`; requiresTask
        // is then false and no task is demanded.
        if (!details.taskId && details.projectId && requiresTask(project))
            missing.push_back({DetailField::taskId, taskRequiredMessage});
    }
    if (settings.requireTag && details.tagIds.empty()) missing.push_back({DetailField::tagIds, tagRequiredMessage});
    return missing;
}

std::map<std::size_t, QString> EntryRules::fieldErrors(const std::vector<SplitPart>& parts,
                                                       const ProjectLookup& project) const
{
    const auto messageFor = [&](const SplitPart& part) -> std::optional<QString> {
        if (settings.requireProject && !part.projectId) return projectRequiredMessage;
        // `project` is a std::function here and may be empty; calling it then would throw, so it
        // is tested first.
        if (!part.taskId && part.projectId && settings.requireTask && project) {
            const QuorvelAPI::ProjectResponse* found = project(*part.projectId);
            if (found && hasOpenTask(*found)) return taskRequiredMessage;
        }
        // A part without a description of its own passes; one that holds only spaces fails.
        if (settings.requireDescription && part.description && isBlank(*part.description))
            return descriptionRequiredMessage;
        return std::nullopt;
    };
    std::map<std::size_t, QString> errors;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (auto message = messageFor(parts[i])) errors.emplace(i, std::move(*message));
    return errors;
}

std::optional<DayKey> EntryRules::lockedBeforeDay() const
{
    if (isAdmin) return std::nullopt;
    return parsedLockedBefore(settings);
}

bool EntryRules::isLocked(DayKey day) const
{
    const auto open = lockedBeforeDay();
    // The day itself is open: with 2025-03-01 set, 28 February is locked and 1 March is not.
    return open && day < *open;
}

QString EntryRules::lockMessage(const UserTime& time) const
{
    // Reads the setting directly, because lockedBeforeDay gives admins no day and their message
    // would be empty.
    const auto open = parsedLockedBefore(settings);
    if (!open) return QString();
    return QStringLiteral("Time before ") + time.formatDate(time.startOfDay(*open), QStringLiteral("d MMMM yyyy"))
        + QStringLiteral(" is locked. Ask an admin to change it.");
}

bool isMissingDetails(const APIError& error)
{
    if (error.status != 400) return false;
    // A 400 whose field errors all lie under other names is not about missing details and gives
    // false.
    for (DetailField field : QuorvelAPI::allCases<DetailField>())
        if (error.fieldErrors.contains(QuorvelAPI::enumText(field))) return true;
    return false;
}

} // namespace QuorvelKit
