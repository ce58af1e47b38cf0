#pragma once

#include "Activity/ActivityDay.h"
#include "Activity/ActivityRepository.h"
#include "Coding/Instant.h"
#include "Support/TextSet.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace QuorvelKit {

// An entry's suggested split between projects and repositories. Only the
// parts' targets and agent time are held so far; the engine that builds
// suggestions is passed in as `Build` by those who have it.
struct SplitSuggestion {
    // A repository with the branches its sessions used, as the placement sees it.
    struct Lookup {
        ActivityRepository repository;
        TextSet branches;
    };
    // The project a repository belongs to, or none.
    using Placement = std::function<std::optional<QString>(const Lookup&)>;

    // A project by its identifier, or a repository the placement put on no project.
    struct Target {
        struct Project {
            QString id;
            friend bool operator==(const Project&, const Project&) = default;
        };
        std::variant<Project, ActivityRepository> value;

        static Target project(QString id) { return Target{Project{std::move(id)}}; }
        static Target repository(ActivityRepository repository) { return Target{std::move(repository)}; }
        const QString* projectID() const
        {
            const Project* p = std::get_if<Project>(&value);
            return p ? &p->id : nullptr;
        }
        const ActivityRepository* repositoryValue() const { return std::get_if<ActivityRepository>(&value); }
    };

    struct Part {
        Target target;
        double attention = 0;    // seconds
        double unattributed = 0; // seconds
    };

    std::vector<Part> parts;

    // The engine's entry point: an entry's start and stop, the activity days,
    // the entry's project and the placement; none when there is no split.
    using Build = std::function<std::optional<SplitSuggestion>(QuorvelAPI::Instant start, QuorvelAPI::Instant stop,
                                                               const std::vector<ActivityDay>& days,
                                                               const QString& project, const Placement& placement)>;
};

} // namespace QuorvelKit
