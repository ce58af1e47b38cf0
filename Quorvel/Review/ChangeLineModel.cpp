#include "Review/ChangeLineModel.h"

#include "Entries/SplitPart.h"
#include "Kit/Brand.h"
#include "Kit/ClockText.h"
#include "Records/ProjectResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Splits/SplitSuggestionView/EvidenceStrip.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"

#include <QStringList>
#include <QVariantMap>

namespace Quorvel {

namespace ChangeLine {

namespace {

QString times(const ReviewResult& result, const QuorvelKit::UserTime& time, const QString& between)
{
    return clockText(result.range.start, time) + between + clockText(result.range.end, time);
}

} // namespace

QString entryName(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog)
{
    if (!QuorvelKit::isSplit(entry)) {
        const QuorvelAPI::ProjectResponse* project = catalog.project(entry.projectId);
        return project ? project->name : SplitLabel::noProject;
    }
    QStringList names;
    for (const QuorvelKit::SplitPart& part : QuorvelKit::splitParts(entry)) {
        const QuorvelAPI::ProjectResponse* project = part.projectId ? catalog.project(part.projectId) : nullptr;
        names.append(project ? project->name : SplitLabel::noProject);
    }
    return names.join(QStringLiteral(" \u00B7 "));
}

QString pieceName(const ReviewResult::Piece& piece, const QuorvelKit::Catalog& catalog)
{
    if (!piece.target) return SplitLabel::noProject;
    if (const QuorvelKit::ActivityRepository* repository = piece.target->repositoryValue()) return repository->name;
    const QuorvelAPI::ProjectResponse* project = catalog.project(*piece.target->projectID());
    return project ? project->name : QStringLiteral("a project");
}

QString entrySummary(const QuorvelAPI::TimeEntryResponse& entry, double seconds, const QuorvelKit::Catalog& catalog)
{
    return entryName(entry, catalog) + u' ' + QuorvelKit::Durations::short_(seconds);
}

QString resultSummary(const ReviewResult& result, const QuorvelKit::Catalog& catalog, const QuorvelKit::UserTime& time)
{
    QStringList names;
    for (const ReviewResult::Piece& piece : result.pieces) names.append(pieceName(piece, catalog));
    return names.join(QStringLiteral(" and ")) + u' ' + times(result, time, QStringLiteral(" to "));
}

QString sentence(const ReviewItem& item, const std::vector<ReviewResult>& results, const QuorvelKit::Catalog& catalog,
                 const QuorvelKit::UserTime& time)
{
    const std::optional<QuorvelAPI::TimeEntryResponse> entry = item.entry();
    const QString before
        = entry ? entrySummary(*entry, item.range().duration(), catalog) : QStringLiteral("Nothing tracked");
    QString after;
    if (results.size() >= 2) {
        QStringList summaries;
        for (const ReviewResult& result : results) summaries.append(resultSummary(result, catalog, time));
        after = QString::number(results.size()) + QStringLiteral(" entries: ") + summaries.join(QStringLiteral(", "));
    } else {
        if (!entry) after = QStringLiteral("a new entry, ");
        QStringList pieces;
        if (!results.empty())
            for (const ReviewResult::Piece& piece : results.front().pieces)
                pieces.append(pieceName(piece, catalog) + u' ' + QuorvelKit::Durations::short_(piece.seconds));
        after += pieces.join(QStringLiteral(", "));
    }
    return before + QStringLiteral(" becomes ") + after;
}

} // namespace ChangeLine

ChangeLineModel::ChangeLineModel(QObject* parent)
    : QObject(parent)
{
}

void ChangeLineModel::setInput(std::optional<ReviewItem> item, std::vector<ReviewResult> results,
                               const QuorvelKit::Catalog* catalog, std::optional<QuorvelKit::UserTime> time)
{
    m_item = std::move(item);
    m_input = std::move(results);
    m_catalog = catalog;
    m_time = std::move(time);
    recompute();
}

void ChangeLineModel::setSecondaryColor(const QColor& color)
{
    if (m_secondary == color) return;
    m_secondary = color;
    recompute();
}

void ChangeLineModel::recompute()
{
    if (!m_item || !m_catalog || !m_time) return;
    const QuorvelKit::Catalog& catalog = *m_catalog;
    const QuorvelKit::UserTime& time = *m_time;
    const ReviewItem& item = *m_item;
    const std::optional<QuorvelAPI::TimeEntryResponse> entry = item.entry();
    const bool multiple = m_input.size() >= 2;

    m_mode = multiple ? QStringLiteral("multiple") : QStringLiteral("single");
    const SplitOffer* offer = item.splitOffer();
    m_mark = offer && offer->suggestion.isWeak() ? QStringLiteral("secondary") : QStringLiteral("BrandText");
    m_hasEntry = entry.has_value();
    m_markerDots.clear();
    m_entryName.clear();
    m_entryDuration.clear();
    m_markerColor = m_secondary;
    m_marker = QStringLiteral("dot");
    if (entry) {
        if (QuorvelKit::isSplit(*entry)) {
            m_marker = QStringLiteral("dots");
            for (const QuorvelKit::SplitPart& part : QuorvelKit::splitParts(*entry)) {
                const QuorvelAPI::ProjectResponse* project = part.projectId ? catalog.project(part.projectId) : nullptr;
                m_markerDots.append(project ? project->color : QString());
            }
        } else if (const QuorvelAPI::ProjectResponse* project = catalog.project(entry->projectId)) {
            m_markerColor = colorFromHex(project->color);
        }
        m_entryName = ChangeLine::entryName(*entry, catalog);
        m_entryDuration = QuorvelKit::Durations::format(QuorvelKit::Durations::Format::hm, item.range().duration());
    }
    if (multiple)
        m_leadIn = QString::number(m_input.size()) + QStringLiteral(" entries:");
    else
        m_leadIn = entry ? QString() : QStringLiteral("New Entry");

    m_results.clear();
    for (const ReviewResult& result : m_input) {
        QVariantList pieces;
        QVariantList colors;
        QStringList names;
        for (const ReviewResult::Piece& piece : result.pieces) {
            const QColor color = piece.target ? EvidenceStrip::targetColor(*piece.target, catalog, m_secondary) : m_secondary;
            const QString name = ChangeLine::pieceName(piece, catalog);
            pieces.append(QVariantMap{
                {QStringLiteral("name"), name},
                {QStringLiteral("color"), color},
                {QStringLiteral("duration"), QuorvelKit::Durations::format(QuorvelKit::Durations::Format::hm, piece.seconds)},
            });
            colors.append(color);
            names.append(name);
        }
        m_results.append(QVariantMap{
            {QStringLiteral("pieces"), pieces},
            {QStringLiteral("colors"), colors},
            {QStringLiteral("names"), names.join(QStringLiteral(" \u00B7 "))},
            {QStringLiteral("times"), clockText(result.range.start, time) + u'\u2013' + clockText(result.range.end, time)},
        });
    }
    m_sentence = ChangeLine::sentence(item, m_input, catalog, time);
    const QVariantList shown{m_mode, m_mark, m_hasEntry, m_marker, m_markerColor, m_markerDots, m_entryName,
                             m_entryDuration, m_leadIn, m_results, m_sentence};
    if (shown == m_shown) return;
    m_shown = shown;
    emit changed();
}

} // namespace Quorvel

#include "moc_ChangeLineModel.cpp"
