/*
 * Turns the weekly report held by ReportsState into a grid of finished texts, and a pick in the
 * grouping menu into new report settings. refresh() runs when weeklyChanged fires; it rebuilds the
 * day headers, lines and totals, and emits changed last. gridCells() then flattens those stored
 * parts into one list for a grid that fills line by line, so the cells of each line must add up to
 * columnCount(). The grouping helpers share one reduced list of groupings, and the menu's titles,
 * its current index and the index passed to chooseGrouping() all refer to positions in it.
 */
#include "Reports/DetailedReportView/WeeklyReportViewModel.h"

#include "Records/WeeklyReport.h"
#include "Reporting/ReportFormat.h"
#include "Reporting/ReportSettings.h"
#include "Reports/ReportsState.h"
#include "Time/DayKey.h"
#include "Workspace/Tracker.h"

#include <QVariantMap>

namespace Quorvel {

using QuorvelAPI::ReportGrouping;
namespace ReportFormat = QuorvelKit::ReportFormat;

// The row's key goes out as key rather than id, which is reserved in QML. Delegates read these
// role names as written.
WeeklyGridLineList::WeeklyGridLineList(QObject* parent)
    : IdListModel({role<&WeeklyGridLine::id>("key"), role<&WeeklyGridLine::name>("name"),
                   role<&WeeklyGridLine::detail>("detail"), role<&WeeklyGridLine::isNone>("isNone"),
                   role<&WeeklyGridLine::color>("color"), role<&WeeklyGridLine::cells>("cells"),
                   role<&WeeklyGridLine::dimmed>("dimmed"), role<&WeeklyGridLine::total>("total"),
                   role<&WeeklyGridLine::amount>("amount")},
                  parent)
{
}

WeeklyReportViewModel::WeeklyReportViewModel(QObject* parent)
    : ReportTabModel(parent)
    , m_lines(new WeeklyGridLineList(this))
{
}

WeeklyReportViewModel::~WeeklyReportViewModel() = default;

ReportGrouping WeeklyReportViewModel::effectiveGrouping(const QuorvelKit::ReportSettings& settings)
{
    // The settings can hold description, which the weekly menu doesn't offer, so it is read as
    // project here without changing what is stored.
    const ReportGrouping grouping = settings.groupBy.value_or(ReportGrouping::project);
    return grouping == ReportGrouping::description ? ReportGrouping::project : grouping;
}

std::vector<ReportGrouping> WeeklyReportViewModel::groupings()
{
    std::vector<ReportGrouping> all = QuorvelAPI::allCases<ReportGrouping>();
    std::erase(all, ReportGrouping::description);
    return all;
}

QString WeeklyReportViewModel::dayHeader(const QString& day)
{
    const auto key = QuorvelKit::DayKey::parse(day);
    return key ? key->formatted(QStringLiteral("EEE d")) : day;
}

QString WeeklyReportViewModel::cellText(qint64 seconds, QuorvelKit::Durations::Format format)
{
    // Zero and negative counts give the dash. refresh() dims a cell by the same limit, seconds <
    // 1, so the two must change together.
    return seconds >= 1 ? QuorvelKit::Durations::format(format, double(seconds)) : QStringLiteral("\u2013");
}

QStringList WeeklyReportViewModel::groupingTitles() const
{
    QStringList titles;
    for (ReportGrouping grouping : groupings()) titles.append(QuorvelKit::ReportGroupings::title(grouping));
    return titles;
}

int WeeklyReportViewModel::groupingIndex() const
{
    const auto all = groupings();
    // The search uses the effective grouping, so absent settings and description both select the
    // entry for project. The fallback of 0 keeps the index valid if nothing matches.
    const auto found = std::find(all.begin(), all.end(), effectiveGrouping(settings()));
    return found == all.end() ? 0 : int(found - all.begin());
}

QString WeeklyReportViewModel::groupingTitle() const
{
    return QuorvelKit::ReportGroupings::title(effectiveGrouping(settings()));
}

QString WeeklyReportViewModel::emptyText() const
{
    return QStringLiteral("No time tracked this week")
        + (settings().hasFilters() ? QStringLiteral(" with these filters") : QString()) + u'.';
}

QVariantList WeeklyReportViewModel::gridCells() const
{
    // With 7 days and the Amount column this is 7 + 2 + 1 = 10: one label, seven days, the total
    // and the amount. Without a report it is 2, and the grid holds only a two-cell header, a
    // divider and the empty message.
    const int columns = columnCount();
    QVariantList cells;
    const auto text = [&cells](const QString& t, const QString& line, bool leading = false,
                               const QString& weight = QStringLiteral("normal"), bool secondary = false) {
        cells.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("text")},
                                 {QStringLiteral("text"), t},
                                 {QStringLiteral("span"), 1},
                                 {QStringLiteral("leading"), leading},
                                 {QStringLiteral("line"), line},
                                 {QStringLiteral("weight"), weight},
                                 {QStringLiteral("secondary"), secondary}});
    };
    // A spanning cell fills a whole line by itself, so it must be added only after a complete
    // line; otherwise the following cells shift out of their columns. It carries no line, weight
    // or secondary value.
    const auto spanning = [&cells, columns](const QString& kind, const QString& t = QString()) {
        cells.append(QVariantMap{{QStringLiteral("kind"), kind}, {QStringLiteral("text"), t},
                                 {QStringLiteral("span"), columns}});
    };
    const QString header = QStringLiteral("header");
    text(groupingTitle(), header, true);
    for (const QString& day : m_dayHeaders) text(day, header);
    text(QStringLiteral("Total"), header);
    if (m_showsAmount) text(QStringLiteral("Amount"), header);
    spanning(QStringLiteral("divider"));
    if (m_isEmpty) spanning(QStringLiteral("empty"), emptyText());
    for (const WeeklyGridLine& line : m_lines->rows()) {
        // The label takes the first column of its line and has a name and detail in place of text.
        cells.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("label")},
                                 {QStringLiteral("span"), 1},
                                 {QStringLiteral("name"), line.name},
                                 {QStringLiteral("detail"), line.detail},
                                 {QStringLiteral("color"), line.color},
                                 {QStringLiteral("isNone"), line.isNone},
                                 {QStringLiteral("line"), QStringLiteral("row")}});
        // cells and dimmed are filled in pairs by refresh(), so one index serves both.
        for (int d = 0; d < line.cells.size(); ++d)
            text(line.cells[d], QStringLiteral("row"), false, QStringLiteral("normal"), line.dimmed[d].toBool());
        text(line.total, QStringLiteral("row"), false, QStringLiteral("semibold"));
        if (m_showsAmount) text(line.amount, QStringLiteral("row"));
        spanning(QStringLiteral("divider"));
    }
    // The totals line appears whenever there is a report, even one without rows, and has no
    // divider after it.
    if (m_hasReport) {
        const QString total = QStringLiteral("total");
        text(QStringLiteral("Total"), total, true, QStringLiteral("semibold"));
        for (int d = 0; d < m_totalCells.size(); ++d)
            text(m_totalCells[d], total, false, QStringLiteral("semibold"), m_totalDimmed[d].toBool());
        text(m_total, total, false, QStringLiteral("bold"));
        if (m_showsAmount) text(m_totalAmount, total, false, QStringLiteral("semibold"));
    }
    return cells;
}

void WeeklyReportViewModel::chooseGrouping(int index)
{
    const auto all = groupings();
    // An index outside the menu, such as the -1 of an empty selection, writes nothing.
    if (index < 0 || index >= int(all.size())) return;
    // A copy with only groupBy changed, so filters and the other settings carry over.
    QuorvelKit::ReportSettings next = settings();
    next.groupBy = all[size_t(index)];
    writeSettings(std::move(next));
}

QMetaObject::Connection WeeklyReportViewModel::connectReport(ReportsState& state)
{
    return connect(&state, &ReportsState::weeklyChanged, this, [this] { refresh(); });
}

void WeeklyReportViewModel::refresh()
{
    const ReportsState* state = reportsState();
    const QuorvelAPI::WeeklyReport* report = state && state->weekly() ? &*state->weekly() : nullptr;
    const QuorvelKit::Tracker* t = tracker();
    // Without a tracker there is no user preference to read, so durations fall back to hms.
    const auto format = t ? t->time().durationFormat() : QuorvelKit::Durations::Format::hms;
    m_hasReport = report != nullptr;
    m_showsAmount = report && report->totals.amount.has_value();
    m_isEmpty = !report || report->rows.empty();
    // These lists are appended to below, so without clearing them each refresh would add another
    // week's columns.
    m_dayHeaders.clear();
    m_totalCells.clear();
    m_totalDimmed.clear();
    std::vector<WeeklyGridLine> lines;
    if (report) {
        for (const QString& day : report->days) m_dayHeaders.append(dayHeader(day));
        // One cell per day whatever the lists' lengths, so the grid's lines
        // keep their columns (a missing count reads as none).
        const std::size_t dayCount = report->days.size();
        // Reads a count past the end of its list as 0. With 7 days and a row of 5 counts, the last
        // two cells show the dash and are dimmed.
        const auto at = [](const std::vector<qint64>& counts, std::size_t i) {
            return i < counts.size() ? counts[i] : qint64(0);
        };
        for (std::size_t d = 0; d < dayCount; ++d) {
            const qint64 seconds = at(report->dayTotals, d);
            m_totalCells.append(cellText(seconds, format));
            m_totalDimmed.append(seconds < 1);
        }
        for (std::size_t i = 0; i < report->rows.size(); ++i) {
            const auto& row = report->rows[i];
            WeeklyGridLine line;
            line.id = row.key;
            line.name = row.name;
            line.detail = row.detail.value_or(QString());
            // The row that stands for no group is recognised by its key, not by its name.
            line.isNone = row.key == u"none";
            line.color = ReportFormat::groupColor(row.key, row.color, i).value_or(QStringLiteral("none"));
            for (std::size_t d = 0; d < dayCount; ++d) {
                const qint64 seconds = at(row.days, d);
                line.cells.append(cellText(seconds, format));
                line.dimmed.append(seconds < 1);
            }
            // The line's total comes from the report, not from adding up the cells, and skips
            // cellText(), so a total of zero is formatted as a duration and not shown as a dash.
            line.total = QuorvelKit::Durations::format(format, double(row.seconds));
            line.amount = ReportFormat::money(row.amount, report->currency);
            lines.push_back(std::move(line));
        }
        m_total = QuorvelKit::Durations::format(format, double(report->totals.seconds));
        m_totalAmount = ReportFormat::money(report->totals.amount, report->currency);
    } else {
        // The totals are plain texts kept between refreshes, so they are emptied here or the last
        // report's figures would remain.
        m_total.clear();
        m_totalAmount.clear();
    }
    // gridCells() reads its lines from this list, so the list has to be filled before changed is
    // emitted.
    m_lines->setRows(std::move(lines));
    setFigures(report ? &report->totals : nullptr, report ? report->currency : QString());
    emit changed();
}

} // namespace Quorvel

#include "moc_WeeklyReportViewModel.cpp"
