#pragma once

#include "Splitting/SplitSuggestion.h"
#include "Time/DateInterval.h"

#include <QColor>
#include <QLineF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace QuorvelKit {
class Catalog;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

// The preview of a split suggestion drawn on an entry block: bands cut by
// time (with stretches) or columns by percent, hatched in each target's
// colour, with dashed boundaries and outline; over the text, name chips
// and the clock times of the cuts. Pure geometry and texts; the block's
// view draws them.
namespace SplitPreview {

struct Input {
    const QuorvelKit::SplitSuggestion& suggestion;
    QuorvelKit::DateInterval shown; // the stretch the block's height shows
    double seconds = 0;             // the entry's elapsed seconds
    QSizeF size;                    // the block's
    const QuorvelKit::Catalog& catalog;
    const QuorvelKit::UserTime& time;
};

// Opacities by strength.
struct Style {
    double bandFill = 0.12;
    double hatching = 0.4;
    double hatchingSpacing = 6;
    double outline = 1.0;
    double boundary = 0.75;
    double tag = 1.0;
    bool secondaryChipText = false;
    friend bool operator==(const Style&, const Style&) = default;
};
Style style(bool weak);

struct Band {
    QRectF rect;
    QColor color;                   // the target's
    std::optional<QLineF> boundary; // every band but the first
    friend bool operator==(const Band&, const Band&) = default;
};

// A name chip. Right-aligned within `alignWidth` (time bands) or
// left-aligned at `left`, at most `maximumWidth` wide (percent columns).
struct Chip {
    QString text;
    QColor color;
    double top = 0;
    bool alignRight = true;
    double alignWidth = 0;
    double left = 0;
    double maximumWidth = 0;
    friend bool operator==(const Chip&, const Chip&) = default;
};

// The clock time of a cut, right-aligned within `alignWidth`.
struct Tag {
    QString text;
    double top = 0;
    double alignWidth = 0;
    friend bool operator==(const Tag&, const Tag&) = default;
};

struct Layout {
    bool byTime = false;
    bool weak = false;
    QSizeF size;
    std::vector<Band> bands;
    std::vector<Chip> chips;
    std::vector<Tag> tags;
    friend bool operator==(const Layout&, const Layout&) = default;
};

// The whole preview; `secondary` is the colour of a project the catalog lacks.
Layout layout(const Input& input, const QColor& secondary);

// The name of a split target: the repository's, the project's or "a
// project", then " · " and the task's name when the suggestion's first part
// on that target has a task the catalog holds.
QString targetLabel(const QuorvelKit::SplitSuggestion::Target& target, const QuorvelKit::SplitSuggestion& suggestion,
                    const QuorvelKit::Catalog& catalog);

} // namespace SplitPreview

// The name of a part's target (no task) and its duration, "Acme 1:30".
QString splitPartText(const QuorvelKit::SplitSuggestion::Part& part, const QuorvelKit::Catalog& catalog, double seconds);
// Each stretch (or each part with its rounded duration) as name and
// duration, joined with " · ".
QString splitPartsText(const QuorvelKit::SplitSuggestion& suggestion, const QuorvelKit::Catalog& catalog, double seconds);
// splitActionTitle with stretches; else "Split " and the parts' rounded
// durations joined with " · ".
QString splitTakeTitle(const QuorvelKit::SplitSuggestion& suggestion, const QuorvelKit::UserTime& time, double seconds);

// The bands, hatching, boundaries and outline of a preview (a
// SplitPreview::Layout), painted in one pass. `primary` draws the
// boundaries, `marigold` the outline.
class SplitPreviewCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant layout READ layout WRITE setLayout NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor marigold READ marigold WRITE setMarigold NOTIFY colorsChanged FINAL)

public:
    explicit SplitPreviewCanvas(QQuickItem* parent = nullptr);

    QVariant layout() const { return m_layout; }
    void setLayout(const QVariant& layout);
    QColor primary() const { return m_primary; }
    void setPrimary(const QColor& color);
    QColor marigold() const { return m_marigold; }
    void setMarigold(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void layoutChanged();
    void colorsChanged();

private:
    QVariant m_layout;
    QColor m_primary;
    QColor m_marigold;
};

} // namespace Quorvel
