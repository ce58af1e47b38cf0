#pragma once

#include "Coding/Record.h"
#include "Records/HourFormat.h"
#include "Records/SharedTimesheetDay.h"
#include "Records/SharedTimesheetProject.h"

namespace QuorvelAPI {

// A shared report's timesheet, as its public address shows it.
struct SharedTimesheet {
    QString title;
    QString workspace; // workspace name
    QString from;      // day as text
    QString to;        // day as text
    QString countedTo; // last day whose time is counted
    qint32 step{};     // the period step asked for
    bool canStepBack{};
    HourFormat hourFormat{};
    bool showPeople{};
    QString currency;
    qint64 seconds{};
    std::optional<double> amount;
    std::vector<SharedTimesheetProject> projects;
    std::vector<SharedTimesheetDay> days;

    static constexpr auto fields()
    {
        using S = SharedTimesheet;
        return std::tuple{field("title", &S::title),
                          field("workspace", &S::workspace),
                          field("from", &S::from),
                          field("to", &S::to),
                          field("countedTo", &S::countedTo),
                          field("step", &S::step),
                          field("canStepBack", &S::canStepBack),
                          field("hourFormat", &S::hourFormat),
                          field("showPeople", &S::showPeople),
                          field("currency", &S::currency),
                          field("seconds", &S::seconds),
                          field("amount", &S::amount),
                          field("projects", &S::projects),
                          field("days", &S::days)};
    }
    QUORVEL_RECORD(SharedTimesheet)
};

} // namespace QuorvelAPI
