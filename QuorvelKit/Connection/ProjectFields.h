#pragma once

#include "Coding/Record.h"
#include "Records/ProjectRequest.h"
#include "Records/ProjectResponse.h"

#include <QString>

#include <optional>

namespace QuorvelKit {

// A project's editable fields, from the project editor to the server.
// Compared and hashed as a record: texts canonically, 0.0 and -0.0 alike.
struct ProjectFields {
    QString name;
    std::optional<QString> clientId; // absent: no client
    QString color;
    bool isPrivate = false;
    bool isBillable = false;
    std::optional<qint64> estimateSeconds;
    std::optional<double> hourlyRate;

    static constexpr auto fields()
    {
        using S = ProjectFields;
        return std::tuple{QuorvelAPI::field("name", &S::name),
                          QuorvelAPI::field("clientId", &S::clientId),
                          QuorvelAPI::field("color", &S::color),
                          QuorvelAPI::field("isPrivate", &S::isPrivate),
                          QuorvelAPI::field("isBillable", &S::isBillable),
                          QuorvelAPI::field("estimateSeconds", &S::estimateSeconds),
                          QuorvelAPI::field("hourlyRate", &S::hourlyRate)};
    }
    QUORVEL_RECORD(ProjectFields)

    // The seven same-named fields of the project.
    static ProjectFields fromProject(const QuorvelAPI::ProjectResponse& project);

    // The create and update body: the name trimmed of white space and line
    // breaks, absent fields omitted, isPrivate and isBillable always present,
    // and none of the billing fields.
    QuorvelAPI::ProjectRequest request() const;
};

} // namespace QuorvelKit
