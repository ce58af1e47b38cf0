#include "Calendar/CalendarBackground.h"

#include "Calendar/CalendarGeometry.h"

#include <QPainter>
#include <QPen>
#include <QVariantMap>

namespace Quorvel {

using namespace CalendarGeometry;

std::vector<CalendarBackground::Tint> CalendarBackground::tints() const
{
    std::vector<Tint> result;
    for (std::size_t i = 0; i < shades.size(); ++i)
        if (shades[i] > 0) result.push_back(Tint{QRectF(double(i) * width + gutter, 0, width, dayHeight), shades[i]});
    return result;
}

std::vector<CalendarBackground::Line> CalendarBackground::lines(double canvasWidth, double canvasHeight) const
{
    std::vector<Line> result;
    for (int i = 1; i <= 47; ++i)
        result.push_back(Line{QLineF(gutter, i * 24.0, canvasWidth, i * 24.0), i % 2 == 0 ? 0.08 : 0.035});
    for (std::size_t i = 0; i <= shades.size(); ++i) {
        const double x = double(i) * width + gutter;
        result.push_back(Line{QLineF(x, 0, x, canvasHeight), 0.1});
    }
    return result;
}

CalendarBackgroundCanvas::CalendarBackgroundCanvas(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // The rows shown move under the lines: they are drawn again.
    connect(this, &QQuickItem::yChanged, this, [this] { update(); });
}

void CalendarBackgroundCanvas::setCanvasHeight(double height)
{
    if (height == m_canvasHeight) return;
    m_canvasHeight = height;
    emit canvasHeightChanged();
    update();
}

QList<double> CalendarBackgroundCanvas::shades() const
{
    return QList<double>(m_background.shades.begin(), m_background.shades.end());
}

void CalendarBackgroundCanvas::setShades(const QList<double>& shades)
{
    CalendarBackground next = m_background;
    next.shades.assign(shades.begin(), shades.end());
    setBackground(std::move(next));
}

void CalendarBackgroundCanvas::setColumnWidth(double width)
{
    CalendarBackground next = m_background;
    next.width = width;
    setBackground(std::move(next));
}

void CalendarBackgroundCanvas::setBackground(CalendarBackground background)
{
    if (background == m_background) return;
    m_background = std::move(background);
    emit backgroundChanged();
    update();
}

void CalendarBackgroundCanvas::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

QVariantList CalendarBackgroundCanvas::tints() const
{
    QVariantList result;
    for (const CalendarBackground::Tint& tint : m_background.tints())
        result.append(QVariantMap{{QStringLiteral("x"), tint.rect.x()},
                                  {QStringLiteral("width"), tint.rect.width()},
                                  {QStringLiteral("height"), tint.rect.height()},
                                  {QStringLiteral("opacity"), tint.opacity}});
    return result;
}

void CalendarBackgroundCanvas::paint(QPainter* painter)
{
    // The day's lines, moved up by the rows above the item.
    const double canvas = m_canvasHeight > 0 ? m_canvasHeight : y() + height();
    painter->translate(0, -y());
    paintLines(painter, m_background, QSizeF(width(), canvas), m_color);
}

void CalendarBackgroundCanvas::paintLines(QPainter* painter, const CalendarBackground& background, QSizeF size,
                                          const QColor& color)
{
    for (const CalendarBackground::Line& line : background.lines(size.width(), size.height())) {
        QColor lineColor = color;
        lineColor.setAlphaF(float(line.opacity * color.alphaF()));
        QPen pen(lineColor);
        pen.setWidthF(1);
        painter->setPen(pen);
        painter->drawLine(line.line);
    }
}

} // namespace Quorvel

#include "moc_CalendarBackground.cpp"
