/*
 * Reports what an import did as eight counters, each starting at zero and bound to its JSON key in
 * fields().
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The outcome of an import, as counts.
struct ImportResult {
    qint32 created{};
    qint32 duplicates{};
    qint32 skipped{};
    qint32 problems{}; // a count here, a list in ImportPreview
    // This and the next three are numbers, while ImportPreview uses the same names for lists:
    // three new tags are the value 3 here and three strings there.
    qint32 newClients{};
    qint32 newProjects{};
    qint32 newTasks{};
    qint32 newTags{};

    static constexpr auto fields()
    {
        using S = ImportResult;
        return std::tuple{field("created", &S::created),
                          field("duplicates", &S::duplicates),
                          field("skipped", &S::skipped),
                          field("problems", &S::problems),
                          field("newClients", &S::newClients),
                          field("newProjects", &S::newProjects),
                          field("newTasks", &S::newTasks),
                          field("newTags", &S::newTags)};
    }
    QUORVEL_RECORD(ImportResult)
};

} // namespace QuorvelAPI
