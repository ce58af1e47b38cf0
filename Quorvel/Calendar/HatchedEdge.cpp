/*
 * Paints diagonal hatching clipped to a rounded band along the item's edge, taking the lines from
 * Hatching::draw and the band from rimPath.
 */
#include "Calendar/HatchedEdge.h"

#include "Calendar/Hatching.h"

#include <QPainter>

#include <algorithm>

namespace Quorvel {

HatchedEdge::HatchedEdge(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void HatchedEdge::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

QPainterPath HatchedEdge::rimPath(double width, double height)
{
    QPainterPath outer;
    outer.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
    // Clamped at 0 so a small frame cannot give a negative size: at 8 points or less in either
    // direction the hole is empty and the whole shape is hatched.
    const QRectF inner(rim, rim, std::max(0.0, width - 2 * rim), std::max(0.0, height - 2 * rim));
    if (inner.isEmpty()) return outer;
    QPainterPath hole;
    // 5 − 4 = 1 keeps the outer corner's centre, so the band stays 4 wide round the corners.
    const double innerRadius = std::max(0.0, radius - rim);
    hole.addRoundedRect(inner, innerRadius, innerRadius);
    return outer.subtracted(hole);
}

void HatchedEdge::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(rimPath(width(), height()));
    Hatching::draw(painter, width(), height(), spacing, m_color);
}

} // namespace Quorvel

#include "moc_HatchedEdge.cpp"
