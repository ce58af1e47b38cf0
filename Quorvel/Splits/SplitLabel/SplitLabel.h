#pragma once

#include <QColor>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
}

namespace QuorvelKit {
class Catalog;
struct SplitPart;
} // namespace QuorvelKit

namespace Quorvel {

// The texts, colours and widths of a split entry's four compact forms
// (thread, dots, meter, label). Pure; the secondary colour follows the
// appearance, so callers pass it.
namespace SplitLabel {

// The name shown for no project, or for a project the catalog lacks.
inline const QString noProject = QStringLiteral("No project");

// The part's project colour (Brand's reading of its colour text), or
// `secondary` when the catalog does not hold the part's project.
QColor partColor(const QuorvelKit::SplitPart& part, const QuorvelKit::Catalog& catalog, const QColor& secondary);

// "No project" without a project the catalog holds; else the project's name,
// and " · " and the task's name when the catalog holds the task.
QString partTitle(const QuorvelKit::SplitPart& part, const QuorvelKit::Catalog& catalog);

// Each part's title, a space, its percent and "%", joined with ", ".
QString projectList(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog);

// The text of blockRuns: with parts, each project's name ("No project" for a
// part without one or one the catalog lacks), " " and its percent with "%",
// joined with " · "; without parts, the project's name or "No project". The
// calendar's one-line block text.
QString text(const QuorvelAPI::ProjectResponse* project, const std::optional<std::vector<QuorvelKit::SplitPart>>& parts,
             const QuorvelKit::Catalog& catalog);

// The parts as the QML forms read them: maps of "projectId", "taskId" and
// "percent" (none as an empty text), with the project's "name" and "color"
// for hosts that show them without a catalog.
QVariantList partValues(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog);

// The colour of text over a block tinted with a project's colour: each
// channel c of colorFromHex's reading becomes c / 255 × 0.75 + 0.02 (light)
// or + 0.2375 (dark); `secondary` without a colour text.
QColor textColor(const std::optional<QString>& hex, bool dark, const QColor& secondary);

// One styled run of a label line.
struct Run {
    enum class Style { name, secondary };
    QString text;
    Style style = Style::name;
    QColor color; // the name's colour; secondary runs take the secondary colour
    friend bool operator==(const Run&, const Run&) = default;
};

// The runs of the split label: " · " before every part but the first, the
// project's name (never the task) coloured with partColor, then " " and the
// percent with "%". No parts: no runs.
std::vector<Run> labelRuns(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog,
                           const QColor& secondary);
// The runs of a calendar block: as labelRuns, names coloured with textColor
// of their project's colour; without parts one run of the project's name (or
// "No project").
std::vector<Run> blockRuns(const QuorvelAPI::ProjectResponse* project,
                           const std::optional<std::vector<QuorvelKit::SplitPart>>& parts,
                           const QuorvelKit::Catalog& catalog, bool dark, const QColor& secondary);

// The thread's capsule widths in width W: max(3, (W − (n − 1) × 2) × p / 100).
std::vector<double> threadWidths(const std::vector<qint64>& percents, double width);
// The meter's segment widths in width W: max(0, W × p / 100 − 1).
std::vector<double> meterWidths(const std::vector<qint64>& percents, double width);

} // namespace SplitLabel

} // namespace Quorvel
