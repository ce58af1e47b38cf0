#pragma once

#include "Coding/Instant.h"

#include <QLocale>
#include <QString>

namespace QuorvelKit::RelativeDate {

using QuorvelAPI::Instant;

// Calendar units, largest first.
enum class Unit { year, month, week, day, hour, minute, second };

// How far `date` lies from `now` in the largest calendar unit whose count is
// at least 1 (negative in the past), counted in the Gregorian calendar of the
// zone: 25 hours back is one day, 23 hours back is 23 hours. Under a second
// is 0 seconds. `timeZone` is a zone identifier; empty or unknown: the
// system's zone.
struct Offset {
    Unit unit = Unit::second;
    qint64 count = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
};
Offset offset(Instant date, Instant now, const QString& timeZone = {});

// `date` relative to `now` in the locale's words, named where the language
// has a name and with wide units: "yesterday", "5 minutes ago", "now",
// "in 2 hours". Safe on any thread.
QString named(Instant date, Instant now, const QLocale& locale = QLocale(), const QString& timeZone = {});

} // namespace QuorvelKit::RelativeDate
