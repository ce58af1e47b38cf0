#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace Quorvel {

// Diagonal hatching that fills its frame: 1-point lines at 45 degrees from
// bottom left to top right, `spacing` points apart, in `color`. One canvas,
// drawn in one pass; it takes no pointer input and is hidden from
// accessibility.
class Hatching : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)

public:
    explicit Hatching(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

    void paint(QPainter* painter) override;

    // Where the lines start on the bottom edge: x = −h, −h + spacing, … while
    // x < w; each runs from (x, h) to (x + h, 0). None for a spacing of 0 or less.
    static std::vector<double> lineStarts(double width, double height, double spacing);
    // Draws those lines with `painter`.
    static void draw(QPainter* painter, double width, double height, double spacing, const QColor& color);

signals:
    void colorChanged();
    void spacingChanged();

private:
    QColor m_color;
    double m_spacing = 6;
};

} // namespace Quorvel
