/*
 * Sends the summary, detailed and weekly report requests, exports them as files and manages saved
 * reports, with the member and group lists alongside. Settings and day range go through filtered
 * into a typed body, and the same body builders serve both the report calls and the exports. The
 * coroutines summaryOn, detailedOn and weeklyOn do the sending for both overloads of each report;
 * the cancellable overload gives them the client of a Cancellable instead of m_api. An export runs
 * from exportReport through exportCall to collected, which gathers the reply stream into a
 * DownloadedFile.
 */
#include "Connection/QuorvelClient.h"

#include "Connection/ExportFormat.h"
#include "Connection/IntegerRangeError.h"
#include "Connection/QuorvelClientCall.h"
#include "Operations/MemberOperations.h"
#include "Operations/ReportExportOperations.h"
#include "Operations/ReportOperations.h"
#include "Operations/SavedReportOperations.h"
#include "Reporting/DayRange.h"
#include "Reporting/ReportFilter.h"
#include "Reporting/ReportSettings.h"
#include "Reporting/ReportTab.h"

namespace QuorvelKit {

using namespace QuorvelAPI::Operations;
using QuorvelAPI::ReportGrouping;
using facade::expectOutcome;

namespace {

// Fills the filter keys that all three report requests share.
template <typename Request>
Request filtered(const ReportSettings& settings, const DayRange& range)
{
    // The fields are copied one by one by name, so Request must have every key set below. A new
    // shared filter key has to be added here to reach all three reports and their exports.
    const ReportFilter filter = ReportFilter::make(range, settings);
    Request r;
    r.from = filter.from;
    r.to = filter.to;
    r.userIds = filter.userIds;
    r.groupIds = filter.groupIds;
    r.projectIds = filter.projectIds;
    r.clientIds = filter.clientIds;
    r.tagIds = filter.tagIds;
    r.billable = filter.billable;
    r.description = filter.description;
    r.rounding = filter.rounding;
    // The checked value is stored, not the raw one. The label handed to the check is roundTo,
    // which differs from the request key roundingMinutes.
    r.roundingMinutes = IntegerRangeError::checked(filter.roundingMinutes, "roundTo");
    return r;
}

// Collects the file body, whatever its content type, up to the export limit.
template <typename Output>
QCoro::Task<DownloadedFile> collected(QCoro::Task<Output> call, QString fileName)
{
    // Holds whatever the try block throws, be it from the call, the outcome or the reading of the
    // body, so that it can be rethrown after the handler has ended.
    std::exception_ptr failure;
    try {
        const Output output = co_await std::move(call);
        // A shared pointer of its own keeps the stream alive during the co_await below. A null
        // stream is no failure: bytes stays empty and the file is returned with no content.
        const std::shared_ptr<QuorvelAPI::HTTPBody> body = output.ok().body.stream;
        QByteArray bytes;
        if (body) bytes = co_await body->collect(QuorvelClient::exportBodyLimit);
        co_return DownloadedFile{.bytes = std::move(bytes), .fileName = std::move(fileName)};
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after a failure, since the success path has already returned inside the try.
    // There is no co_return below, so this call has to throw.
    facade::rethrowNormalized(failure);
}

QCoro::Task<DownloadedFile> exportCall(const QuorvelAPI::Client& api, QString workspaceId,
                                       const ReportSettings& settings, const DayRange& range, const QString& format,
                                       QString fileName, ReportTab kind)
{
    // Pairs each tab with its own export operation and body builder. This is no coroutine, so the
    // reference parameters are read before it returns. The body is built before collected is
    // entered: an exception from a builder therefore skips rethrowNormalized and surfaces through
    // the task of exportReport.
    switch (kind) {
    case ReportTab::detailed:
        return collected(api.exportDetailedReport({.path = {std::move(workspaceId)},
                                                   .query = {format},
                                                   .body = {QuorvelClient::detailedBody(settings, range)}}),
                         std::move(fileName));
    case ReportTab::weekly:
        return collected(api.exportWeeklyReport({.path = {std::move(workspaceId)},
                                                 .query = {format},
                                                 .body = {QuorvelClient::weeklyBody(settings, range)}}),
                         std::move(fileName));
    // Summary leaves the switch for the return below, which gives every path a task. With no
    // default label, a compiler can warn when a new ReportTab value is not handled here.
    case ReportTab::summary: break;
    }
    return collected(api.exportSummaryReport({.path = {std::move(workspaceId)},
                                              .query = {format},
                                              .body = {QuorvelClient::summaryBody(settings, range)}}),
                     std::move(fileName));
}

// The three reports on a client. Coroutines: a body that cannot be built
// fails through the task, and nothing is sent.
QCoro::Task<QuorvelAPI::SummaryReport> summaryOn(QuorvelAPI::Client api, QString workspaceId,
                                                 ReportSettings settings, DayRange range)
{
    // Built outside expectOutcome, so an exception from the builder reaches the awaiting caller as
    // it was thrown.
    QuorvelAPI::SummaryReportRequest body = QuorvelClient::summaryBody(settings, range);
    // SummaryReport names both the response type in QuorvelAPI and the operation in
    // QuorvelAPI::Operations, so both are written in full. The detailed and weekly reports have
    // the same pair of names.
    QCoro::Task<QuorvelAPI::SummaryReport> call =
        expectOutcome(api.summaryReport({.path = {std::move(workspaceId)}, .body = {std::move(body)}}),
                      [](const QuorvelAPI::Operations::SummaryReport::Output& out) { return out.ok().body.json(); });
    co_return co_await std::move(call);
}

QCoro::Task<QuorvelAPI::DetailedReport> detailedOn(QuorvelAPI::Client api, QString workspaceId,
                                                   ReportSettings settings, DayRange range)
{
    // Two numbers are checked while this body is built, the rounding minutes and the page; the
    // other two reports check only the first.
    QuorvelAPI::DetailedReportRequest body = QuorvelClient::detailedBody(settings, range);
    QCoro::Task<QuorvelAPI::DetailedReport> call =
        expectOutcome(api.detailedReport({.path = {std::move(workspaceId)}, .body = {std::move(body)}}),
                      [](const QuorvelAPI::Operations::DetailedReport::Output& out) { return out.ok().body.json(); });
    co_return co_await std::move(call);
}

QCoro::Task<QuorvelAPI::WeeklyReport> weeklyOn(QuorvelAPI::Client api, QString workspaceId,
                                               ReportSettings settings, DayRange range)
{
    // The grouping sent may differ from the one in settings, because weeklyBody replaces
    // description.
    QuorvelAPI::WeeklyReportRequest body = QuorvelClient::weeklyBody(settings, range);
    QCoro::Task<QuorvelAPI::WeeklyReport> call =
        expectOutcome(api.weeklyReport({.path = {std::move(workspaceId)}, .body = {std::move(body)}}),
                      [](const QuorvelAPI::Operations::WeeklyReport::Output& out) { return out.ok().body.json(); });
    co_return co_await std::move(call);
}

} // namespace

// Grouping comes from the effective getters of settings, not from raw fields. Of the three bodies,
// this is the only one that sets a sub-grouping.
QuorvelAPI::SummaryReportRequest QuorvelClient::summaryBody(const ReportSettings& settings, const DayRange& range)
{
    auto r = filtered<QuorvelAPI::SummaryReportRequest>(settings, range);
    r.groupBy = settings.effectiveGroupBy();
    r.subGroupBy = settings.effectiveSubGroupBy();
    return r;
}

// Adds order and paging to the shared filter. Since exports use this builder too, they send the
// same sort, page and pageSize as the report call.
QuorvelAPI::DetailedReportRequest QuorvelClient::detailedBody(const ReportSettings& settings, const DayRange& range)
{
    auto r = filtered<QuorvelAPI::DetailedReportRequest>(settings, range);
    r.sort = settings.sort.value_or(QuorvelAPI::ReportSort::date);
    // The setting says ascending while the request says descending, so the flag is inverted. An
    // unset asc counts as false and gives descending true; asc true gives descending false. With
    // no settings at all, the order is therefore by date, descending.
    r.descending = !settings.asc.value_or(false);
    // Pages count from 1 here: an unset page asks for page 1.
    r.page = IntegerRangeError::checked(settings.page.value_or(1), "page");
    r.pageSize = ReportSettings::pageSize;
    return r;
}

QuorvelAPI::WeeklyReportRequest QuorvelClient::weeklyBody(const ReportSettings& settings, const DayRange& range)
{
    auto r = filtered<QuorvelAPI::WeeklyReportRequest>(settings, range);
    const ReportGrouping groupBy = settings.effectiveGroupBy();
    // The weekly request never groups by description: that choice becomes project, and any other
    // grouping passes unchanged. The settings themselves are not altered, so a summary made from
    // them still groups by description.
    r.groupBy = groupBy == ReportGrouping::description ? ReportGrouping::project : groupBy;
    return r;
}

// Joins quorvel, the tab's name, the first day, the word to and the last day with hyphens, then
// adds a dot and the raw format value. Only the two dates of the filter are used, so default
// settings are enough to build it.
QString QuorvelClient::reportFileName(ReportTab kind, const DayRange& range, ExportFormat format)
{
    const ReportFilter days = ReportFilter::make(range, ReportSettings{});
    return QStringLiteral("quorvel-") + ReportTabs::name(kind) + QLatin1Char('-') + days.from
        + QStringLiteral("-to-") + days.to + QLatin1Char('.') + ExportFormats::rawValue(format);
}

QCoro::Task<QuorvelAPI::SummaryReport> QuorvelClient::summaryReport(QString workspaceId, ReportSettings settings,
                                                                    DayRange range) const
{
    // The arguments move into the coroutine frame of summaryOn. This function is no coroutine, so
    // its own parameters end as soon as it returns the task.
    return summaryOn(m_api, std::move(workspaceId), std::move(settings), std::move(range));
}

QCoro::Task<QuorvelAPI::DetailedReport> QuorvelClient::detailedReport(QString workspaceId, ReportSettings settings,
                                                                      DayRange range) const
{
    return detailedOn(m_api, std::move(workspaceId), std::move(settings), std::move(range));
}

QCoro::Task<QuorvelAPI::WeeklyReport> QuorvelClient::weeklyReport(QString workspaceId, ReportSettings settings,
                                                                  DayRange range) const
{
    return weeklyOn(m_api, std::move(workspaceId), std::move(settings), std::move(range));
}

QCoro::Task<QuorvelAPI::SummaryReport> QuorvelClient::summaryReport(QString workspaceId, ReportSettings settings,
                                                                    DayRange range, CancelToken cancel) const
{
    // The request must go out on call.api, the client that belongs with call.abort. Sending it on
    // m_api would leave the abort handle without the request it is meant for. The detailed and
    // weekly overloads below follow the same pattern.
    const facade::Cancellable call(m_api, cancel);
    return facade::untilCancelled(cancel, call.abort,
                                  summaryOn(call.api, std::move(workspaceId), std::move(settings), std::move(range)));
}

QCoro::Task<QuorvelAPI::DetailedReport> QuorvelClient::detailedReport(QString workspaceId, ReportSettings settings,
                                                                      DayRange range, CancelToken cancel) const
{
    const facade::Cancellable call(m_api, cancel);
    return facade::untilCancelled(cancel, call.abort,
                                  detailedOn(call.api, std::move(workspaceId), std::move(settings), std::move(range)));
}

QCoro::Task<QuorvelAPI::WeeklyReport> QuorvelClient::weeklyReport(QString workspaceId, ReportSettings settings,
                                                                  DayRange range, CancelToken cancel) const
{
    const facade::Cancellable call(m_api, cancel);
    return facade::untilCancelled(cancel, call.abort,
                                  weeklyOn(call.api, std::move(workspaceId), std::move(settings), std::move(range)));
}

QCoro::Task<DownloadedFile> QuorvelClient::exportReport(QString workspaceId, ReportSettings settings, DayRange range,
                                                        ExportFormat format) const
{
    // The tab is worked out once and used for both the file name and the choice of export
    // operation, so the two cannot disagree.
    const ReportTab kind = settings.effectiveTab();
    QString fileName = reportFileName(kind, range, format);
    const QString query = ExportFormats::rawValue(format);
    // The call is made before the co_await: no temporaries live across it.
    QCoro::Task<DownloadedFile> call = exportCall(m_api, std::move(workspaceId), settings, range, query,
                                                  std::move(fileName), kind);
    co_return co_await std::move(call);
}

QCoro::Task<std::vector<QuorvelAPI::SavedReportResponse>> QuorvelClient::listSavedReports(QString workspaceId) const
{
    return expectOutcome(m_api.listSavedReports({.path = {std::move(workspaceId)}}),
                         [](const ListSavedReports::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<QuorvelAPI::SavedReportResponse> QuorvelClient::saveReport(ReportSettings settings, QString name,
                                                                       std::optional<QString> id,
                                                                       QString workspaceId) const
{
    // Summary is the starting value, so any tab other than detailed or weekly is saved as a
    // summary. The test reads settings.tab itself, whereas exportReport asks effectiveTab.
    QuorvelAPI::ReportKind kind = QuorvelAPI::ReportKind::summary;
    if (settings.tab == ReportTab::detailed) kind = QuorvelAPI::ReportKind::detailed;
    else if (settings.tab == ReportTab::weekly) kind = QuorvelAPI::ReportKind::weekly;
    // The settings are stored whole as JSON text in parameters; kind repeats the tab as a separate
    // field.
    QuorvelAPI::SavedReportRequest body{.name = std::move(name), .kind = kind, .parameters = settings.jsonText()};
    // The presence of an id decides between creating and updating. Creating expects the created
    // outcome and updating expects ok, so the two need separate lambdas. An id that is present but
    // empty still takes the update path.
    if (!id)
        return expectOutcome(m_api.createSavedReport({.path = {std::move(workspaceId)}, .body = {std::move(body)}}),
                             [](const CreateSavedReport::Output& out) { return out.created().body.json(); });
    return expectOutcome(
        m_api.updateSavedReport({.path = {.workspaceId = std::move(workspaceId), .reportId = *id}, .body = {std::move(body)}}),
        [](const UpdateSavedReport::Output& out) { return out.ok().body.json(); });
}

// The reply has no body to return; noContent is called only for the outcome, and its result is
// dropped.
QCoro::Task<void> QuorvelClient::deleteSavedReport(QString reportId, QString workspaceId) const
{
    return expectOutcome(
        m_api.deleteSavedReport({.path = {.workspaceId = std::move(workspaceId), .reportId = std::move(reportId)}}),
        [](const DeleteSavedReport::Output& out) { (void)out.noContent(); });
}

QCoro::Task<std::vector<QuorvelAPI::MemberResponse>> QuorvelClient::listMembers(QString workspaceId) const
{
    return expectOutcome(m_api.listMembers({.path = {std::move(workspaceId)}}),
                         [](const ListMembers::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<std::vector<QuorvelAPI::GroupResponse>> QuorvelClient::listGroups(QString workspaceId) const
{
    return expectOutcome(m_api.listGroups({.path = {std::move(workspaceId)}}),
                         [](const ListGroups::Output& out) { return out.ok().body.json(); });
}

} // namespace QuorvelKit
