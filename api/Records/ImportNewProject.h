#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A project that an import would create.
struct ImportNewProject {
    QString name;
    std::optional<QString> client; // client name; none = no client

    static constexpr auto fields()
    {
        using S = ImportNewProject;
        return std::tuple{field("name", &S::name), field("client", &S::client)};
    }
    QUORVEL_RECORD(ImportNewProject)
};

} // namespace QuorvelAPI
