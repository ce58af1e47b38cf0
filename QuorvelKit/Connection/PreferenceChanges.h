#pragma once

#include "Records/PreferencesRequest.h"
#include "Records/PreferencesResponse.h"

#include <QHashFunctions>
#include <QString>

namespace QuorvelKit {

// The user's editable preferences, always sent whole.
struct PreferenceChanges {
    qint64 weekStart = 0;
    QString dateFormat;
    QString timeFormat;
    QString durationFormat;
    bool pomodoroEnabled = false;
    qint64 pomodoroMinutes = 0;
    qint64 pomodoroBreakMinutes = 0;
    bool pomodoroAutoStop = false;

    friend bool operator==(const PreferenceChanges&, const PreferenceChanges&) = default;
    friend size_t qHash(const PreferenceChanges& p, size_t seed = 0)
    {
        return qHashMulti(seed, p.weekStart, p.dateFormat, p.timeFormat, p.durationFormat, p.pomodoroEnabled,
                          p.pomodoroMinutes, p.pomodoroBreakMinutes, p.pomodoroAutoStop);
    }

    static PreferenceChanges fromPreferences(const QuorvelAPI::PreferencesResponse& preferences);

    // All eight keys. Throws IntegerRangeError, naming the field, for an
    // integer outside the 32-bit range.
    QuorvelAPI::PreferencesRequest request() const;
};

} // namespace QuorvelKit
