#include "Calendar/ActivityLane/ActivityBars.h"

#include "AgentLogs/AgentLogFormat.h"
#include "Kit/ClockText.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"

#include <QStringList>

#include <algorithm>

namespace Quorvel {

namespace FocusBar {

Segments segments(const QuorvelKit::FocusBlock& block, double height)
{
    Segments result;
    const auto n = double(block.shares.size());
    result.gap = n * 4 < height ? 1.0 : 0.0;
    const double available = block.shares.empty() ? height : height - (n - 1) * result.gap;
    const double blockDuration = block.range.duration();
    for (const QuorvelKit::FocusShare& share : block.shares) {
        const double part = blockDuration < 1 ? available * share.duration : available * share.duration / blockDuration;
        result.heights.push_back(std::max(1.0, part));
    }
    return result;
}

QString accessibilityLabel(const QuorvelKit::FocusBlock& block, const QuorvelKit::UserTime& time)
{
    QStringList shares;
    for (const QuorvelKit::FocusShare& share : block.shares)
        shares.append(share.repository.name + QLatin1Char(' ') + QuorvelKit::Durations::short_(share.duration));
    return QStringLiteral("Focus, ") + clockText(block.range.start, time) + QStringLiteral(" to ")
        + clockText(block.range.end, time) + QStringLiteral(", ") + shares.join(QStringLiteral(", "));
}

} // namespace FocusBar

namespace RunBar {

QString accessibilityLabel(const QuorvelKit::AgentRun& run, const QuorvelKit::UserTime& time)
{
    return QuorvelKit::AgentSources::label(run.source) + QStringLiteral(", ") + run.repository.name
        + QStringLiteral(", ") + clockText(run.range.start, time) + QStringLiteral(" to ")
        + clockText(run.range.end, time) + QStringLiteral(", ") + QuorvelKit::Durations::short_(run.range.duration());
}

QuorvelKit::FocusShare share(const QuorvelKit::AgentRun& run)
{
    return QuorvelKit::FocusShare{run.repository, run.range.duration(), QuorvelKit::TextSet{run.sessionID}};
}

} // namespace RunBar

} // namespace Quorvel
