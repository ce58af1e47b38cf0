#pragma once

#include <QString>
#include <QVariantList>

#include <array>
#include <vector>

namespace Quorvel::SettingsChoices {

// One entry of a picker: the value it stands for and its text.
struct Choice {
    qint64 value = 0;
    QString text;

    friend bool operator==(const Choice&, const Choice&) = default;
};

// The times of day a minute picker offers: 0, 30, … 1440 ("00:00" …
// "23:30", "00:00 (midnight)").
std::vector<Choice> minuteChoices();
// "%02d:%02d" of the hour (less whole days) and the minute; 1440 and its
// like add " (midnight)".
QString minuteText(qint64 minutes);

// The reminder intervals: 15, 30, 60 and 120 minutes.
std::vector<Choice> everyChoices();
// "15 minutes" up to 59, "hour" for 60, whole hours above ("2 hours").
QString everyText(qint64 minutes);

// How long without input counts as away: 3, 5, 10, 15 and 30 minutes.
std::vector<Choice> idleChoices();

// The day buttons' day numbers from left to right: Monday … Saturday, then
// Sunday.
inline constexpr std::array<int, 7> dayOrder{1, 2, 3, 4, 5, 6, 0};
// The buttons' titles and spoken names, indexed by day number (0 = Sunday).
const std::array<QString, 7>& dayNames();
const std::array<QString, 7>& fullDayNames();

// The index of `value` among the choices, -1 when it is none of them.
int indexOf(const std::vector<Choice>& choices, qint64 value);
// [{value, text}, …] for a picker.
QVariantList variant(const std::vector<Choice>& choices);

} // namespace Quorvel::SettingsChoices
