#pragma once

#include <QColor>
#include <QLineF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace Quorvel {

// The activity column's background, one canvas drawn in one pass: the
// frame filled with `color` (the primary colour) at 2.5 %, the hour lines
// 1 to 23 at 8 % and the leading edge at 10 %. Its implicit size is the
// column's: 44 + 36 × `sources` by 24 × `hourHeight`.
class ActivityColumnBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int sources READ sources WRITE setSources NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double hourHeight READ hourHeight WRITE setHourHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)

public:
    static constexpr double fillOpacity = 0.025;

    struct Line {
        QLineF line;
        double opacity = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };
    // The lines over a column `width` wide.
    static std::vector<Line> lines(double width, double hourHeight);

    explicit ActivityColumnBackground(QQuickItem* parent = nullptr);

    int sources() const { return m_sources; }
    void setSources(int sources);
    double hourHeight() const { return m_hourHeight; }
    void setHourHeight(double height);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void geometryChanged();
    void colorChanged();

private:
    void resize();

    int m_sources = 0;
    double m_hourHeight = 48;
    QColor m_color;
};

} // namespace Quorvel
