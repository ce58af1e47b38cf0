#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Which workspace member one person of an imported file becomes.
struct ImportAssignment {
    QString key; // the ImportPerson key
    std::optional<QString> userId;

    static constexpr auto fields()
    {
        using S = ImportAssignment;
        return std::tuple{field("key", &S::key), field("userId", &S::userId)};
    }
    QUORVEL_RECORD(ImportAssignment)
};

} // namespace QuorvelAPI
