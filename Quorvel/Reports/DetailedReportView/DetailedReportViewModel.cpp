/*
 * Turns the detailed report held by ReportsState into finished texts for the table, and clicks
 * into new report settings. refresh() runs when detailedChanged fires; it rebuilds the flags, rows
 * and pager together and then emits changed once, so readers see one consistent set. Clicks go the
 * other way: a static rule takes a copy of the settings, edits it and hands it to writeSettings.
 * Defaults are stored as absent, so sorting by date, descending order and going back to page 1
 * leave sort, asc and page empty.
 */
#include "Reports/DetailedReportView/DetailedReportViewModel.h"
#include "Kit/ClockText.h"

#include "Records/DetailedReport.h"
#include "Records/WorkspaceSummary.h"
#include "Reporting/ReportFormat.h"
#include "Reporting/ReportSettings.h"
#include "Reports/ReportsState.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"

#include <QVariantMap>

#include <algorithm>
#include <limits>

namespace Quorvel {

using QuorvelAPI::ReportSort;
using QuorvelKit::ReportSettings;

// The quoted names are the roles QML delegates read, so a rename here must be matched there. The
// id goes out as entryId because id is reserved in QML.
DetailedRowList::DetailedRowList(QObject* parent)
    : IdListModel({role<&DetailedRow::id>("entryId"), role<&DetailedRow::description>("description"),
                   role<&DetailedRow::noDescription>("noDescription"), role<&DetailedRow::hasProject>("hasProject"),
                   role<&DetailedRow::projectName>("projectName"), role<&DetailedRow::projectColor>("projectColor"),
                   role<&DetailedRow::projectDetail>("projectDetail"), role<&DetailedRow::day>("day"),
                   role<&DetailedRow::times>("times"), role<&DetailedRow::duration>("duration"),
                   role<&DetailedRow::amount>("amount"), role<&DetailedRow::billable>("billable"),
                   role<&DetailedRow::tags>("tags"), role<&DetailedRow::userName>("userName")},
                  parent)
{
}

DetailedReportViewModel::DetailedReportViewModel(QObject* parent)
    : ReportTabModel(parent)
    , m_rows(new DetailedRowList(this))
{
}

DetailedReportViewModel::~DetailedReportViewModel() = default;

// ---- Pure rules ----

bool DetailedReportViewModel::isCompact(double width, bool member, bool amount)
{
    // With both columns the limit is 616 + 142 + 102 = 860, so a width of 859 is compact and 860
    // is not.
    const double limit = 616 + (member ? 142 : 0) + (amount ? 102 : 0);
    return width > 0 && width < limit;
}

ReportSettings DetailedReportViewModel::sortedBy(ReportSettings settings, ReportSort key)
{
    // Absent settings mean date, descending; an asc of false counts as descending too. From empty
    // settings, a click on duration stores sort = duration with asc absent, a second click sets
    // asc = true and a third clears it again.
    const ReportSort current = settings.sort.value_or(ReportSort::date);
    const bool ascending = settings.asc == true;
    if (key == current) {
        settings.asc = ascending ? std::nullopt : std::optional<bool>(true);
    } else {
        const bool descendingFirst = key == ReportSort::date || key == ReportSort::duration;
        settings.asc = descendingFirst ? std::nullopt : std::optional<bool>(true);
    }
    settings.sort = key == ReportSort::date ? std::nullopt : std::optional<ReportSort>(key);
    // The old page number would show unrelated entries under the new order, so the table starts
    // again at the first page.
    settings.page.reset();
    return settings;
}

QString DetailedReportViewModel::sortLabel(const ReportSettings& settings, ReportSort key)
{
    const QString title = QuorvelKit::ReportSorts::title(key);
    if (settings.sort.value_or(ReportSort::date) != key) return QStringLiteral("Sort by ") + title;
    return title + QStringLiteral(", sorted ")
        + (settings.asc == true ? QStringLiteral("ascending") : QStringLiteral("descending"));
}

DetailedReportViewModel::Pager DetailedReportViewModel::pager(qint64 page, qint64 pageSize, qint64 totalCount,
                                                              qint64 pageCount)
{
    Pager p;
    // Page and size are both held to the 32-bit range so that their product fits in 64 bits. Page
    // 3 of size 50 among 120 entries gives first = 2 * 50 + 1 = 101 and last = min(150, 120) =
    // 120.
    p.page = std::clamp<qint64>(page, 1, std::numeric_limits<qint32>::max());
    p.pageCount = std::max<qint64>(pageCount, 1);
    const qint64 size = std::clamp<qint64>(pageSize, 0, std::numeric_limits<qint32>::max());
    const qint64 first = (p.page - 1) * size + 1;
    const qint64 last = std::min(p.page * size, totalCount);
    p.range = QString::asprintf("%lld–%lld of %lld entries", static_cast<long long>(first),
                                static_cast<long long>(last), static_cast<long long>(totalCount));
    p.pageText = QString::asprintf("Page %lld of %lld", static_cast<long long>(p.page),
                                   static_cast<long long>(p.pageCount));
    return p;
}

ReportSettings DetailedReportViewModel::previousPage(ReportSettings settings)
{
    // Page 3 becomes 2, while page 2, page 1 and an absent page all end up absent.
    const qint64 page = settings.page.value_or(1) - 1;
    if (page >= 2) settings.page = page;
    else settings.page.reset();
    return settings;
}

ReportSettings DetailedReportViewModel::nextPage(ReportSettings settings)
{
    // An absent page counts as 1, so the first step gives 2. There is no upper limit here; goOn()
    // checks that before calling.
    settings.page = std::max<qint64>(settings.page.value_or(1), 1) + 1;
    return settings;
}

DetailedRow DetailedReportViewModel::row(const QuorvelAPI::DetailedEntry& entry, const QString& currency,
                                         const QuorvelKit::UserTime& time)
{
    DetailedRow r;
    r.id = entry.id;
    r.noDescription = entry.description.isEmpty();
    r.description = r.noDescription ? QStringLiteral("No description") : entry.description;
    r.hasProject = entry.projectName.has_value();
    if (r.hasProject) {
        r.projectName = *entry.projectName;
        r.projectColor = entry.projectColor.value_or(QStringLiteral("#888888"));
        r.projectDetail = entry.taskName ? *entry.taskName : entry.clientName.value_or(QString());
    }
    // The day is that of the start in the user's time, so an entry that runs past midnight stays
    // under the day it began.
    r.day = time.formatDate(time.startOfDay(time.dayKey(entry.start)), QStringLiteral("d MMMM yyyy"));
    const QString clock = clockPattern(time);
    r.times = time.formatDate(entry.start, clock) + QStringLiteral(" – ") + time.formatDate(entry.stop, clock);
    // Taken from the entry's own seconds, not worked out from the two times above.
    r.duration = QuorvelKit::Durations::format(time.durationFormat(), double(entry.seconds));
    r.amount = QuorvelKit::ReportFormat::money(entry.amount, currency);
    r.billable = entry.isBillable;
    for (const QString& tag : entry.tags) r.tags.append(tag);
    r.userName = entry.userName;
    return r;
}

// ---- State ----

QMetaObject::Connection DetailedReportViewModel::connectReport(ReportsState& state)
{
    // With this as the context object, Qt drops the connection when the model is destroyed, so the
    // lambda can't run on a dead model.
    return connect(&state, &ReportsState::detailedChanged, this, [this] { refresh(); });
}

void DetailedReportViewModel::refresh()
{
    const ReportsState* state = reportsState();
    const QuorvelAPI::DetailedReport* report = state && state->detailed() ? &*state->detailed() : nullptr;
    QuorvelKit::Tracker* t = tracker();
    m_hasReport = report != nullptr;
    m_showsMember = t && t->workspace().role == QuorvelAPI::WorkspaceRole::admin;
    // The Amount column depends on the report's totals, not on single entries, so the column stays
    // in place for an entry without an amount.
    m_showsAmount = report && report->totals.amount.has_value();
    m_isEmpty = !report || report->entries.empty();
    std::vector<DetailedRow> rows;
    if (report && t)
        for (const auto& entry : report->entries) rows.push_back(row(entry, report->currency, t->time()));
    m_rows->setRows(std::move(rows));
    m_pager = report ? pager(settings().page.value_or(1), report->pageSize, report->totalCount,
                             QuorvelAPI::pageCount(*report))
                     : Pager{};
    setFigures(report ? &report->totals : nullptr, report ? report->currency : QString());
    emit changed();
}

void DetailedReportViewModel::setWidth(double width)
{
    // Setting the same width again emits nothing, which keeps a layout that reports its width
    // repeatedly from waking every binding.
    if (width == m_width) return;
    m_width = width;
    emit changed();
}

QVariantList DetailedReportViewModel::sortHeaders() const
{
    const ReportSettings& s = settings();
    const ReportSort current = s.sort.value_or(ReportSort::date);
    QVariantList headers;
    for (ReportSort key : QuorvelAPI::allCases<ReportSort>()) {
        if (key == ReportSort::user && !m_showsMember) continue;
        // The ascending flag is true only on the active header, even though asc is one setting for
        // the whole table.
        headers.append(QVariantMap{{QStringLiteral("key"), QuorvelAPI::enumText(key)},
                                   {QStringLiteral("title"), QuorvelKit::ReportSorts::title(key)},
                                   {QStringLiteral("active"), key == current},
                                   {QStringLiteral("ascending"), key == current && s.asc == true},
                                   {QStringLiteral("accessibleName"), sortLabel(s, key)}});
    }
    return headers;
}

QString DetailedReportViewModel::emptyText() const
{
    return QStringLiteral("No time entries in this period")
        + (settings().hasFilters() ? QStringLiteral(" with these filters") : QString()) + u'.';
}

void DetailedReportViewModel::sortBy(const QString& key)
{
    // A name that matches no sort writes nothing.
    if (const auto sort = QuorvelAPI::enumValue<ReportSort>(key)) writeSettings(sortedBy(settings(), *sort));
}

void DetailedReportViewModel::goBack()
{
    // The check uses the pager from the last refresh, while the new page is counted from the
    // current settings.
    if (canGoBack()) writeSettings(previousPage(settings()));
}

void DetailedReportViewModel::goOn()
{
    if (canGoOn()) writeSettings(nextPage(settings()));
}

} // namespace Quorvel

#include "moc_DetailedReportViewModel.cpp"
