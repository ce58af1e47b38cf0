#include "Calendar/ActivityLane/ActivityBarCanvas.h"

#include <QPainter>
#include <QPainterPath>

namespace Quorvel {

ActivityBarCanvas::ActivityBarCanvas(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void ActivityBarCanvas::changedNow()
{
    emit changed();
    update();
}

void ActivityBarCanvas::setSegments(const QVariantList& segments)
{
    if (segments == m_segments) return;
    m_segments = segments;
    changedNow();
}

void ActivityBarCanvas::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    changedNow();
}

void ActivityBarCanvas::setGap(double gap)
{
    if (gap == m_gap) return;
    m_gap = gap;
    changedNow();
}

void ActivityBarCanvas::setRadius(double radius)
{
    if (radius == m_radius) return;
    m_radius = radius;
    changedNow();
}

void ActivityBarCanvas::setFillOpacity(double opacity)
{
    if (opacity == m_fillOpacity) return;
    m_fillOpacity = opacity;
    changedNow();
}

void ActivityBarCanvas::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
    painter->setClipPath(shape);
    painter->setOpacity(m_fillOpacity);
    if (m_segments.isEmpty()) {
        painter->fillRect(QRectF(0, 0, width(), height()), m_color);
        return;
    }
    double y = 0;
    for (const QVariant& segment : m_segments) {
        const QVariantMap map = segment.toMap();
        const double h = map.value(QStringLiteral("height")).toDouble();
        painter->fillRect(QRectF(0, y, width(), h), map.value(QStringLiteral("color")).value<QColor>());
        y += h + m_gap;
    }
}

} // namespace Quorvel

#include "moc_ActivityBarCanvas.cpp"
