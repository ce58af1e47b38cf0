/*
 * Works out how far tracked seconds have used up an estimate. Both setters lead to reread(), which
 * turns the loosely typed estimate into an optional number and has read() compute the text, bar
 * and flag together.
 */
#include "Kit/EstimateProgressModel.h"

#include "Support/Assign.h"
#include "Time/Durations.h"

#include <algorithm>

namespace Quorvel {

EstimateProgressModel::Reading EstimateProgressModel::read(qint64 tracked, std::optional<qint64> estimate)
{
    // An estimate below 1 counts as none, which also keeps zero out of the division.
    if (!estimate || *estimate < 1) return {.text = QStringLiteral("—")};
    const double ratio = double(tracked) / double(*estimate);
    namespace Durations = QuorvelKit::Durations;
    // The flag uses the unclamped ratio: 5400 of 3600 gives 1.5, a full bar and exceeded; 3600 of
    // 3600 gives a full bar that is not exceeded.
    return {.hasEstimate = true,
            .text = Durations::short_(double(tracked)) + QStringLiteral(" of ") + Durations::short_(double(*estimate)),
            .value = std::clamp(ratio, 0.0, 1.0),
            .exceeded = ratio > 1};
}

void EstimateProgressModel::setTracked(qint64 tracked)
{
    if (QuorvelKit::assign(this, m_tracked, tracked, &EstimateProgressModel::trackedChanged)) reread();
}

void EstimateProgressModel::setEstimate(const QVariant& estimate)
{
    if (QuorvelKit::assign(this, m_estimate, estimate, &EstimateProgressModel::estimateChanged)) reread();
}

void EstimateProgressModel::reread()
{
    bool isNumber = false;
    const qint64 seconds = m_estimate.toLongLong(&isNumber);
    // A null variant or one that does not convert to a number means no estimate.
    const std::optional<qint64> estimate = m_estimate.isNull() || !isNumber ? std::nullopt : std::optional(seconds);
    QuorvelKit::assign(this, m_reading, read(m_tracked, estimate), &EstimateProgressModel::readingChanged);
}

} // namespace Quorvel

#include "moc_EstimateProgressModel.cpp"
