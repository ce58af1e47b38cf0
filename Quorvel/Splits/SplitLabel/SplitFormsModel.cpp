/*
 * Turns the split parts a view passes in as variants into the rows, label texts and widths it
 * draws. The tracker, parts and secondary colour are the only inputs; each setter ignores an equal
 * value and otherwise emits inputsChanged. The outputs are not cached but computed from those
 * inputs at each read, with SplitLabel doing the label and width work. A project change in the
 * tracker's catalog emits the same signal, so names and colours are read again.
 */
#include "Splits/SplitLabel/SplitFormsModel.h"

#include "Entries/SplitPart.h"
#include "Kit/Brand.h"
#include "Kit/StyledText.h"
#include "Records/ProjectResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <optional>

namespace Quorvel {

namespace {

// A missing key, a null value and an empty text all convert to an empty string, and so all count
// as no id.
std::optional<QString> nonEmptyField(const QVariantMap& map, const QString& key)
{
    const QString text = map.value(key).toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Reads only these three keys; other members of the part keep their defaults. A missing percent
// becomes 0.
QuorvelKit::SplitPart partOf(const QVariantMap& map)
{
    QuorvelKit::SplitPart part;
    part.projectId = nonEmptyField(map, QStringLiteral("projectId"));
    part.taskId = nonEmptyField(map, QStringLiteral("taskId"));
    part.percent = map.value(QStringLiteral("percent")).toLongLong();
    return part;
}

// Keeps one part per item. A plain colour text converts to an empty map and so becomes a part with
// no project, no task and 0 percent.
std::vector<QuorvelKit::SplitPart> partsOf(const QVariantList& list)
{
    std::vector<QuorvelKit::SplitPart> parts;
    for (const QVariant& item : list) parts.push_back(partOf(item.toMap()));
    return parts;
}

// Keeps the order and length of the list, with 0 for an item that has no percent, so each number
// stays at its part's index.
std::vector<qint64> percentsOf(const QVariantList& list)
{
    std::vector<qint64> percents;
    for (const QVariant& item : list) percents.push_back(item.toMap().value(QStringLiteral("percent")).toLongLong());
    return percents;
}

QVariantList toList(const std::vector<double>& values)
{
    QVariantList list;
    for (double v : values) list.append(v);
    return list;
}

} // namespace

SplitFormsModel::SplitFormsModel(QObject* parent)
    : QObject(parent)
{
}

QuorvelKit::Tracker* SplitFormsModel::tracker() const { return m_tracker.data(); }

// Looked up at each call because the QPointer clears itself when the tracker is destroyed. The
// pointer leads into the tracker, so use it at once and do not store it.
const QuorvelKit::Catalog* SplitFormsModel::catalog() const { return m_tracker ? &m_tracker->catalog() : nullptr; }

void SplitFormsModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    // Drops the link to the previous tracker's catalog before adding the new one; otherwise
    // changes there would still make this model notify.
    m_trackerConnections.reset();
    if (tracker)
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, &SplitFormsModel::inputsChanged);
    emit inputsChanged();
}

void SplitFormsModel::setParts(const QVariantList& parts)
{
    // Compares the contents, so a binding that delivers an equal list again does not make the view
    // rebuild.
    if (parts == m_parts) return;
    m_parts = parts;
    emit inputsChanged();
}

void SplitFormsModel::setSecondary(const QColor& secondary)
{
    if (secondary == m_secondary) return;
    m_secondary = secondary;
    emit inputsChanged();
}

QVariantList SplitFormsModel::rows() const
{
    QVariantList rows;
    for (const QVariant& item : m_parts) {
        // A plain colour text carries no project, so its row has a colour but empty name and
        // title. The keys are the same as in the other rows, so a delegate can read either kind.
        if (item.typeId() == QMetaType::QString) {
            const QString text = item.toString();
            rows.append(QVariantMap{{QStringLiteral("color"), text.isEmpty() ? m_secondary : colorFromHex(text)},
                                    {QStringLiteral("name"), QString()},
                                    {QStringLiteral("title"), QString()},
                                    {QStringLiteral("percent"), 0}});
            continue;
        }
        const QuorvelKit::SplitPart part = partOf(item.toMap());
        QVariantMap row{{QStringLiteral("percent"), part.percent}};
        // Without a tracker there is no catalog to resolve ids, so the row falls back to the
        // secondary colour and "No project" but keeps its real percent.
        if (catalog()) {
            row[QStringLiteral("color")] = SplitLabel::partColor(part, *catalog(), m_secondary);
            row[QStringLiteral("title")] = SplitLabel::partTitle(part, *catalog());
            const auto* project = catalog()->project(part.projectId);
            row[QStringLiteral("name")] = project ? project->name : QStringLiteral("No project");
        } else {
            row[QStringLiteral("color")] = m_secondary;
            row[QStringLiteral("title")] = QStringLiteral("No project");
            row[QStringLiteral("name")] = QStringLiteral("No project");
        }
        rows.append(row);
    }
    return rows;
}

QString SplitFormsModel::labelText() const
{
    if (!catalog()) return {};
    QString text;
    for (const SplitLabel::Run& run : SplitLabel::labelRuns(partsOf(m_parts), *catalog(), m_secondary)) {
        // Only name runs carry a colour of their own; the other runs take the secondary colour.
        const QColor color = run.style == SplitLabel::Run::Style::name ? run.color : m_secondary;
        // The colour is written with its alpha first, so the default grey gives "#ff808080". Both
        // values go in through one arg() call, so a "%1" within a project's name stays as it is.
        text += QStringLiteral("<font color=\"%1\">%2</font>").arg(color.name(QColor::HexArgb), styledTextPiece(run.text));
    }
    return text;
}

QString SplitFormsModel::spokenLabel() const
{
    // Without a catalog only the prefix "Split: " is left.
    return QStringLiteral("Split: ") + (catalog() ? SplitLabel::projectList(partsOf(m_parts), *catalog()) : QString());
}

QVariantList SplitFormsModel::threadWidths(double width) const
{
    // The widths depend on the percents alone, so this works without a tracker. As an invokable it
    // has no change signal of its own; a view must call it again after inputsChanged or a new
    // width.
    return toList(SplitLabel::threadWidths(percentsOf(m_parts), width));
}

QVariantList SplitFormsModel::meterWidths(double width) const
{
    return toList(SplitLabel::meterWidths(percentsOf(m_parts), width));
}

} // namespace Quorvel

#include "moc_SplitFormsModel.cpp"
