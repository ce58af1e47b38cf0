/*
 * Builds the tray icon from the SVG resource. Unmarked, that icon is returned as it is; marked, it
 * is rendered at six fixed sizes and each rendering gets a dark star with a white edge in its top
 * right quarter.
 */
#include "MenuBarMark.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Quorvel {

namespace {

// A four-pointed star filling the square.
QPainterPath star(const QRectF& box)
{
    const QPointF c = box.center();
    const double r = box.width() / 2;
    // Distance of the four inner corners from the centre on each axis. For a box 16 wide, r is 8
    // and waist 2.24; a larger factor makes a fatter star.
    const double waist = r * 0.28;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.lineTo(c.x() + waist, c.y() - waist);
    path.lineTo(c.x() + r, c.y());
    path.lineTo(c.x() + waist, c.y() + waist);
    path.lineTo(c.x(), c.y() + r);
    path.lineTo(c.x() - waist, c.y() + waist);
    path.lineTo(c.x() - r, c.y());
    path.lineTo(c.x() - waist, c.y() - waist);
    path.closeSubpath();
    return path;
}

} // namespace

QIcon menuBarIcon(bool marked)
{
    const QIcon mark(QStringLiteral(":/Quorvel/resources/MenuBarMark.svg"));
    if (!marked) return mark;
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = mark.pixmap(size, size);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = size * 0.5;
        // At size 32 the star's box is 16 by 16 with its left edge at x 16, and the pen is 2 wide;
        // the pen stays at least 1 wide.
        const QPainterPath marker = star(QRectF(size - side, 0, side, side));
        painter.setPen(QPen(Qt::white, std::max(1.0, size / 16.0)));
        painter.setBrush(QColor(20, 21, 24));
        painter.drawPath(marker);
        // Painting must end before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace Quorvel
