#pragma once

#include "Time/DayKey.h"

#include <QString>

namespace QuorvelKit {

// A run of whole days, both ends included. Nothing enforces from <= to; every
// operation here that builds a range gives from <= to. The day arithmetic is
// DayKey's report calendar (Gregorian, "UTC", noon of each day).
struct DayRange {
    DayKey from;
    DayKey to;

    friend constexpr bool operator==(const DayRange&, const DayRange&) = default;
    friend size_t qHash(const DayRange& r, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, r.from.year, r.from.month, r.from.day, r.to.year, r.to.month, r.to.day);
    }

    // The seven days that hold `day`, the week beginning on `weekStart`
    // (0 = Sunday … 6 = Saturday; other values are taken modulo 7).
    static DayRange week(const DayKey& day, qint64 weekStart);
    // The whole calendar month.
    static DayRange month(qint64 year, qint64 month);

    // The number of days, both ends counted.
    qint64 dayCount() const;
    // The range moved by `n` of its own lengths (back when negative): a run
    // of whole calendar months (a month, a quarter, a year) by its number of
    // months, any other run by its number of days.
    DayRange shifted(qint64 n) const;
    // The text of the range bar: "Wed, 16 Dec 2026" for one day, else the
    // two ends joined by " – " with only as much of the first end as differs
    // ("14 – 20 Dec 2026", "30 Nov – 6 Dec 2026", "28 Dec 2026 – 3 Jan 2027").
    QString label() const;
};

} // namespace QuorvelKit
