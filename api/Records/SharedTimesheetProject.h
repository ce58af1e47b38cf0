/*
 * Carries one element of SharedTimesheet::projects, with the project's time and, where present,
 * its client, colour and amount.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One project's total on a shared timesheet.
struct SharedTimesheetProject {
    QString name;
    std::optional<QString> client; // client name
    std::optional<QString> color;
    // The same 64-bit type as in SharedTimesheetDay and SharedTimesheet, so sums over rows need no
    // conversion.
    qint64 seconds{};
    std::optional<double> amount;

    static constexpr auto fields()
    {
        using S = SharedTimesheetProject;
        return std::tuple{field("name", &S::name),
                          field("client", &S::client),
                          field("color", &S::color),
                          field("seconds", &S::seconds),
                          field("amount", &S::amount)};
    }
    QUORVEL_RECORD(SharedTimesheetProject)
};

} // namespace QuorvelAPI
