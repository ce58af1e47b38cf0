/*
 * Adapts the evidence strip's functions to QML by unpacking the variants it is given and returning
 * texts, lists and maps. The suggestion, the time, the tracker's catalog and the secondary colour
 * are its inputs, and one signal, inputsChanged, reports a change to any of them. Results are
 * computed on each call and not cached, so a reader has to ask again after that signal. A missing
 * input gives an empty result, or a geometry that says it is not drawn.
 */
#include "Splits/SplitSuggestionView/EvidenceStripModel.h"

#include "Kit/ClockText.h"
#include "Kit/VariantValue.h"
#include "Splits/SplitSuggestionView/EvidenceStrip.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

namespace {

QVariantMap rectMap(const QRectF& r)
{
    return {{QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()}, {QStringLiteral("w"), r.width()},
            {QStringLiteral("h"), r.height()}};
}

QVariantList marks(const std::vector<EvidenceStrip::Mark>& marks)
{
    QVariantList list;
    for (const EvidenceStrip::Mark& mark : marks) {
        // Extends the rectangle's own map, so a mark has x, y, w, h and color side by side on one
        // level.
        QVariantMap map = rectMap(mark.rect);
        map[QStringLiteral("color")] = mark.color;
        list.append(map);
    }
    return list;
}

} // namespace

EvidenceStripModel::EvidenceStripModel(QObject* parent)
    : QObject(parent)
{
}

void EvidenceStripModel::setSuggestion(const QVariant& suggestion)
{
    // Stored and announced without a comparison, unlike the tracker and the secondary colour, so
    // setting an equal value still makes readers refresh.
    m_suggestion = suggestion;
    emit inputsChanged();
}

QuorvelKit::Tracker* EvidenceStripModel::tracker() const { return m_tracker.data(); }

// Points into the tracker and is null without one. Callers test it and use it within the same
// call; it must not be kept, since the tracker may be destroyed.
const QuorvelKit::Catalog* EvidenceStripModel::catalog() const { return m_tracker ? &m_tracker->catalog() : nullptr; }

void EvidenceStripModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    // Drops the old catalog's connections before making new ones; otherwise changes in a former
    // tracker's projects would still refresh this strip.
    m_trackerConnections.reset();
    if (tracker)
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, &EvidenceStripModel::inputsChanged);
    emit inputsChanged();
}

void EvidenceStripModel::setTime(const QVariant& time)
{
    m_time = time;
    emit inputsChanged();
}

void EvidenceStripModel::setSecondary(const QColor& secondary)
{
    if (secondary == m_secondary) return;
    m_secondary = secondary;
    emit inputsChanged();
}

QString EvidenceStripModel::summary() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    const auto* t = variantValue<QuorvelKit::UserTime>(m_time);
    return s && t && catalog() ? EvidenceStrip::summary(*s, *catalog(), *t) : QString();
}

QString EvidenceStripModel::startText() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    const auto* t = variantValue<QuorvelKit::UserTime>(m_time);
    // Needs no catalog, so the start and end times can show before a tracker is set, while the
    // summary stays empty.
    return s && t ? clockText(s->range.start, *t) : QString();
}

QString EvidenceStripModel::endText() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    const auto* t = variantValue<QuorvelKit::UserTime>(m_time);
    return s && t ? clockText(s->range.end, *t) : QString();
}

QVariantList EvidenceStripModel::rows() const
{
    QVariantList rows;
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    if (!s || !catalog()) return rows;
    // The secondary colour is passed along for targets whose project the catalog does not hold.
    for (const EvidenceStrip::PopoverRow& row : EvidenceStrip::popoverRows(*s, *catalog(), m_secondary))
        rows.append(QVariantMap{{QStringLiteral("color"), row.color},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("detail"), row.detail}});
    return rows;
}

QString EvidenceStripModel::note() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    return s && catalog() ? EvidenceStrip::popoverNote(*s, *catalog()) : QString();
}

QVariantMap EvidenceStripModel::geometry(double width) const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    // Without a suggestion or catalog the map holds just "drawn", so readers must test that key
    // before using the others.
    if (!s || !catalog()) return {{QStringLiteral("drawn"), false}};
    // A width or range of zero also comes back with "drawn" false, but then the other keys are
    // present, with empty lists and a zero-sized base line.
    const EvidenceStrip::Geometry g = EvidenceStrip::layout(*s, width, *catalog(), m_secondary);
    QVariantList open;
    for (const EvidenceStrip::Hatched& hatched : g.open) {
        QVariantMap map = rectMap(hatched.rect);
        QVariantList lines;
        // Flattens each hatch line to four numbers in a row, x1, y1, x2, y2, so a reader steps
        // through the list by four: 3 lines make 12 entries.
        for (const QLineF& line : hatched.lines) lines << line.x1() << line.y1() << line.x2() << line.y2();
        map[QStringLiteral("lines")] = lines;
        open.append(map);
    }
    return {{QStringLiteral("drawn"), g.drawn},
            {QStringLiteral("baseLine"), rectMap(g.baseLine)},
            {QStringLiteral("openColor"), g.openColor},
            {QStringLiteral("open"), open},
            {QStringLiteral("pieces"), marks(g.pieces)},
            {QStringLiteral("prompts"), marks(g.prompts)}};
}

} // namespace Quorvel

#include "moc_EvidenceStripModel.cpp"
