#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// The painted face of an activity bar, clipped to a rounded rectangle of
// `radius`: a run bar's single fill (`segments` empty), or a focus bar's
// segments (maps of "height" and "color") stacked from the top, `gap`
// apart. Every fill is drawn at `fillOpacity`. It takes no input itself.
class ActivityBarCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList segments READ segments WRITE setSegments NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
    Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY changed FINAL)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed FINAL)
    Q_PROPERTY(double fillOpacity READ fillOpacity WRITE setFillOpacity NOTIFY changed FINAL)

public:
    explicit ActivityBarCanvas(QQuickItem* parent = nullptr);

    QVariantList segments() const { return m_segments; }
    void setSegments(const QVariantList& segments);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double gap() const { return m_gap; }
    void setGap(double gap);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    double fillOpacity() const { return m_fillOpacity; }
    void setFillOpacity(double opacity);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    void changedNow();

    QVariantList m_segments;
    QColor m_color;
    double m_gap = 0;
    double m_radius = 4;
    double m_fillOpacity = 1;
};

} // namespace Quorvel
