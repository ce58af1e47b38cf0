#pragma once

#include "Coding/Record.h"
#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Records/ProjectResponse.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Time/DayKey.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace QuorvelKit {

class APIError;
class UserTime;

// The entry details a workspace can require. The raw values (enumText) are
// also the names under which the server reports field errors.
enum class DetailField { description, projectId, taskId, tagIds };

inline size_t qHash(DetailField field, size_t seed = 0) noexcept { return ::qHash(int(field), seed); }

} // namespace QuorvelKit

template <>
inline constexpr QuorvelAPI::EnumTable<QuorvelKit::DetailField> QuorvelAPI::enumTable<QuorvelKit::DetailField>{
    {QuorvelKit::DetailField::description, u"description"},
    {QuorvelKit::DetailField::projectId, u"projectId"},
    {QuorvelKit::DetailField::taskId, u"taskId"},
    {QuorvelKit::DetailField::tagIds, u"tagIds"}};

namespace QuorvelKit {

// A detail an entry lacks, with the sentence that says so.
struct MissingField {
    DetailField field{};
    QString message;

    friend bool operator==(const MissingField&, const MissingField&) = default;
};

// The workspace's rules for entries: required details for everyone, and a
// locked period that admins are exempt from. A plain value; every answer
// depends only on its inputs.
struct EntryRules {
    QuorvelAPI::WorkspaceSettingsResponse settings;
    bool isAdmin = false;

    static inline const QString descriptionRequiredMessage =
        QStringLiteral("A description is required in this workspace.");
    static inline const QString projectRequiredMessage = QStringLiteral("A project is required in this workspace.");
    static inline const QString taskRequiredMessage = QStringLiteral("A task is required on this project.");
    static inline const QString tagRequiredMessage =
        QStringLiteral("At least one tag is required in this workspace.");

    // The catalog's lookup: the project with that id, or null.
    using ProjectLookup = std::function<const QuorvelAPI::ProjectResponse*(const QString&)>;

    // A task is required only on a given project with at least one open task.
    bool requiresTask(const QuorvelAPI::ProjectResponse* project) const;

    // What the entry lacks, in the order description, project, task, tag.
    // `project` is the one its projectId names, or null when unknown. With
    // two shares or more, project and task are not tested, and the entry's
    // description only when no share has its own.
    std::vector<MissingField> missingFields(const EntryDetails& details,
                                            const QuorvelAPI::ProjectResponse* project) const;

    // One message per part that breaks a rule, by the part's index: a missing
    // project, else a missing task, else a blank own description.
    std::map<std::size_t, QString> fieldErrors(const std::vector<SplitPart>& parts,
                                               const ProjectLookup& project) const;

    // The first open day; none for admins and when no day parses from
    // `lockedBefore` (exactly "yyyy-mm-dd").
    std::optional<DayKey> lockedBeforeDay() const;
    // True when the day lies before the first open day.
    bool isLocked(DayKey day) const;
    // "Time before 1 March 2025 is locked. Ask an admin to change it.", for
    // admins too; empty when no day is set or it does not parse.
    QString lockMessage(const UserTime& time) const;

    friend bool operator==(const EntryRules&, const EntryRules&) = default;
};

// True when the server refused with 400 and a field error under one of the
// detail fields' names.
bool isMissingDetails(const APIError& error);

} // namespace QuorvelKit
