#pragma once

#include <QQuickItem>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace Quorvel {

// The wrapping row: places its visible children left to right at their
// implicit sizes, `spacing` apart, and starts a new line when the next one
// would not fit the width; each child is centred vertically in its line,
// lines are packed to the left, `lineSpacing` apart. The width it breaks at
// is its own width when one is set (anchors, a layout, an explicit width),
// else unbounded (one line). Its implicit size is what it needs at that
// width, never widened to it. `firstLineCenter` (y of the middle of the
// first line; undefined when empty) lets a sibling line up with the first
// line rather than with the middle of the whole flow. (Qt Quick's Flow does
// not centre per line.)
class FlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(QVariant firstLineCenter READ firstLineCenter NOTIFY firstLineCenterChanged)

public:
    // One line: the positions of its items, their widths plus the gaps, and
    // the tallest height.
    struct Line {
        std::vector<int> indices;
        double width = 0;
        double height = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };

    // Where the items go for a width: top-left corners in item order, the
    // size needed, the middle of the first line (none without items).
    struct Arrangement {
        std::vector<QPointF> positions;
        QSizeF size;
        std::optional<double> firstLineCenter;
    };

    // The line breaking: an item joins the current line unless the line
    // holds one already and spacing + the line's width + the item's width
    // exceeds `width`. An item wider than `width` gets a line of its own.
    static std::vector<Line> lines(const std::vector<QSizeF>& sizes, double width, double spacing);
    static Arrangement arrange(const std::vector<QSizeF>& sizes, double width, double spacing, double lineSpacing);

    explicit FlowLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal lineSpacing);
    QVariant firstLineCenter() const;

signals:
    void spacingChanged();
    void lineSpacingChanged();
    void firstLineCenterChanged();

protected:
    void componentComplete() override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    std::vector<QQuickItem*> placedItems() const;
    void watch(QQuickItem* item);

    qreal m_spacing = 0;
    qreal m_lineSpacing = 0;
    std::optional<double> m_firstLineCenter;
};

} // namespace Quorvel
