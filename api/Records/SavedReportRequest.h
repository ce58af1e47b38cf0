#pragma once

#include "Coding/Record.h"
#include "Records/ReportKind.h"

namespace QuorvelAPI {

// The body that creates or changes a saved report.
struct SavedReportRequest {
    QString name;
    std::optional<ReportKind> kind;
    QString parameters; // report settings as JSON text; opaque here

    static constexpr auto fields()
    {
        using S = SavedReportRequest;
        return std::tuple{field("name", &S::name), field("kind", &S::kind), field("parameters", &S::parameters)};
    }
    QUORVEL_RECORD(SavedReportRequest)
};

} // namespace QuorvelAPI
