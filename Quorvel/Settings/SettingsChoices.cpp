/*
 * Builds the value and text pairs that the settings pickers offer, and turns them into lists QML
 * can read. Each list takes its texts from a formatting function, so a value reads the same in a
 * picker and when formatted alone. `indexOf` leads from a stored value back to its entry.
 */
#include "Settings/SettingsChoices.h"

#include <QVariantMap>

namespace Quorvel::SettingsChoices {

namespace {

std::vector<Choice> choicesOf(std::initializer_list<qint64> values, QString (*text)(qint64))
{
    std::vector<Choice> choices;
    for (const qint64 value : values) choices.push_back({value, text(value)});
    return choices;
}

QString minutesText(qint64 minutes) { return QString::number(minutes) + QStringLiteral(" minutes"); }

} // namespace

std::vector<Choice> minuteChoices()
{
    std::vector<Choice> choices;
    // The upper bound is included: 1440 / 30 + 1 gives 49 entries, the last being the end of the
    // day.
    for (qint64 minutes = 0; minutes <= 1440; minutes += 30) choices.push_back({minutes, minuteText(minutes)});
    return choices;
}

QString minuteText(qint64 minutes)
{
    // Whole days are taken off the hour: 1439 gives 23 - 0, "23:59", and 1440 gives 24 - 24,
    // "00:00". The suffix below then tells 1440 from 0.
    const qint64 hour = minutes / 60 - 24 * (minutes / 1440);
    const QString text = QString::asprintf("%02lld:%02lld", hour, minutes % 60);
    return minutes == 1440 ? text + QStringLiteral(" (midnight)") : text;
}

std::vector<Choice> everyChoices() { return choicesOf({15, 30, 60, 120}, everyText); }

QString everyText(qint64 minutes)
{
    if (minutes <= 59) return minutesText(minutes);
    if (minutes == 60) return QStringLiteral("hour");
    return QString::number(minutes / 60) + QStringLiteral(" hours");
}

std::vector<Choice> idleChoices() { return choicesOf({3, 5, 10, 15, 30}, minutesText); }

const std::array<QString, 7>& dayNames()
{
    // Built once, on the first call. "S" and "T" each occur twice, so a day must be told by its
    // index, not by its title.
    static const std::array<QString, 7> names{
        QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
        QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S"),
    };
    return names;
}

const std::array<QString, 7>& fullDayNames()
{
    static const std::array<QString, 7> names{
        QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
        QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"),
    };
    return names;
}

int indexOf(const std::vector<Choice>& choices, qint64 value)
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) return int(i);
    // A stored value outside the offered ones ends here, so callers must expect -1.
    return -1;
}

QVariantList variant(const std::vector<Choice>& choices)
{
    QVariantList list;
    for (const Choice& choice : choices)
        list.append(QVariantMap{{QStringLiteral("value"), choice.value}, {QStringLiteral("text"), choice.text}});
    return list;
}

} // namespace Quorvel::SettingsChoices
