/*
 * Computes the geometry and texts of the split bar from the parts, the width and the tracker's
 * catalog, and turns pointer and step input into new lists of percents. Input positions are
 * converted from pixels to percent, matched to a boundary and handed to SplitMath::moveBoundary,
 * whose result leaves through `percentsChosen`. The parts held here stay as they are until the
 * owner sets them again, so each further change of a drag starts from what the owner last set. A
 * drag keeps its divider from the first dragChanged until dragEnded.
 */
#include "Timer/SplitEditor/SplitBarModel.h"

#include "Entries/SplitMath.h"
#include "Kit/Brand.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Splits/SplitSuggestionView/EvidenceStripModel.h"
#include "Timer/SplitEditor/SplitEditing.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <cmath>

namespace Quorvel {

SplitBarModel::SplitBarModel(QObject* parent)
    : QObject(parent)
{
}

QuorvelKit::Tracker* SplitBarModel::tracker() const { return m_tracker.data(); }

const QuorvelKit::Catalog* SplitBarModel::catalog() const { return m_tracker ? &m_tracker->catalog() : nullptr; }

void SplitBarModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    // Drops the old catalog's connection first, so that only the present tracker's projects
    // trigger `inputsChanged`.
    m_trackerConnections.reset();
    if (tracker)
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, &SplitBarModel::inputsChanged);
    emit inputsChanged();
}

void SplitBarModel::setPartsValue(const QVariant& parts)
{
    // A variant that does not hold a list of parts leaves the bar with none.
    const auto* list = variantValue<std::vector<QuorvelKit::SplitPart>>(parts);
    setParts(list ? *list : std::vector<QuorvelKit::SplitPart>());
}

void SplitBarModel::setParts(std::vector<QuorvelKit::SplitPart> parts)
{
    if (parts == m_parts) return;
    m_parts = std::move(parts);
    emit inputsChanged();
}

void SplitBarModel::setWidth(double width)
{
    if (width == m_width) return;
    m_width = width;
    emit inputsChanged();
}

std::vector<qint64> SplitBarModel::boundaries() const
{
    std::vector<qint64> list;
    qint64 sum = 0;
    // Percents 40, 35, 25 give 40 and 75. The test is written as i + 1 < size because size() - 1
    // would wrap around on an empty list.
    for (std::size_t i = 0; i + 1 < m_parts.size(); ++i) list.push_back(sum += m_parts[i].percent);
    return list;
}

std::size_t SplitBarModel::nearestBoundary(const std::vector<qint64>& boundaries, double position)
{
    if (boundaries.size() < 2) return 0;
    std::size_t best = 0;
    // The strict comparison keeps the earlier boundary on a tie: with 40 and 75, position 57.5 is
    // 17.5 from both and gives index 0.
    for (std::size_t i = 1; i < boundaries.size(); ++i)
        if (std::abs(double(boundaries[i]) - position) < std::abs(double(boundaries[best]) - position)) best = i;
    return best;
}

// Each segment starts where the one before ends: at width 200, percents 40 and 60 give x 0 with
// width 80, then x 80 with width 120. Without a tracker, or with a project the catalog lacks, a
// segment has an empty colour and the name "No project".
QVariantList SplitBarModel::segments() const
{
    QVariantList list;
    double x = 0;
    for (const QuorvelKit::SplitPart& part : m_parts) {
        const double width = m_width * double(part.percent) / 100;
        const QuorvelAPI::ProjectResponse* project = catalog() ? catalog()->project(part.projectId) : nullptr;
        list.append(QVariantMap{{QStringLiteral("x"), x},
                                {QStringLiteral("width"), width},
                                {QStringLiteral("colorText"), project ? project->color : QString()},
                                {QStringLiteral("hasProject"), project != nullptr},
                                {QStringLiteral("name"), project ? project->name : QStringLiteral("No project")},
                                {QStringLiteral("percentText"), QString::number(part.percent) + u'%'},
                                {QStringLiteral("showsName"), part.percent >= 18},
                                {QStringLiteral("showsPercent"), part.percent >= 8}});
        x += width;
    }
    return list;
}

QVariantList SplitBarModel::dividers() const
{
    QVariantList list;
    const std::vector<qint64> bounds = boundaries();
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        // There is one boundary fewer than parts, so i + 1 is a valid index here.
        const QuorvelKit::SplitPart& left = m_parts[i];
        const QuorvelKit::SplitPart& right = m_parts[i + 1];
        const QString leftTitle = catalog() ? SplitLabel::partTitle(left, *catalog()) : QStringLiteral("No project");
        const QString rightTitle = catalog() ? SplitLabel::partTitle(right, *catalog()) : QStringLiteral("No project");
        list.append(QVariantMap{
            {QStringLiteral("x"), m_width * double(bounds[i]) / 100},
            {QStringLiteral("boundary"), bounds[i]},
            {QStringLiteral("label"), QStringLiteral("Divider between ") + leftTitle + QStringLiteral(" and ") + rightTitle},
            {QStringLiteral("value"), leftTitle + u' ' + QString::number(left.percent) + QStringLiteral("%, ") + rightTitle
                                          + u' ' + QString::number(right.percent) + u'%'},
            {QStringLiteral("badge"), QString::number(left.percent) + QStringLiteral(" · ") + QString::number(right.percent)}});
    }
    return list;
}

void SplitBarModel::choose(const std::vector<qint64>& percents)
{
    QVariantList list;
    for (qint64 p : percents) list.append(p);
    emit percentsChosen(list);
}

void SplitBarModel::dragChanged(double startX, double x, bool fine)
{
    const std::vector<qint64> bounds = boundaries();
    // Written as a negation so that a NaN width is turned away too, before it is used as a
    // divisor.
    if (bounds.empty() || !(m_width > 0)) return;
    // The divider is picked once, from where the drag started. Picking it again from `x` would let
    // the drag jump to another divider on coming close to it.
    if (!m_dragging) {
        m_dragging = nearestBoundary(bounds, startX / m_width * 100);
        emit draggingChanged();
    }
    // At width 200 an `x` of 90 asks for position 45. The step handed over is 1 with `fine`,
    // otherwise 5.
    choose(QuorvelKit::SplitMath::moveBoundary(SplitEditing::percents(m_parts), *m_dragging, fine ? 1 : 5,
                                               x / m_width * 100));
}

void SplitBarModel::dragEnded()
{
    // Without this reset the next drag would go on moving the old divider, as dragChanged picks
    // one only when none is held.
    if (!m_dragging) return;
    m_dragging.reset();
    emit draggingChanged();
}

// Evens out the two parts beside the nearest divider. With 25, 30, 45 and the second divider,
// `start` is 55 - 30 = 25 and `sum` is 75, so the target is 25 + 38 = 63: the left part gets 38,
// the right 37. An odd sum favours the left part.
void SplitBarModel::doubleClicked(double x)
{
    const std::vector<qint64> bounds = boundaries();
    if (bounds.empty() || !(m_width > 0)) return;
    const std::size_t i = nearestBoundary(bounds, x / m_width * 100);
    const qint64 start = bounds[i] - m_parts[i].percent;
    const qint64 sum = m_parts[i].percent + m_parts[i + 1].percent;
    choose(QuorvelKit::SplitMath::moveBoundary(SplitEditing::percents(m_parts), i, 1, double(start + (sum + 1) / 2)));
}

// Moves from the boundary's exact place with a step of 1, so a boundary at 42 with delta 5 asks
// for 47, not for a multiple of 5. The sign is tested before the cast, which would turn -1 into a
// huge index.
void SplitBarModel::step(int divider, qint64 delta)
{
    const std::vector<qint64> bounds = boundaries();
    if (divider < 0 || std::size_t(divider) >= bounds.size()) return;
    choose(QuorvelKit::SplitMath::moveBoundary(SplitEditing::percents(m_parts), std::size_t(divider), 1,
                                               double(bounds[std::size_t(divider)] + delta)));
}

void SplitBarModel::increment(int divider) { step(divider, 5); }

void SplitBarModel::decrement(int divider) { step(divider, -5); }

} // namespace Quorvel

#include "moc_SplitBarModel.cpp"
