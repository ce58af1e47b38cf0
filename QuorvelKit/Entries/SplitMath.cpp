/*
 * Keeps the whole percents of a split adding up while parts are added, removed, typed or dragged,
 * and moves descriptions between an entry and its parts. Adding, removing and typing settle one
 * part first and hand the others to rescale, which does the proportional rounding. Dragging a
 * boundary bypasses it and shifts points between two neighbours only. Nothing is changed in place:
 * results are new vectors, so a caller must store what it gets back.
 */
#include "Entries/SplitMath.h"

#include "Support/Trimming.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace QuorvelKit::SplitMath {

namespace {

// Products of a spare and a weight are taken in 128 bits, so large weights
// (seconds, say) cannot overflow.
using Wide = __int128;

// Saturates instead of wrapping when the 128-bit value does not fit.
qint64 narrowed(Wide value)
{
    constexpr Wide lowest = std::numeric_limits<qint64>::min();
    constexpr Wide highest = std::numeric_limits<qint64>::max();
    return qint64(std::clamp(value, lowest, highest));
}

// A rounded real as a whole number, saturating beyond 64 bits.
qint64 wholeOf(double rounded)
{
    // Casting NaN or an out-of-range double to an integer is undefined, so those cases are settled
    // first. 2^63 itself is one more than the largest qint64, hence >= in the upper test.
    if (std::isnan(rounded)) return 0;
    if (rounded <= -0x1p63) return std::numeric_limits<qint64>::min();
    if (rounded >= 0x1p63) return std::numeric_limits<qint64>::max();
    return qint64(rounded);
}

std::vector<qint64> without(const std::vector<qint64>& values, std::size_t index)
{
    std::vector<qint64> rest;
    rest.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (i != index) rest.push_back(values[i]);
    return rest;
}

} // namespace

// Example: weights {1, 1, 1}, total 100, minimum 1. The spare is 97, each part gets 32 with
// remainder 1, and one point is left; it goes to the first part, giving {34, 33, 33}.
std::vector<qint64> rescale(const std::vector<qint64>& weights, qint64 total, qint64 minimum)
{
    const std::size_t n = weights.size();
    if (n == 0) return {};
    // What remains once each part has its minimum. If it is negative, no points are left to hand
    // out below and the sum need not equal the total.
    const Wide spare = Wide(total) - Wide(minimum) * Wide(n);

    std::vector<Wide> w(n);
    Wide sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = std::max<qint64>(weights[i], 0);
        sum += w[i];
    }
    // Without this, all-zero weights would divide by zero below.
    if (sum <= 0) {
        std::fill(w.begin(), w.end(), Wide(1));
        sum = Wide(n);
    }

    std::vector<Wide> share(n);
    std::vector<Wide> remainder(n);
    Wide left = spare;
    for (std::size_t i = 0; i < n; ++i) {
        const Wide scaled = spare * w[i];
        share[i] = scaled / sum; // truncates toward zero
        // Remainders are kept as integers over the common divisor `sum`, so comparing them is
        // exact, with no floating-point ties.
        remainder[i] = scaled - share[i] * sum;
        left -= share[i];
    }

    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indexes, not shares, so the result stays in part order. Stability is what gives equal
    // remainders to the lower index first.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
    // One pass is enough: each truncation drops less than one point, so fewer than n points are
    // left.
    for (std::size_t i : order) {
        if (left <= 0) break;
        share[i] += 1;
        left -= 1;
    }

    std::vector<qint64> result(n);
    for (std::size_t i = 0; i < n; ++i) result[i] = narrowed(Wide(minimum) + share[i]);
    return result;
}

std::vector<qint64> even(qint64 count)
{
    if (count <= 0) return {};
    return rescale(std::vector<qint64>(std::size_t(count), 1), 100, 1);
}

std::vector<qint64> addPart(const std::vector<qint64>& percents)
{
    // Example: {50, 50} gives the new part round(33.3) = 33, the others share 67 as {34, 33}, and
    // the result is {34, 33, 33}. An empty list becomes {100}.
    const qint64 added = wholeOf(std::round(100.0 / double(percents.size() + 1)));
    std::vector<qint64> result = rescale(percents, 100 - added, 1);
    result.push_back(added);
    return result;
}

std::vector<qint64> setPercent(const std::vector<qint64>& percents, std::size_t index, qint64 value)
{
    if (index >= percents.size()) return percents;
    const qint64 n = qint64(percents.size());
    value = std::max<qint64>(value, 1);
    // The upper limit leaves 1 for each other part: with three parts the value is at most 98.
    value = std::min<qint64>(value, 101 - n);
    // Example: {50, 30, 20} with part 0 set to 60 spreads 40 over weights 30 and 20, giving {60,
    // 24, 16}.
    std::vector<qint64> result = rescale(without(percents, index), 100 - value, 1);
    result.insert(result.begin() + qsizetype(index), value);
    return result;
}

std::vector<qint64> removePart(const std::vector<qint64>& percents, std::size_t index)
{
    if (index >= percents.size()) return percents;
    // Example: {50, 30, 20} without part 0 becomes {60, 40}. A last part of weight 0 still gets
    // 100, because rescale then counts it as 1.
    const std::vector<qint64> rest = without(percents, index);
    return rescale(rest, 100, rest.size() >= 2 ? 1 : 0);
}

std::vector<qint64> moveBoundary(const std::vector<qint64>& percents, std::size_t index, qint64 step,
                                 double position)
{
    if (index + 1 >= percents.size() || step < 1 || std::isnan(position)) return percents;
    const qint64 before = std::accumulate(percents.begin(), percents.begin() + qsizetype(index), qint64{0});
    const qint64 pair = percents[index] + percents[index + 1];
    // Example: {50, 30, 20}, index 1, step 5, position 67 snaps to 65, and the result is {50, 15,
    // 35}.
    const double snapped = std::round(position / double(step)) * double(step);
    // Clamping comes after snapping, so at the ends the boundary may be off the step: position 98
    // in that example snaps to 100 and ends at 99. The inner max keeps the upper limit from
    // falling below the lower one, which std::clamp requires.
    const qint64 boundary = std::clamp(wholeOf(snapped), before + 1, std::max(before + pair - 1, before + 1));

    std::vector<qint64> result = percents;
    result[index] = boundary - before;
    // Taking the rest of the pair keeps the total unchanged.
    result[index + 1] = pair - (boundary - before);
    return result;
}

qint64 percent(qint64 part, qint64 whole)
{
    if (whole <= 0) return 0;
    // Not capped: 3 of 2 gives 150.
    return wholeOf(std::round(double(part) / double(whole) * 100.0));
}

bool describesParts(const std::vector<SplitPart>& parts)
{
    return parts.size() >= 2
        && std::any_of(parts.begin(), parts.end(), [](const SplitPart& p) { return p.description.has_value(); });
}

QString joinDescriptions(const std::vector<SplitPart>& parts)
{
    QStringList described;
    for (const SplitPart& part : parts) {
        if (!part.description) continue;
        const QString text = trimmingWhitespaceAndNewlines(*part.description);
        if (!text.isEmpty()) described.push_back(text);
    }
    return described.join(QStringLiteral("; "));
}

std::vector<SplitPart> describeLargest(const std::vector<SplitPart>& parts, const QString& description)
{
    if (parts.empty()) return {};
    // max_element keeps the first of equals.
    const auto largest = std::size_t(std::max_element(parts.begin(), parts.end(),
                                                      [](const SplitPart& a, const SplitPart& b) {
                                                          return a.percent < b.percent;
                                                      })
                                     - parts.begin());
    std::vector<SplitPart> result = parts;
    // The other parts get a present, empty text rather than none, so describesParts is true for a
    // result of two parts or more.
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i].description = i == largest ? trimmingWhitespaceAndNewlines(description) : QString();
    return result;
}

LiftedDescriptions liftDescriptions(const std::vector<SplitPart>& parts)
{
    // The descriptions are joined before the copies lose theirs.
    LiftedDescriptions lifted{.parts = parts, .description = joinDescriptions(parts)};
    for (SplitPart& part : lifted.parts) part.description.reset();
    return lifted;
}

} // namespace QuorvelKit::SplitMath
