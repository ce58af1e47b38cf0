#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A person found in an imported file.
struct ImportPerson {
    QString key;                   // named by ImportAssignment.key
    QString name;
    std::optional<QString> email;
    std::optional<QString> userId; // the member the server matched
    qint32 entries{};
    qint64 seconds{};

    static constexpr auto fields()
    {
        using S = ImportPerson;
        return std::tuple{field("key", &S::key),
                          field("name", &S::name),
                          field("email", &S::email),
                          field("userId", &S::userId),
                          field("entries", &S::entries),
                          field("seconds", &S::seconds)};
    }
    QUORVEL_RECORD(ImportPerson)
};

} // namespace QuorvelAPI
