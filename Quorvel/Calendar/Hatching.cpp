/*
 * Fills a rectangle with parallel diagonal lines: lineStarts works out where they begin, draw
 * strokes them, and paint applies this to the item's own size, spacing and colour.
 */
#include "Calendar/Hatching.h"

#include <QPainter>
#include <QPen>

namespace Quorvel {

Hatching::Hatching(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void Hatching::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void Hatching::setSpacing(double spacing)
{
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    emit spacingChanged();
    update();
}

std::vector<double> Hatching::lineStarts(double width, double height, double spacing)
{
    std::vector<double> starts;
    // A step of 0 would never end the loop; the negated test also turns away NaN.
    if (!(spacing > 0)) return starts;
    // Starts at −height since each line moves right by the height as it rises: 10 by 10 with
    // spacing 6 gives −10, −4, 2, 8.
    for (double x = -height; x < width; x += spacing) starts.push_back(x);
    return starts;
}

// Lines run past the frame's sides, so callers set any clip first; the painter keeps this pen.
void Hatching::draw(QPainter* painter, double width, double height, double spacing, const QColor& color)
{
    QPen pen(color);
    pen.setWidthF(1);
    painter->setPen(pen);
    for (double x : lineStarts(width, height, spacing)) painter->drawLine(QPointF(x, height), QPointF(x + height, 0));
}

void Hatching::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    draw(painter, width(), height(), m_spacing, m_color);
}

} // namespace Quorvel

#include "moc_Hatching.cpp"
