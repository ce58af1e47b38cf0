/*
 * Turns a split suggestion into geometry and text, then paints the geometry. SplitPreview::layout
 * takes one of two paths: suggestions with stretches become horizontal bands placed by time, the
 * others become columns as wide as each part's percent. The result travels to SplitPreviewCanvas
 * inside a QVariant; the canvas paints bands, boundaries and outline but not the chips and tags.
 * The free text functions make the same choice between stretches and parts, and take part
 * durations from the same SplitApplier rounding as the columns, so their figures agree.
 */
#include "Calendar/SplitPreview.h"

#include "Calendar/Hatching.h"
#include "Kit/Brand.h"
#include "Kit/ClockText.h"
#include "Kit/SplitActionTitle.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Splits/SplitSuggestionView/EvidenceStrip.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::SplitSuggestion;

namespace {

QString hm(double seconds) { return QuorvelKit::Durations::format(QuorvelKit::Durations::Format::hm, seconds); }

// A duration rounded to whole minutes, half away from zero.
double wholeMinutes(double seconds) { return std::round(seconds / 60) * 60; }

// A repository's name wins over the project lookup. A target without a repository must carry a
// project ID, since it is dereferenced unchecked.
QString previewTargetName(const SplitSuggestion::Target& target, const QuorvelKit::Catalog& catalog)
{
    if (const QuorvelKit::ActivityRepository* repository = target.repositoryValue()) return repository->name;
    if (const QuorvelAPI::ProjectResponse* project = catalog.project(*target.projectID())) return project->name;
    return QStringLiteral("a project");
}

} // namespace

namespace SplitPreview {

Style style(bool weak)
{
    if (!weak) return Style{};
    // Values follow the field order of Style, so reordering its fields changes their meaning. Fill
    // and outline are half the normal strength; the spacing stays 6.
    return Style{0.06, 0.18, 6, 0.5, 0.4, 0.6, true};
}

QString targetLabel(const SplitSuggestion::Target& target, const SplitSuggestion& suggestion,
                    const QuorvelKit::Catalog& catalog)
{
    QString label = previewTargetName(target, catalog);
    const auto part = std::find_if(suggestion.parts.begin(), suggestion.parts.end(),
                                   [&](const SplitSuggestion::Part& p) { return p.target == target; });
    if (part != suggestion.parts.end() && part->taskId)
        if (const QuorvelAPI::TaskResponse* task = catalog.task(part->taskId))
            label += QStringLiteral(" \u00B7 ") + task->name;
    return label;
}

Layout layout(const Input& input, const QColor& secondary)
{
    Layout result;
    result.weak = input.suggestion.isWeak();
    result.size = input.size;
    const double width = input.size.width();
    const double height = input.size.height();
    auto colorOf = [&](const SplitSuggestion::Target& target) {
        return EvidenceStrip::targetColor(target, input.catalog, secondary);
    };

    if (input.suggestion.stretches) {
        result.byTime = true;
        const double shown = input.shown.duration();
        // Avoids dividing by zero below; the result then has byTime set but no bands, chips or
        // tags.
        if (shown <= 0) return result;
        // Maps an instant to a y within the block, held to its edges. With two hours shown over a
        // height of 120, a cut 30 minutes in lands at 0.25 × 120 = 30.
        auto fraction = [&](QuorvelAPI::Instant instant) {
            return std::clamp(instant.secondsSince(input.shown.start) / shown, 0.0, 1.0) * height;
        };
        const auto& stretches = *input.suggestion.stretches;
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            const SplitSuggestion::Stretch& stretch = stretches[i];
            const double y0 = fraction(stretch.range.start);
            const double y1 = fraction(stretch.range.end);
            // A stretch wholly outside the shown interval collapses to no height at an edge and
            // gets no band, chip or tag.
            if (y1 <= y0) continue;
            Band band{QRectF(0, y0, width, y1 - y0), colorOf(stretch.target), std::nullopt};
            if (i > 0) band.boundary = QLineF(0, y0, width, y0);
            result.bands.push_back(band);

            // The first chip sits 18 below its band's top and the later ones 11, so the first
            // needs a taller band. A band that is too short loses just its chip.
            const double needed = i == 0 ? 34 : 16;
            if (y1 - y0 >= needed) {
                Chip chip;
                // The duration is that of the whole stretch, even where the shown interval cuts
                // its band short.
                chip.text = targetLabel(stretch.target, input.suggestion, input.catalog) + QLatin1Char(' ')
                    + hm(wholeMinutes(stretch.range.duration()));
                chip.color = band.color;
                chip.top = y0 + (i == 0 ? 18 : 11);
                chip.alignWidth = std::max(0.0, width - 6);
                result.chips.push_back(chip);
            }
            if (i > 0) {
                // Sits 7 above the cut but stays in the block: at height 100, a cut at 95 gives
                // 88, lowered to 85, and a cut at 3 gives 0. Tags in the top 17 points end further
                // left, 24 from the edge instead of 6.
                const double tagY = std::min(std::max(height - 15, 0.0), std::max(y0 - 7, 0.0));
                result.tags.push_back(
                    Tag{clockText(stretch.range.start, input.time), tagY, std::max(0.0, width - (tagY < 17 ? 24 : 6))});
            }
        }
        return result;
    }

    // Durations are matched to parts by index, so the loop checks the index against this list
    // before it makes a chip.
    const std::vector<double> durations = SplitApplier::roundedSeconds(input.suggestion, input.seconds);
    double x = 0;
    for (std::size_t i = 0; i < input.suggestion.parts.size(); ++i) {
        const SplitSuggestion::Part& part = input.suggestion.parts[i];
        // A part of 25 percent in a width of 200 gets 50; x adds up the widths, so each column
        // starts where the last one ended.
        const double columnWidth = double(part.percent) * width / 100;
        Band band{QRectF(x, 0, columnWidth, height), colorOf(part.target), std::nullopt};
        if (i > 0) band.boundary = QLineF(x, 0, x, height);
        result.bands.push_back(band);
        if (height >= 66 && i < durations.size()) {
            const QString duration = hm(double(durations[i]));
            const QString full = targetLabel(part.target, input.suggestion, input.catalog) + QLatin1Char(' ') + duration;
            Chip chip;
            // Estimates the text's width at 6 per character plus 14, without font metrics: "Acme
            // 1:30" has 9 characters and needs 68. Narrower columns show the duration alone.
            chip.text = columnWidth >= double(full.size()) * 6 + 14 ? full : duration;
            chip.color = band.color;
            chip.top = height - 20;
            chip.alignRight = false;
            chip.left = x + 4;
            chip.maximumWidth = std::max(0.0, columnWidth - 4);
            result.chips.push_back(chip);
        }
        x += columnWidth;
    }
    return result;
}

} // namespace SplitPreview

QString splitPartText(const SplitSuggestion::Part& part, const QuorvelKit::Catalog& catalog, double seconds)
{
    return previewTargetName(part.target, catalog) + QLatin1Char(' ') + hm(seconds);
}

// Stretches are rounded one by one, so their figures need not add up to the rounded total: two of
// 90 seconds each read as 2 minutes, though together they last 3.
QString splitPartsText(const SplitSuggestion& suggestion, const QuorvelKit::Catalog& catalog, double seconds)
{
    QStringList pieces;
    if (suggestion.stretches) {
        for (const SplitSuggestion::Stretch& stretch : *suggestion.stretches)
            pieces.append(previewTargetName(stretch.target, catalog) + QLatin1Char(' ')
                          + hm(wholeMinutes(stretch.range.duration())));
    } else {
        const std::vector<double> durations = SplitApplier::roundedSeconds(suggestion, seconds);
        for (std::size_t i = 0; i < suggestion.parts.size() && i < durations.size(); ++i)
            pieces.append(splitPartText(suggestion.parts[i], catalog, double(durations[i])));
    }
    return pieces.join(QStringLiteral(" \u00B7 "));
}

QString splitTakeTitle(const SplitSuggestion& suggestion, const QuorvelKit::UserTime& time, double seconds)
{
    if (suggestion.stretches) return splitActionTitle(suggestion, time);
    QStringList durations;
    for (double duration : SplitApplier::roundedSeconds(suggestion, seconds)) durations.append(hm(duration));
    return QStringLiteral("Split ") + durations.join(QStringLiteral(" \u00B7 "));
}

SplitPreviewCanvas::SplitPreviewCanvas(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void SplitPreviewCanvas::setLayout(const QVariant& layout)
{
    // Stored without comparing, so each call signals and repaints even for an equal layout.
    m_layout = layout;
    emit layoutChanged();
    update();
}

void SplitPreviewCanvas::setPrimary(const QColor& color)
{
    if (color == m_primary) return;
    m_primary = color;
    emit colorsChanged();
    update();
}

void SplitPreviewCanvas::setMarigold(const QColor& color)
{
    if (color == m_marigold) return;
    m_marigold = color;
    emit colorsChanged();
    update();
}

namespace {

QPen dashedPen(const QColor& color, double width, double on, double off)
{
    QPen pen(color);
    pen.setWidthF(width);
    // Qt's default square cap would lengthen each dash by half the pen's width at both ends and
    // eat into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({on / width, off / width}); // in units of the pen's width
    return pen;
}

} // namespace

void SplitPreviewCanvas::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5);
    painter->setClipPath(shape);
    // Null when the variant holds no layout; then just the outline is painted, in the normal
    // style.
    const auto* layout = variantValue<SplitPreview::Layout>(m_layout);
    const bool weak = layout && layout->weak;
    const SplitPreview::Style look = SplitPreview::style(weak);
    if (layout) {
        for (const SplitPreview::Band& band : layout->bands) {
            painter->fillRect(band.rect, withOpacity(band.color, look.bandFill));
            // Save and restore keep this band's clip, offset and hatching pen from reaching the
            // next band.
            painter->save();
            painter->setClipRect(band.rect, Qt::IntersectClip); // within the rounded corners
            // Hatching::draw works from the origin, so the origin moves to the band's corner.
            painter->translate(band.rect.topLeft());
            Hatching::draw(painter, band.rect.width(), band.rect.height(), look.hatchingSpacing,
                           withOpacity(band.color, look.hatching));
            painter->restore();
        }
        painter->setPen(dashedPen(withOpacity(m_primary, look.boundary), 1.5, 4, 3));
        // A second loop, after all bands are painted, so that no neighbouring fill or hatching
        // covers a boundary.
        for (const SplitPreview::Band& band : layout->bands)
            if (band.boundary) painter->drawLine(*band.boundary);
    }
    // The outline, stroked inside the edge.
    painter->setPen(dashedPen(withOpacity(m_marigold, look.outline), 1.5, 5, 3));
    painter->setBrush(Qt::NoBrush);
    // The inset of 0.75 is half the 1.5 pen, so the stroke's outer side meets the frame and the
    // clip does not shave the straight edges.
    painter->drawRoundedRect(QRectF(0.75, 0.75, std::max(0.0, width() - 1.5), std::max(0.0, height() - 1.5)), 5, 5);
}

} // namespace Quorvel

#include "moc_SplitPreview.cpp"
