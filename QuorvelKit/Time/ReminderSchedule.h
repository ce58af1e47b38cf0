#pragma once

#include "Coding/Record.h"
#include "Time/DayKey.h"
#include "Time/UserTime.h"

#include <QByteArray>

#include <optional>
#include <set>

namespace QuorvelKit {

// When to remind the user to track time, kept with the desktop settings as
// JSON ({"days":[1,2,3,4,5],"everyMinutes":30,"from":540,"to":1020}).
struct ReminderSchedule {
    std::set<int> days;     // weekdays with reminders: 0 = Sunday … 6 = Saturday
    qint64 from = 0;        // first minute of the day with reminders (included)
    qint64 to = 0;          // minute of the day at which reminders stop (excluded)
    qint64 everyMinutes = 0; // minutes between two reminders

    // Seconds after `to` during which the day review is offered.
    static constexpr double reviewWindow = 7200;

    // Monday to Friday, 09:00 to 17:00, every 30 minutes.
    static ReminderSchedule defaults();

    // The stored JSON; the defaults when nothing is stored or it cannot be
    // read, or when `everyMinutes` lies outside 1…1440 or `from` or `to`
    // outside 0…1440.
    static ReminderSchedule fromStored(const std::optional<QByteArray>& json);
    QByteArray toStored() const;

    // Whether the date lies in the reminder hours (seconds are ignored).
    bool contains(Instant date, const UserTime& time) const;
    // The day whose review is due at `now`: a reminder day, within the review
    // window after `to`.
    std::optional<DayKey> reviewDay(Instant now, const UserTime& time) const;

    static constexpr auto fields()
    {
        using S = ReminderSchedule;
        return std::tuple{QuorvelAPI::field("days", &S::days), QuorvelAPI::field("from", &S::from),
                          QuorvelAPI::field("to", &S::to), QuorvelAPI::field("everyMinutes", &S::everyMinutes)};
    }
    QUORVEL_RECORD(ReminderSchedule)
};

// Whether to remind the user now: no timer runs, `now` lies in the reminder
// hours, the user was active in the last 300 seconds, and there was no
// reminder (`last`) within the last `everyMinutes`.
bool reminderDue(Instant now, const UserTime& time, bool running, std::optional<Instant> last,
                 const ReminderSchedule& schedule, double idle);

} // namespace QuorvelKit
