#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One time bucket of a summary report's chart.
struct ReportBucket {
    QString start; // first day, as text; never checked here
    qint64 seconds{};
    qint64 billableSeconds{};

    static constexpr auto fields()
    {
        using S = ReportBucket;
        return std::tuple{field("start", &S::start),
                          field("seconds", &S::seconds),
                          field("billableSeconds", &S::billableSeconds)};
    }
    QUORVEL_RECORD(ReportBucket)
};

} // namespace QuorvelAPI
