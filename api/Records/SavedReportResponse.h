#pragma once

#include "Coding/Record.h"
#include "Records/ReportKind.h"

namespace QuorvelAPI {

// A saved report as the server keeps it.
struct SavedReportResponse {
    QString id;
    QString name;
    ReportKind kind{};
    QString parameters; // report settings as JSON text; opaque here
    Instant updatedAt;

    static constexpr auto fields()
    {
        using S = SavedReportResponse;
        return std::tuple{field("id", &S::id),
                          field("name", &S::name),
                          field("kind", &S::kind),
                          field("parameters", &S::parameters),
                          field("updatedAt", &S::updatedAt)};
    }
    QUORVEL_RECORD(SavedReportResponse)
};

} // namespace QuorvelAPI
