#include "Calendar/ActivityLane/ActivityColumnBackground.h"

#include "Calendar/ActivityLane/ActivityLane.h"
#include "Kit/Brand.h"

#include <QPainter>
#include <QPen>

namespace Quorvel {

std::vector<ActivityColumnBackground::Line> ActivityColumnBackground::lines(double width, double hourHeight)
{
    std::vector<Line> result;
    for (int i = 1; i <= 23; ++i) result.push_back(Line{QLineF(0, i * hourHeight, width, i * hourHeight), 0.08});
    result.push_back(Line{QLineF(0, 0, 0, 24 * hourHeight), 0.1});
    return result;
}

ActivityColumnBackground::ActivityColumnBackground(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    resize();
}

void ActivityColumnBackground::setSources(int sources)
{
    if (sources == m_sources) return;
    m_sources = sources;
    resize();
    emit geometryChanged();
    update();
}

void ActivityColumnBackground::setHourHeight(double height)
{
    if (height == m_hourHeight) return;
    m_hourHeight = height;
    resize();
    emit geometryChanged();
    update();
}

void ActivityColumnBackground::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void ActivityColumnBackground::resize()
{
    setImplicitSize(ActivityLane::columnWidth(m_sources), 24 * m_hourHeight);
}

void ActivityColumnBackground::paint(QPainter* painter)
{
    painter->fillRect(QRectF(0, 0, width(), height()), withOpacity(m_color, fillOpacity));
    for (const Line& line : lines(width(), m_hourHeight)) {
        QPen pen(withOpacity(m_color, line.opacity));
        pen.setWidthF(1);
        painter->setPen(pen);
        painter->drawLine(line.line);
    }
}

} // namespace Quorvel

#include "moc_ActivityColumnBackground.cpp"
