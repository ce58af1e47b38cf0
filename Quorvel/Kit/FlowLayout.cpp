#include "Kit/FlowLayout.h"

#include <algorithm>
#include <limits>

namespace Quorvel {

std::vector<FlowLayout::Line> FlowLayout::lines(const std::vector<QSizeF>& sizes, double width, double spacing)
{
    std::vector<Line> result;
    Line current;
    for (int i = 0; i < int(sizes.size()); ++i) {
        const QSizeF size = sizes[i];
        double gap = 0;
        if (!current.indices.empty()) {
            if (spacing + current.width + size.width() > width) {
                result.push_back(std::move(current));
                current = Line();
            } else {
                gap = spacing;
            }
        }
        current.indices.push_back(i);
        current.height = std::max(current.height, size.height());
        current.width += size.width() + gap;
    }
    if (!current.indices.empty()) result.push_back(std::move(current));
    return result;
}

FlowLayout::Arrangement FlowLayout::arrange(const std::vector<QSizeF>& sizes, double width, double spacing,
                                            double lineSpacing)
{
    Arrangement arrangement;
    arrangement.positions.resize(sizes.size());
    const std::vector<Line> all = lines(sizes, width, spacing);
    double y = 0;
    double widest = 0;
    for (const Line& line : all) {
        double x = 0;
        for (const int i : line.indices) {
            arrangement.positions[i] = QPointF(x, y + (line.height - sizes[i].height()) * 0.5);
            x += sizes[i].width() + spacing;
        }
        widest = std::max(widest, line.width);
        y += line.height + lineSpacing;
    }
    const double height = all.empty() ? 0 : y - lineSpacing;
    arrangement.size = QSizeF(widest, height);
    if (!all.empty()) arrangement.firstLineCenter = all.front().height * 0.5;
    return arrangement;
}

FlowLayout::FlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

void FlowLayout::setSpacing(qreal spacing)
{
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void FlowLayout::setLineSpacing(qreal lineSpacing)
{
    if (lineSpacing == m_lineSpacing) return;
    m_lineSpacing = lineSpacing;
    emit lineSpacingChanged();
    polish();
}

QVariant FlowLayout::firstLineCenter() const
{
    return m_firstLineCenter ? QVariant(*m_firstLineCenter) : QVariant();
}

std::vector<QQuickItem*> FlowLayout::placedItems() const
{
    std::vector<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        // A Repeater is a child item that only makes its delegates; it takes no place.
        if (!child->isVisible() || child->inherits("QQuickRepeater")) continue;
        items.push_back(child);
    }
    return items;
}

void FlowLayout::watch(QQuickItem* item)
{
    connect(item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(item, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void FlowLayout::componentComplete()
{
    QQuickItem::componentComplete();
    for (QQuickItem* child : childItems()) watch(child);
    polish();
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) polish();
}

void FlowLayout::updatePolish()
{
    const std::vector<QQuickItem*> items = placedItems();
    std::vector<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QQuickItem* item : items) sizes.emplace_back(item->implicitWidth(), item->implicitHeight());
    const double available = widthValid() ? width() : std::numeric_limits<double>::infinity();
    const Arrangement arrangement = arrange(sizes, available, m_spacing, m_lineSpacing);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->setPosition(arrangement.positions[i]);
        items[i]->setSize(sizes[i]);
    }
    setImplicitSize(arrangement.size.width(), arrangement.size.height());
    if (arrangement.firstLineCenter != m_firstLineCenter) {
        m_firstLineCenter = arrangement.firstLineCenter;
        emit firstLineCenterChanged();
    }
}

} // namespace Quorvel

#include "moc_FlowLayout.cpp"
