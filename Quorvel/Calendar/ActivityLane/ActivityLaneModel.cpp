#include "Calendar/ActivityLane/ActivityLaneModel.h"

#include "AgentLogs/AgentLogFormat.h"
#include "Calendar/ActivityLane/ActivityBars.h"
#include "Calendar/ActivityLane/ActivityDetails.h"
#include "Calendar/ActivityLane/ActivityLane.h"
#include "Kit/ActivityPalette.h"
#include "Kit/VariantValue.h"
#include "Time/UserTime.h"

namespace Quorvel {

using QuorvelKit::ActivityDay;
using QuorvelKit::UserTime;

ActivityLaneModel::ActivityLaneModel(QObject* parent)
    : IdListModel({role<&ActivityBarRow::id>("barId"),
                   role("barX", [](const ActivityBarRow& r) { return r.frame.x(); }),
                   role("barY", [](const ActivityBarRow& r) { return r.frame.y(); }),
                   role("barWidth", [](const ActivityBarRow& r) { return r.frame.width(); }),
                   role("barHeight", [](const ActivityBarRow& r) { return r.frame.height(); }),
                   role<&ActivityBarRow::label>("label"), role<&ActivityBarRow::color>("color"),
                   role<&ActivityBarRow::segments>("segments"), role<&ActivityBarRow::gap>("gap")},
                  parent)
{
}

void ActivityLaneModel::setDay(const QVariant& day)
{
    m_day = day;
    emit inputsChanged();
    rebuild();
}

void ActivityLaneModel::setSource(const QString& source)
{
    if (source == m_source) return;
    m_source = source;
    emit inputsChanged();
    rebuild();
}

void ActivityLaneModel::setTime(const QVariant& time)
{
    m_time = time;
    emit inputsChanged();
    rebuild();
}

void ActivityLaneModel::setHourHeight(double height)
{
    if (height == m_hourHeight) return;
    m_hourHeight = height;
    emit inputsChanged();
    rebuild();
}

void ActivityLaneModel::setInteractive(bool interactive)
{
    if (interactive == m_interactive) return;
    m_interactive = interactive;
    emit inputsChanged();
    rebuild();
}

double ActivityLaneModel::laneWidth() const { return ActivityLane::laneWidth(focusLane(), m_interactive); }

double ActivityLaneModel::radius() const
{
    return focusLane() ? FocusBar::radius(m_interactive) : RunBar::radius;
}

double ActivityLaneModel::opacity(bool hovering) const
{
    return focusLane() ? FocusBar::segmentOpacity(hovering) : RunBar::opacity(hovering);
}

void ActivityLaneModel::rebuild()
{
    std::vector<ActivityBarRow> rows;
    const auto* day = variantValue<ActivityDay>(m_day);
    const auto* time = variantValue<UserTime>(m_time);
    if (!day || !time) {
        setRows({});
        return;
    }
    const std::optional<QuorvelKit::AgentSource> source =
        focusLane() ? std::nullopt : QuorvelKit::AgentSources::fromName(m_source);
    if (!focusLane() && !source) {
        setRows({});
        return;
    }
    const ActivityLane::Lane lane{day->day, source, *time, m_hourHeight, m_interactive};
    if (focusLane()) {
        for (const QuorvelKit::FocusBlock& block : day->focusBlocks()) {
            ActivityBarRow row;
            row.id = block.id();
            row.frame = ActivityLane::barFrame(lane, block.range, 0, 1);
            row.label = FocusBar::accessibilityLabel(block, *time);
            const FocusBar::Segments segments = FocusBar::segments(block, row.frame.height());
            row.gap = segments.gap;
            for (std::size_t i = 0; i < block.shares.size(); ++i)
                row.segments.append(QVariantMap{{QStringLiteral("height"), segments.heights[i]},
                                                {QStringLiteral("color"), repositoryColor(block.shares[i].repository)}});
            rows.push_back(std::move(row));
        }
    } else {
        std::vector<QuorvelKit::AgentRun> runs;
        for (const QuorvelKit::AgentRun& run : day->runs)
            if (run.source == *source) runs.push_back(run);
        for (const ActivityLane::Placed& placed : ActivityLane::place(std::move(runs))) {
            ActivityBarRow row;
            row.id = placed.id();
            row.frame = ActivityLane::barFrame(lane, placed.run.range, placed.lane, placed.lanes);
            row.label = RunBar::accessibilityLabel(placed.run, *time);
            row.color = repositoryColor(placed.run.repository);
            rows.push_back(std::move(row));
        }
    }
    setRows(std::move(rows));
}

QVariant ActivityLaneModel::detailsFor(const QString& id) const
{
    const auto* day = variantValue<ActivityDay>(m_day);
    const auto* time = variantValue<UserTime>(m_time);
    if (!day || !time) return {};
    if (focusLane()) {
        for (const QuorvelKit::FocusBlock& block : day->focusBlocks())
            if (block.id() == id)
                return QVariant::fromValue(
                    ActivityDetails::Input{QStringLiteral("Focus"), block.range, block.shares, block.switches, *day, *time});
        return {};
    }
    for (const QuorvelKit::AgentRun& run : day->runs)
        if (run.id() == id)
            return QVariant::fromValue(ActivityDetails::Input{QuorvelKit::AgentSources::label(run.source), run.range,
                                                              {RunBar::share(run)}, std::nullopt, *day, *time});
    return {};
}

} // namespace Quorvel

#include "moc_ActivityLaneModel.cpp"
