/*
 * Builds the time settings from the user's record, settling the zone first because the constructor
 * takes it by reference and a null pointer must not be dereferenced.
 */
#include "Time/UserTime.h"

#include "Records/MeResponse.h"

namespace QuorvelKit {

UserTime UserTime::fromMe(const QuorvelAPI::MeResponse& me)
{
    const QuorvelAPI::PreferencesResponse& preferences = me.preferences;
    auto zone = timeZoneNamed(me.timeZone);
    if (!zone) zone = systemTimeZone();
    return UserTime(*zone, qint64(preferences.weekStart), preferences.timeFormat == QLatin1String("12h"),
                    Durations::formatFromText(preferences.durationFormat).value_or(Durations::Format::hms));
}

} // namespace QuorvelKit
