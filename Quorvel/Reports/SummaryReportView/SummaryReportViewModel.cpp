/*
 * Feeds the summary report to a time chart, a donut and the tab's figures, and serves two menus
 * that choose how the report is grouped. Reports come in through `refresh()`, which runs on the
 * state's `summaryChanged`. Choices go out through `report()`, which emits `grouping` and writes
 * no settings itself, so the menu indexes, read from the settings on demand, move only once the
 * settings have changed.
 */
#include "Reports/SummaryReportView/SummaryReportViewModel.h"

#include "Reports/ReportCharts/DonutModel.h"
#include "Reports/ReportCharts/TimeChartModel.h"
#include "Reports/ReportsState.h"

#include <QVariantMap>

namespace Quorvel {

using QuorvelAPI::ReportGrouping;

namespace {

// The order of this list is the row order of the first menu; `chooseFirst()` turns a row back into
// a grouping by the same order.
std::vector<ReportGrouping> allGroupings() { return QuorvelAPI::allCases<ReportGrouping>(); }

} // namespace

SummaryReportViewModel::SummaryReportViewModel(QObject* parent)
    : ReportTabModel(parent)
    , m_chart(new TimeChartModel(this))
    , m_donut(new DonutModel(this))
{
}

SummaryReportViewModel::~SummaryReportViewModel() = default;

SummaryReportViewModel::Pair SummaryReportViewModel::pickFirst(Grouping, std::optional<Grouping> subGroupBy,
                                                               Grouping picked)
{
    // Picking the present second grouping as the first drops the second, so the pair does not name
    // one grouping twice. From A then B, picking B gives B alone, while picking C gives C then B.
    if (!subGroupBy || *subGroupBy == picked) return {picked, std::nullopt};
    return {picked, subGroupBy};
}

SummaryReportViewModel::Pair SummaryReportViewModel::pickSecond(Grouping groupBy, std::optional<Grouping> picked)
{
    return {groupBy, picked};
}

std::vector<ReportGrouping> SummaryReportViewModel::secondGroupings(Grouping groupBy)
{
    std::vector<ReportGrouping> groupings;
    for (ReportGrouping grouping : allGroupings())
        if (grouping != groupBy) groupings.push_back(grouping);
    return groupings;
}

QMetaObject::Connection SummaryReportViewModel::connectReport(ReportsState& state)
{
    // Having `this` as the context ends the connection when the model is destroyed, so the lambda
    // cannot run on a dead object.
    return connect(&state, &ReportsState::summaryChanged, this, [this] { refresh(); });
}

void SummaryReportViewModel::refresh()
{
    const ReportsState* state = reportsState();
    const QuorvelAPI::SummaryReport* report = state && state->summary() ? &*state->summary() : nullptr;
    m_hasReport = report != nullptr;
    // A report can be held and still have no groups, hence two separate flags.
    m_hasGroups = report && !report->groups.empty();
    if (report) {
        m_chart->setReport(report->buckets, report->resolution);
        m_donut->setReport(report->groups, report->totals.seconds);
        m_chartTitle = QStringLiteral("Time by ") + QuorvelAPI::enumText(report->resolution);
        setFigures(&report->totals, report->currency);
    } else {
        // Clears both charts, which would otherwise go on showing the previous report.
        m_chart->setReport({}, QuorvelAPI::ReportResolution::day);
        m_donut->setReport({}, 0);
        m_chartTitle = QStringLiteral("Time by day");
        setFigures(nullptr, QString());
    }
    emit changed();
}

QString SummaryReportViewModel::emptyText() const
{
    return QStringLiteral("No time tracked in this period")
        + (settings().hasFilters() ? QStringLiteral(" with these filters") : QString()) + u'.';
}

QStringList SummaryReportViewModel::groupingTitles() const
{
    QStringList titles;
    for (ReportGrouping grouping : allGroupings()) titles.append(QuorvelKit::ReportGroupings::title(grouping));
    return titles;
}

// The cast gives the right row only while the enum's values count up from 0 in the order of
// `allGroupings()`.
int SummaryReportViewModel::groupByIndex() const { return int(settings().effectiveGroupBy()); }

QVariantList SummaryReportViewModel::secondItems() const
{
    // "Nothing" takes row 0, so the groupings start at row 1; `secondIndex()` counts on this.
    QVariantList items{QVariantMap{{QStringLiteral("title"), QStringLiteral("Nothing")},
                                   {QStringLiteral("value"), QString()}}};
    for (ReportGrouping grouping : secondGroupings(settings().effectiveGroupBy()))
        items.append(QVariantMap{{QStringLiteral("title"), QuorvelKit::ReportGroupings::title(grouping)},
                                 {QStringLiteral("value"), QuorvelAPI::enumText(grouping)}});
    return items;
}

int SummaryReportViewModel::secondIndex() const
{
    const ReportGrouping groupBy = settings().effectiveGroupBy();
    const std::optional<ReportGrouping> second = settings().effectiveSubGroupBy();
    if (!second) return 0;
    // The second menu leaves out the first grouping, so a second equal to it has no row to mark.
    if (*second == groupBy) return -1;
    const auto groupings = secondGroupings(groupBy);
    // The added 1 skips the "Nothing" row: if the menu lists A and B after it and the second
    // grouping is B, `i` is 1 and the result is 2.
    for (std::size_t i = 0; i < groupings.size(); ++i)
        if (groupings[i] == *second) return int(i) + 1;
    return -1;
}

void SummaryReportViewModel::report(const Pair& pair)
{
    emit grouping(QuorvelAPI::enumText(pair.first),
                  pair.second ? QuorvelAPI::enumText(*pair.second) : QString());
}

void SummaryReportViewModel::chooseFirst(int index)
{
    const std::vector<ReportGrouping> groupings = allGroupings();
    // Keeps -1, or an index past the end, from reaching the vector; nothing is emitted then.
    if (index < 0 || index >= int(groupings.size())) return;
    report(pickFirst(settings().effectiveGroupBy(), settings().effectiveSubGroupBy(), groupings[size_t(index)]));
}

void SummaryReportViewModel::chooseSecond(const QString& value)
{
    // This menu passes a value, not an index, because its rows shift with the first grouping.
    report(pickSecond(settings().effectiveGroupBy(), QuorvelAPI::enumValue<ReportGrouping>(value)));
}

} // namespace Quorvel

#include "moc_SummaryReportViewModel.cpp"
