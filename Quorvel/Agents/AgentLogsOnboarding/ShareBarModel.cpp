/*
 * Turns the stored figures into bar widths and a caption, worked out afresh on each read, so one
 * signal for any changed figure is enough to refresh them.
 */
#include "Agents/AgentLogsOnboarding/ShareBarModel.h"

#include "Time/Durations.h"

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

// A ratio not below 1 (NaN included) counts as 1; below 0 as 0.
double share(double part, double whole)
{
    const double r = part / whole;
    // Negated because a comparison with NaN is false: 0 / 0 leaves here as 1, where `r >= 1.0`
    // would let NaN through.
    if (!(r < 1.0)) return 1.0;
    return std::max(r, 0.0);
}

} // namespace

ShareBarModel::Widths ShareBarModel::widths(double width, double tracked, double elsewhere, double unlinked)
{
    const double w = std::max(width, 0.0);
    const double solid = w * share(elsewhere, tracked);
    // The solid part has priority: with width 120, tracked 100, elsewhere 75 and unlinked 50,
    // solid takes 90 and hatched gets 30 instead of 60.
    const double hatched = std::min(w * share(unlinked, tracked), w - solid);
    return {solid, std::max(hatched, 0.0)};
}

QString ShareBarModel::caption(double otherProjects, double unlinked, double tracked)
{
    const double percent = std::round(otherProjects / tracked * 100.0); // halves away from zero
    // Converting an infinite or NaN value to an integer is undefined, so those become 0.
    const qint64 whole = std::isfinite(percent) ? qint64(percent) : 0;
    QString text = QString::number(whole) + QStringLiteral("% of ") + QuorvelKit::Durations::short_(tracked)
        + QStringLiteral(" tracked");
    if (unlinked > 0) text += QStringLiteral(" \u00B7 hatched: repositories without a project");
    return text;
}

void ShareBarModel::set(double& field, double value)
{
    if (field == value) return;
    field = value;
    emit changed();
}

void ShareBarModel::setBarWidth(double width) { set(m_width, width); }
void ShareBarModel::setTracked(double tracked) { set(m_tracked, tracked); }
void ShareBarModel::setElsewhere(double elsewhere) { set(m_elsewhere, elsewhere); }
void ShareBarModel::setUnlinked(double unlinked) { set(m_unlinked, unlinked); }

} // namespace Quorvel

#include "moc_ShareBarModel.cpp"
