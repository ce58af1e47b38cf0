/*
 * Carries the forecast for one imported file: how its dates were read, the row counts, the range
 * of days, and the clients, projects, tasks and tags that would be new. It is plain data, with
 * fields() pairing each JSON key with its member. People, new projects and problems are records of
 * their own, nested here as vectors.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/DateOrder.h"
#include "Records/ImportNewProject.h"
#include "Records/ImportPerson.h"
#include "Records/ImportProblem.h"

namespace QuorvelAPI {

// What an import of a file would do.
struct ImportPreview {
    QString format;                      // the file format the server recognised
    // The empty braces here and on the numbers below give zero values, so a default-built preview
    // holds no indeterminate data.
    DateOrder dateOrder{};
    bool dateOrderGuessed{};
    qint32 rows{};
    qint32 placed{};
    qint32 ready{};
    qint32 duplicates{};
    qint32 skipped{};
    std::optional<QString> from;         // day as text
    std::optional<QString> to;           // day as text
    qint64 seconds{};
    std::vector<ImportPerson> people;
    std::vector<QString> newClients;     // names
    std::vector<ImportNewProject> newProjects;
    std::vector<QString> newTasks;       // names
    std::vector<QString> newTags;        // names
    std::vector<ImportProblem> problems; // a list here, a count in ImportResult
    // Travels under its own key and is not computed from problems; nothing in this struct keeps it
    // equal to the length of that list.
    qint32 problemCount{};

    static constexpr auto fields()
    {
        using S = ImportPreview;
        // The strings are the JSON keys, so a member can be renamed freely as long as its string
        // stays the same.
        return std::tuple{field("format", &S::format),
                          field("dateOrder", &S::dateOrder),
                          field("dateOrderGuessed", &S::dateOrderGuessed),
                          field("rows", &S::rows),
                          field("placed", &S::placed),
                          field("ready", &S::ready),
                          field("duplicates", &S::duplicates),
                          field("skipped", &S::skipped),
                          field("from", &S::from),
                          field("to", &S::to),
                          field("seconds", &S::seconds),
                          field("people", &S::people),
                          field("newClients", &S::newClients),
                          field("newProjects", &S::newProjects),
                          field("newTasks", &S::newTasks),
                          field("newTags", &S::newTags),
                          field("problems", &S::problems),
                          field("problemCount", &S::problemCount)};
    }
    QUORVEL_RECORD(ImportPreview)
};

} // namespace QuorvelAPI
