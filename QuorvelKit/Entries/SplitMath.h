#pragma once

#include "Entries/SplitPart.h"

#include <QString>

#include <cstddef>
#include <vector>

// Arithmetic over the parts of a split entry: whole percents, at least 1 each
// and summing to 100, kept so while parts are added, removed, typed or
// dragged. Pure functions; "rounded" is half away from zero (std::round).
//
// Callers give valid indexes (for moveBoundary, a part that has a following
// part), a step of at least 1 and a count of at least 0. An index out of
// range returns the percents unchanged.
namespace QuorvelKit::SplitMath {

// `total` spread over the weights in proportion, after giving each part
// `minimum`, by the largest-remainder method (equal remainders: lower index
// first). Negative weights count as 0; weights that sum to 0 or less count as
// 1 each. Sums to `total` with no part below `minimum` whenever
// total >= minimum × count.
std::vector<qint64> rescale(const std::vector<qint64>& weights, qint64 total, qint64 minimum);

// `count` parts as even as whole percents allow; the first parts get the
// extra points.
std::vector<qint64> even(qint64 count);

// One more part at the end with 100 / (n + 1), rounded; the others rescaled
// to the rest.
std::vector<qint64> addPart(const std::vector<qint64>& percents);

// Part `index` set to `value`, clamped to 1 … 101 − n; the others rescaled to
// the rest. A single part is only clamped.
std::vector<qint64> setPercent(const std::vector<qint64>& percents, std::size_t index, qint64 value);

// Without part `index`; the rest rescaled to 100 (a last remaining part gets
// 100).
std::vector<qint64> removePart(const std::vector<qint64>& percents, std::size_t index);

// The boundary after part `index` moved to `position` (percent from the start)
// snapped to a multiple of `step`, keeping at least 1 on either side. Only the
// two parts beside it change.
std::vector<qint64> moveBoundary(const std::vector<qint64>& percents, std::size_t index, qint64 step,
                                 double position);

// `part` of `whole` in whole percent, rounded; 0 when `whole` is 0 or less.
qint64 percent(qint64 part, qint64 whole);

// True when there are two parts or more and at least one has its own
// description (even an empty one).
bool describesParts(const std::vector<SplitPart>& parts);

// The parts' own descriptions in part order, each trimmed of white space and
// line breaks, absent and empty ones left out, joined with "; ".
QString joinDescriptions(const std::vector<SplitPart>& parts);

// The parts with the entry's description, trimmed, on the largest part (the
// first of equals) and the empty text on every other part.
std::vector<SplitPart> describeLargest(const std::vector<SplitPart>& parts, const QString& description);

// The parts without their own descriptions, and those descriptions joined.
struct LiftedDescriptions {
    std::vector<SplitPart> parts;
    QString description;

    friend bool operator==(const LiftedDescriptions&, const LiftedDescriptions&) = default;
};
LiftedDescriptions liftDescriptions(const std::vector<SplitPart>& parts);

} // namespace QuorvelKit::SplitMath
