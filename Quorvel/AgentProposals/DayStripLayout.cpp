/*
 * Works out where a day's tracked entries, proposed spans and hour marks sit on a horizontal
 * strip, and scales them to the strip's width. The static layout step asks ReviewStrip for a time
 * window and stores positions as fractions of it, so one result serves whatever width the strip
 * gets. The object keeps one such layout and one width; a change to either emits framesChanged,
 * and the getters rebuild their lists from the two on each call.
 */
#include "AgentProposals/DayStripLayout.h"

#include "AgentProposals/ProposalRowModel.h"
#include "Review/ReviewStrip.h"
#include "Time/UserTime.h"

#include <QVariantMap>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::Instant;

namespace {

Instant plus(Instant instant, qint64 seconds) { return Instant::fromMicros(instant.micros + seconds * 1'000'000); }

} // namespace

DayStripLayout::Layout DayStripLayout::layout(Instant dayStart, const std::vector<EntrySpan>& entries,
                                              const std::vector<ProposalSpan>& proposals,
                                              const QuorvelKit::UserTime& time)
{
    std::vector<QuorvelKit::DateInterval> spans;
    // A span whose end lies before its start counts as an empty one at its start, so it cannot
    // hand the window a reversed interval.
    for (const EntrySpan& e : entries) spans.push_back({e.start, std::max(e.start, e.end)});
    for (const ProposalSpan& p : proposals) spans.push_back({p.start, std::max(p.start, p.end)});
    const ReviewStrip::Window window = ReviewStrip::window(spans, dayStart, plus(dayStart, maxReach));

    Layout layout;
    layout.start = window.start;
    layout.end = window.end;
    layout.hours = window.hours;
    layout.step = window.step;

    // Width 1 makes x come out as a fraction, which the getters later multiply by the real width:
    // 0.25 becomes 200 at a width of 800.
    auto position = [&](Instant t) { return ReviewStrip::x(t, window, 1); };
    for (const Instant at : ReviewStrip::marks(window))
        layout.marks.push_back({position(at), ProposalRowModel::clock(at, time)});
    for (const EntrySpan& e : entries) {
        const QuorvelKit::DateInterval fitted = ReviewStrip::fit({e.start, e.end}, window);
        layout.entries.push_back({position(fitted.start), position(fitted.end), e.color, e.help});
    }
    for (const ProposalSpan& p : proposals) {
        const QuorvelKit::DateInterval fitted = ReviewStrip::fit({p.start, p.end}, window);
        layout.proposals.push_back({position(fitted.start), position(fitted.end), p.color, QString()});
    }
    return layout;
}

DayStripLayout::DayStripLayout(QObject* parent)
    : QObject(parent)
{
}

QVariant DayStripLayout::layoutValue() const { return QVariant::fromValue(m_layout); }

void DayStripLayout::setLayoutValue(const QVariant& layout)
{
    // A variant that neither holds a Layout nor converts to one yields a default Layout, which has
    // no marks or blocks.
    Layout next = layout.value<Layout>();
    if (next == m_layout) return;
    m_layout = std::move(next);
    emit framesChanged();
}

void DayStripLayout::setWidth(double width)
{
    if (width == m_width) return;
    m_width = width;
    emit framesChanged();
}

QVariantList DayStripLayout::marks() const
{
    QVariantList list;
    for (const Mark& m : m_layout.marks) {
        const double x = m.position * m_width;
        list.append(QVariantMap{{QStringLiteral("x"), x},
                                {QStringLiteral("labelX"), ReviewStrip::labelX(x, m_width)},
                                {QStringLiteral("label"), m.label}});
    }
    return list;
}

namespace {

QVariantList blocks(const std::vector<DayStripLayout::Block>& blocks, double width, double minWidth)
{
    QVariantList list;
    for (const DayStripLayout::Block& b : blocks)
        list.append(QVariantMap{{QStringLiteral("x"), b.start * width},
                                {QStringLiteral("width"), std::max((b.end - b.start) * width, minWidth)},
                                {QStringLiteral("color"), b.color},
                                {QStringLiteral("help"), b.help}});
    return list;
}

} // namespace

QVariantList DayStripLayout::entryBlocks() const { return blocks(m_layout.entries, m_width, entryMinWidth); }

QVariantList DayStripLayout::proposalBlocks() const { return blocks(m_layout.proposals, m_width, proposalMinWidth); }

} // namespace Quorvel

#include "moc_DayStripLayout.cpp"
