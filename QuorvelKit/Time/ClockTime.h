#pragma once

#include <QString>

#include <optional>

namespace QuorvelKit {

// A time of day: hour 0…23, minute 0…59.
struct HourMinute {
    qint64 hour = 0;
    qint64 minute = 0;

    friend constexpr bool operator==(const HourMinute&, const HourMinute&) = default;
};

namespace ClockTime {

// 12-hour clock "9:05 am" / "12:00 pm"; 24-hour clock "09:05".
QString format(qint64 hour, qint64 minute, bool hour12);
inline QString format(HourMinute time, bool hour12) { return format(time.hour, time.minute, hour12); }

// Reads a typed time of day: "9", "9:30", "9.30", "9h30", "930", "0930",
// "930pm", "9 p.m.", "12 am". No value for anything else.
std::optional<HourMinute> parse(const QString& text);

} // namespace ClockTime
} // namespace QuorvelKit
