#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace Quorvel {

// The day columns' background: one tint per column (the primary colour at
// that opacity; 0 or less is clear) and, on one canvas, the half-hour and
// hour lines across the columns and a line at each column edge. Equal
// backgrounds draw the same, so the grid redraws it only when it differs.
struct CalendarBackground {
    std::vector<double> shades; // one opacity per column
    double width = 0;           // one column's width

    struct Tint {
        QRectF rect;
        double opacity = 0;
        friend bool operator==(const Tint&, const Tint&) = default;
    };
    struct Line {
        QLineF line;
        double opacity = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };

    // The tinted columns (opacity above 0), by column.
    std::vector<Tint> tints() const;
    // The canvas's lines over a canvas `canvasWidth` by `canvasHeight`:
    // 47 horizontal ones (0.08 on hours, 0.035 on half hours) from the gutter,
    // then one vertical (0.1) per column edge.
    std::vector<Line> lines(double canvasWidth, double canvasHeight) const;

    friend bool operator==(const CalendarBackground&, const CalendarBackground&) = default;
};

// The canvas of the background's lines, drawn in one pass in `color` (the
// primary colour). Setting an equal background draws nothing again. The
// lines span `canvasHeight` (the whole day; the item's own height when 0),
// while the item covers only the rows from its `y` that the view shows:
// the renderer keeps an image of the item, and one of the whole day is
// about 5 MB. Placed on whole rows, it shows each pixel as the day's image
// would.
class CalendarBackgroundCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> shades READ shades WRITE setShades NOTIFY backgroundChanged FINAL)
    Q_PROPERTY(double columnWidth READ columnWidth WRITE setColumnWidth NOTIFY backgroundChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(double canvasHeight READ canvasHeight WRITE setCanvasHeight NOTIFY canvasHeightChanged FINAL)
    // The tints as maps of "x", "width", "height" and "opacity".
    Q_PROPERTY(QVariantList tints READ tints NOTIFY backgroundChanged FINAL)

public:
    explicit CalendarBackgroundCanvas(QQuickItem* parent = nullptr);

    QList<double> shades() const;
    void setShades(const QList<double>& shades);
    double columnWidth() const { return m_background.width; }
    void setColumnWidth(double width);
    void setBackground(CalendarBackground background);
    const CalendarBackground& background() const { return m_background; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QVariantList tints() const;

    double canvasHeight() const { return m_canvasHeight; }
    void setCanvasHeight(double height);

    void paint(QPainter* painter) override;
    // Draws the lines of `background` over a canvas `size` in `color`.
    static void paintLines(QPainter* painter, const CalendarBackground& background, QSizeF size, const QColor& color);

signals:
    void backgroundChanged();
    void colorChanged();
    void canvasHeightChanged();

private:
    CalendarBackground m_background;
    QColor m_color;
    double m_canvasHeight = 0;
};

} // namespace Quorvel
