#pragma once

#include "Coding/Record.h"
#include "Records/DateOrder.h"
#include "Records/ImportAssignment.h"

namespace QuorvelAPI {

// The body of an import and of its preview: the whole text of the file.
struct ImportRequest {
    QString content;
    std::optional<QString> timeZone; // zone name for the file's clock times
    std::optional<DateOrder> dateOrder;
    std::optional<std::vector<ImportAssignment>> assignments;

    static constexpr auto fields()
    {
        using S = ImportRequest;
        return std::tuple{field("content", &S::content),
                          field("timeZone", &S::timeZone),
                          field("dateOrder", &S::dateOrder),
                          field("assignments", &S::assignments)};
    }
    QUORVEL_RECORD(ImportRequest)
};

} // namespace QuorvelAPI
