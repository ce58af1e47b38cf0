#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// Hatching `spacing` points apart in `color`, shown only in a `rim` wide band
// along the rounded rectangle (`radius`) of its frame: the inside stays empty. The
// calendar lays it over agent time that has no entry. It takes no pointer
// input.
class HatchedEdge : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)

public:
    static constexpr double spacing = 5;
    static constexpr double rim = 4;
    static constexpr double radius = 5;

    explicit HatchedEdge(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    // The rim: the rounded rectangle minus the same rectangle inset by 4.
    static QPainterPath rimPath(double width, double height);

signals:
    void colorChanged();

private:
    QColor m_color;
};

} // namespace Quorvel
