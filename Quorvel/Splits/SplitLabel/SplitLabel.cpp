/*
 * Turns the parts of a split entry into label texts, colours and bar widths, looking projects and
 * tasks up in the catalog by id during the call. partRuns builds the styled runs for both the
 * split label and the calendar block, which differ in the colour function they hand it. text()
 * flattens the block's runs, so the plain and the styled form cannot drift apart. partTitle and
 * projectList build their own strings and can name the task as well. Nothing is kept between
 * calls.
 */
#include "Splits/SplitLabel/SplitLabel.h"

#include "Entries/SplitPart.h"
#include "Kit/Brand.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Workspace/Catalog.h"
#include "Support/ShownText.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <functional>

namespace Quorvel::SplitLabel {

namespace {

const QString dot = QStringLiteral(" · ");

QString partProjectName(const QuorvelKit::SplitPart& part, const QuorvelKit::Catalog& catalog)
{
    const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId);
    // Beside other names in one line: each isolated.
    return project ? QuorvelKit::ShownText::isolated(project->name) : noProject;
}

// Starts with the space that parts it from the name before it, so callers add none: 40 gives "
// 40%".
QString percentText(qint64 percent) { return u' ' + QString::number(percent) + u'%'; }

// Emits two runs per part, plus a separator between parts, so n parts give 3n − 1 runs and an
// empty list gives none. Separator and percent runs carry an invalid colour, because their style
// tells the drawer to use the secondary colour.
std::vector<Run> partRuns(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog,
                          const std::function<QColor(const QuorvelKit::SplitPart&)>& color)
{
    std::vector<Run> runs;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) runs.push_back({dot, Run::Style::secondary, {}});
        runs.push_back({partProjectName(parts[i], catalog), Run::Style::name, color(parts[i])});
        runs.push_back({percentText(parts[i].percent), Run::Style::secondary, {}});
    }
    return runs;
}

} // namespace

QColor partColor(const QuorvelKit::SplitPart& part, const QuorvelKit::Catalog& catalog, const QColor& secondary)
{
    const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId);
    return project ? colorFromHex(project->color) : secondary;
}

QString partTitle(const QuorvelKit::SplitPart& part, const QuorvelKit::Catalog& catalog)
{
    const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId);
    // The project is settled before the task is looked at, so a part whose project is not in the
    // catalog reads "No project" even if its task is known.
    if (!project) return noProject;
    if (const auto* task = catalog.task(part.taskId))
        return QuorvelKit::ShownText::isolated(project->name) + dot + QuorvelKit::ShownText::isolated(task->name);
    return QuorvelKit::ShownText::isolated(project->name);
}

QString projectList(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog)
{
    QStringList texts;
    for (const QuorvelKit::SplitPart& part : parts) texts.append(partTitle(part, catalog) + percentText(part.percent));
    return texts.join(QStringLiteral(", "));
}

QString text(const QuorvelAPI::ProjectResponse* project, const std::optional<std::vector<QuorvelKit::SplitPart>>& parts,
             const QuorvelKit::Catalog& catalog)
{
    QString line;
    // Only the run texts are used, so the appearance and the invalid secondary colour passed here
    // have no effect on the result.
    for (const Run& run : blockRuns(project, parts, catalog, false, QColor())) line += run.text;
    return line;
}

QVariantList partValues(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog)
{
    QVariantList values;
    for (const QuorvelKit::SplitPart& part : parts) {
        const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId);
        // Names go out raw, without the isolation the label texts apply. A missing id becomes an
        // empty string, so the map has the same five keys for any part.
        values.append(QVariantMap{{QStringLiteral("projectId"), part.projectId.value_or(QString())},
                                  {QStringLiteral("taskId"), part.taskId.value_or(QString())},
                                  {QStringLiteral("name"), project ? project->name : QString()},
                                  {QStringLiteral("color"), project ? project->color : QString()},
                                  {QStringLiteral("percent"), part.percent}});
    }
    return values;
}

QColor textColor(const std::optional<QString>& hex, bool dark, const QColor& secondary)
{
    if (!hex) return secondary;
    const QColor color = colorFromHex(*hex);
    // Scaling by 0.75 leaves room for the lift, so no channel passes 1: 255 becomes 0.77 in light
    // and 0.9875 in dark, while 0 becomes 0.02 and 0.2375.
    const double lift = dark ? 0.2375 : 0.02;
    auto channel = [&](int value) { return float(double(value) / 255.0 * 0.75 + lift); };
    return QColor::fromRgbF(channel(color.red()), channel(color.green()), channel(color.blue()), 1.0f);
}

std::vector<Run> labelRuns(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog,
                           const QColor& secondary)
{
    return partRuns(parts, catalog, [&](const QuorvelKit::SplitPart& part) { return partColor(part, catalog, secondary); });
}

std::vector<Run> blockRuns(const QuorvelAPI::ProjectResponse* project,
                           const std::optional<std::vector<QuorvelKit::SplitPart>>& parts,
                           const QuorvelKit::Catalog& catalog, bool dark, const QColor& secondary)
{
    auto colorOf = [&](const QuorvelAPI::ProjectResponse* p) {
        return textColor(p ? std::optional<QString>(p->color) : std::nullopt, dark, secondary);
    };
    // No list at all means the entry is not split, and its own project is named. A list that is
    // present but empty goes to partRuns instead and yields no runs, whatever `project` is. The
    // name stands alone here, so it takes ShownText's form for a single name rather than the
    // isolated one.
    if (!parts) return {{project ? QuorvelKit::ShownText::name(project->name) : noProject, Run::Style::name, colorOf(project)}};
    return partRuns(*parts, catalog,
                    [&](const QuorvelKit::SplitPart& part) { return colorOf(catalog.project(part.projectId)); });
}

std::vector<double> threadWidths(const std::vector<qint64>& percents, double width)
{
    // Takes 2 off for each gap between capsules. The size is unsigned, so it is raised to at least
    // 1 first; an empty list would otherwise wrap around at 0 − 1.
    const double room = width - double(std::max<std::size_t>(percents.size(), 1) - 1) * 2;
    std::vector<double> widths;
    // With 98 and 2 percent in a width of 102, the room is 100 and the widths are 98 and 3: the
    // minimum keeps a tiny share visible.
    for (qint64 p : percents) widths.push_back(std::max(3.0, room * double(p) / 100));
    return widths;
}

std::vector<double> meterWidths(const std::vector<qint64>& percents, double width)
{
    std::vector<double> widths;
    // One unit comes off each segment, so 25 percent of 100 gives 24. The floor of 0 keeps a share
    // narrower than that unit from going negative.
    for (qint64 p : percents) widths.push_back(std::max(0.0, width * double(p) / 100 - 1));
    return widths;
}

} // namespace Quorvel::SplitLabel
