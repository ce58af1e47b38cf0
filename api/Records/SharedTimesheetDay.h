/*
 * Carries one element of SharedTimesheet::days: a day and a project, perhaps a person, with the
 * descriptions and time that belong to them. The project comes as a name and colour, with no id to
 * match it by.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One row of a shared timesheet.
struct SharedTimesheetDay {
    QString day;                   // day as text
    QString project;               // project name
    std::optional<QString> projectColor;
    std::optional<QString> person; // person's name
    std::vector<QString> descriptions;
    qint64 seconds{};
    // Absent is not the same as 0.0, so test it before adding rows up.
    std::optional<double> amount;

    static constexpr auto fields()
    {
        using S = SharedTimesheetDay;
        return std::tuple{field("day", &S::day),
                          field("project", &S::project),
                          field("projectColor", &S::projectColor),
                          field("person", &S::person),
                          field("descriptions", &S::descriptions),
                          field("seconds", &S::seconds),
                          field("amount", &S::amount)};
    }
    QUORVEL_RECORD(SharedTimesheetDay)
};

} // namespace QuorvelAPI
