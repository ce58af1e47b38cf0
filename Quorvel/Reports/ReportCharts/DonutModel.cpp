/*
 * Converts a summary report's groups into ring sectors and publishes them twice, as a list model
 * and as a plain list of maps, along with the total's text. Both forms are built from the same
 * rows in one `setReport` call, so they agree in order, seconds and colour.
 */
#include "Reports/ReportCharts/DonutModel.h"

#include "Reporting/ReportFormat.h"
#include "Support/Assign.h"
#include "Time/Durations.h"

#include <QVariantMap>

namespace Quorvel {

DonutSectorList::DonutSectorList(QObject* parent)
    : IdListModel({role<&DonutSector::id>("key"), role<&DonutSector::seconds>("seconds"),
                   role<&DonutSector::color>("color")},
                  parent)
{
}

DonutModel::DonutModel(QObject* parent)
    : QObject(parent)
    , m_sectors(new DonutSectorList(this))
    , m_totalText(QuorvelKit::Durations::short_(0))
{
}

void DonutModel::setReport(const std::vector<QuorvelAPI::SummaryGroup>& groups, qint64 total)
{
    std::vector<DonutSector> rows;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        // The position `i` is passed along with the group's own colour, so reordering the groups
        // can change the colours chosen by position.
        rows.push_back({g.key, double(g.seconds),
                        QuorvelKit::ReportFormat::groupColor(g.key, g.color, i).value_or(QStringLiteral("none"))});
    }
    QVariantList slices;
    for (const DonutSector& sector : rows)
        slices.append(QVariantMap{{QStringLiteral("key"), sector.id},
                                  {QStringLiteral("seconds"), sector.seconds},
                                  {QStringLiteral("color"), sector.color}});
    // The slices are copied out of `rows` before this point, because `setRows` below takes the
    // rows by move.
    QuorvelKit::assign(this, m_slices, std::move(slices), &DonutModel::slicesChanged);
    m_sectors->setRows(std::move(rows));
    QuorvelKit::assign(this, m_totalText, QuorvelKit::Durations::short_(double(total)),
                       &DonutModel::totalTextChanged);
}

} // namespace Quorvel

#include "moc_DonutModel.cpp"
