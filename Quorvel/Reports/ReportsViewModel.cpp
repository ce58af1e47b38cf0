/*
 * Drives a report screen: it binds a ReportsState, turns changes of settings or data revision into
 * load passes and writes the server's answers back into that state. A change reaches
 * requestMayHaveChanged(), which starts runShown(); from there showReport(), runPass() and
 * runLoad() lead to fetch(), and the stored result comes back to listeners through the state's
 * signals. At most one pass is current, decided by m_generation and m_passCancel, while the lists
 * run under m_listsCancel. Passes start from changes only between shown() and hidden(), and bind()
 * repeats that pair around a swap of state.
 */
#include "Reports/ReportsViewModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Records/DetailedReport.h"
#include "Records/GroupResponse.h"
#include "Records/MemberResponse.h"
#include "Records/SummaryReport.h"
#include "Records/WeeklyReport.h"
#include "Reports/FileDialogSavePanel.h"
#include "Reports/ReportsState.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Assign.h"
#include "Support/Async.h"
#include "Support/Overloaded.h"
#include "Support/Performance.h"
#include "Support/UserDefaults.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <QCoroTask>

#include <variant>

namespace Quorvel {

using QuorvelAPI::DetailedReport;
using QuorvelAPI::SummaryReport;
using QuorvelAPI::WeeklyReport;
using QuorvelKit::Attempt;
using QuorvelKit::CancelToken;
using QuorvelKit::ReportTab;
using ReportsView::Request;

namespace {

using Report = std::variant<SummaryReport, DetailedReport, WeeklyReport>;

// The server's report for the request's tab, aborted when `cancel` is cancelled.
QCoro::Task<Report> fetch(std::shared_ptr<QuorvelKit::QuorvelClient> client, QString workspaceId, Request request,
                          CancelToken cancel)
{
    // The parameters are taken by value, so the coroutine keeps its own client and request while
    // suspended. The summary case leaves the switch and shares the return below it.
    switch (request.settings.effectiveTab()) {
    case ReportTab::detailed: {
        QCoro::Task<DetailedReport> call = client->detailedReport(workspaceId, request.settings, request.range, cancel);
        co_return Report(co_await std::move(call));
    }
    case ReportTab::weekly: {
        QCoro::Task<WeeklyReport> call = client->weeklyReport(workspaceId, request.settings, request.range, cancel);
        co_return Report(co_await std::move(call));
    }
    case ReportTab::summary: break;
    }
    QCoro::Task<SummaryReport> call = client->summaryReport(workspaceId, request.settings, request.range, cancel);
    co_return Report(co_await std::move(call));
}

} // namespace

namespace {

// What an unbound reports model holds: the empty settings, kept nowhere.
std::shared_ptr<ReportsState> unboundReportsState()
{
    // Each call builds a separate state, so two unbound models share nothing. It also keeps
    // m_state non-null, which the methods that dereference it without a check rely on.
    return std::make_shared<ReportsState>(QString(), std::make_shared<QuorvelKit::MemoryUserDefaults>());
}

} // namespace

ReportsViewModel::ReportsViewModel(QObject* parent)
    : ReportsViewModel(unboundReportsState(), nullptr, nullptr, Timings{}, parent)
{
}

ReportsViewModel::ReportsViewModel(std::shared_ptr<ReportsState> state, QuorvelKit::Tracker* tracker,
                                   std::shared_ptr<QuorvelKit::QuorvelClient> client, Timings timings,
                                   QObject* parent)
    : ActionModel(parent)
    , m_timings(timings)
{
    // Made once on the model itself and not through m_stateConnections, so it outlives every later
    // bind().
    connect(this, &ReportsViewModel::loadErrorChanged, this, &ReportsViewModel::screenChanged);
    bind(std::move(state), tracker, std::move(client));
}

ReportsViewModel::ReportsViewModel(std::shared_ptr<ReportsState> state, QuorvelKit::Tracker* tracker,
                                   std::shared_ptr<QuorvelKit::QuorvelClient> client, QObject* parent)
    : ReportsViewModel(std::move(state), tracker, std::move(client), Timings{}, parent)
{
}

ReportsViewModel::~ReportsViewModel()
{
    // Suspended passes hold a QPointer to the model, not ownership; cancelling ends their waiting
    // early, and the null pointer stops them from touching the model afterwards.
    m_passCancel.cancel();
    m_listsCancel.cancel();
}

AppModel* ReportsViewModel::app() const { return m_app; }

QuorvelKit::Tracker* ReportsViewModel::tracker() const { return m_trackerInput; }

// Null without a tracker, so callers don't mistake the placeholder state for a real one.
ReportsState* ReportsViewModel::boundState() const { return m_tracker ? m_state.get() : nullptr; }

void ReportsViewModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    // Drops the link to the previous app first, or its revisions would keep arriving here after
    // the switch.
    m_appConnections.reset();
    m_appConnections.track(m_app, &AppModel::dataRevisionChanged, this, [this] { setRevision(m_app->dataRevision()); });
    rebind();
    emit appChanged();
}

void ReportsViewModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_trackerInput == tracker) return;
    m_trackerInput = tracker;
    rebind();
    emit trackerChanged();
}

// Works for either order of setApp() and setTracker(): the first call finds one input missing and
// binds the placeholder, the second binds the real state. The revision is assigned directly
// because setRevision() could start a pass against the state that is about to be replaced.
void ReportsViewModel::rebind()
{
    if (!m_app || !m_trackerInput) {
        bind(unboundReportsState(), nullptr, nullptr);
        return;
    }
    // The new state's passes start in `bind`, with this revision.
    QuorvelKit::assign(this, m_revision, m_app->dataRevision(), &ReportsViewModel::revisionChanged);
    setNotices(m_app->notices());
    // A panel set earlier is kept, also across later rebinds.
    if (!m_savePanel) setSavePanel(std::make_shared<FileDialogSavePanel>());
    bind(reportsState(*m_app, *m_trackerInput), m_trackerInput, m_app->client());
}

void ReportsViewModel::bind(std::shared_ptr<ReportsState> state, QuorvelKit::Tracker* tracker,
                            std::shared_ptr<QuorvelKit::QuorvelClient> client)
{
    // A shown screen stops its passes for the old state and starts over with the new one.
    const bool wasShown = m_shown;
    // This has to come before the swap. runLoad() writes to whatever m_state is when the answer
    // arrives, so the old pass must stop being current or its report would land in the new state.
    // With m_shown false, signals emitted during the swap start no pass either.
    if (wasShown) hidden();
    m_stateConnections.reset();
    m_state = std::move(state);
    m_tracker = tracker;
    m_client = std::move(client);
    ReportsState* kept = m_state.get();
    m_stateConnections.track(kept, &ReportsState::settingsChanged, this, [this] {
        saveSettings();
        updateIsUpToDate();
        requestMayHaveChanged();
    });
    m_stateConnections.track(kept, &ReportsState::loadedChanged, this, &ReportsViewModel::updateIsUpToDate);
    for (auto changed : {&ReportsState::settingsChanged, &ReportsState::savedIdChanged,
                         &ReportsState::savedReportsChanged, &ReportsState::summaryChanged,
                         &ReportsState::detailedChanged, &ReportsState::weeklyChanged})
        m_stateConnections.track(kept, changed, this, &ReportsViewModel::screenChanged);
    // Refreshed before the signals, so their listeners already read a flag that belongs to the new
    // state.
    updateIsUpToDate();
    emit stateChanged();
    emit screenChanged();
    if (wasShown) shown();
}

void ReportsViewModel::setRevision(qint64 revision)
{
    if (QuorvelKit::assign(this, m_revision, revision, &ReportsViewModel::revisionChanged)) requestMayHaveChanged();
}

QuorvelKit::DayRange ReportsViewModel::currentRange() const
{
    // Without a tracker there is no user time, so a default day and week start 0 stand in.
    // Otherwise the range is worked out on each call from the tracker's present day.
    if (!m_tracker) return m_state->settings().range(QuorvelKit::DayKey{}, 0);
    const QuorvelKit::UserTime& time = m_tracker->time();
    return m_state->settings().range(time.dayKey(m_tracker->now()), time.weekStart());
}

Request ReportsViewModel::currentRequest() const
{
    return Request{m_state->settings(), currentRange(), m_revision};
}

std::optional<QuorvelAPI::SavedReportResponse> ReportsViewModel::selectedSavedReport() const
{
    const std::optional<QString>& id = m_state->savedId();
    if (!id) return std::nullopt;
    // An id that is not in the list, for example before the saved reports have loaded, gives the
    // same empty result as no id.
    for (const auto& report : m_state->savedReports())
        if (report.id == *id) return report;
    return std::nullopt;
}

bool ReportsViewModel::isUpToDate() const
{
    const auto& loaded = m_state->loaded();
    const auto found = loaded.find(m_state->settings().effectiveTab());
    if (found == loaded.end()) return false;
    const Request current = currentRequest();
    // The revision is left out on purpose of this comparison: a report loaded at revision 4 still
    // counts as up to date at revision 5, so a reload caused by changed data does not dim it.
    return found->second.settings == current.settings && found->second.range == current.range;
}

void ReportsViewModel::updateIsUpToDate()
{
    QuorvelKit::assign(this, m_isUpToDate, isUpToDate(), &ReportsViewModel::isUpToDateChanged);
    updateDimmed();
}

void ReportsViewModel::updateDimmed()
{
    // Depends on two flags, so both of their setters call this. Loading with an outdated report
    // gives true; loading again with unchanged settings and range gives false.
    QuorvelKit::assign(this, m_dimmed, m_loading && !m_isUpToDate, &ReportsViewModel::dimmedChanged);
}

void ReportsViewModel::setLoading(bool loading)
{
    QuorvelKit::assign(this, m_loading, loading, &ReportsViewModel::loadingChanged);
    updateDimmed();
}

void ReportsViewModel::setLoadError(std::optional<QString> error)
{
    QuorvelKit::assign(this, m_loadError, std::move(error), &ReportsViewModel::loadErrorChanged);
}

void ReportsViewModel::saveSettings()
{
    m_state->defaults()->setValue(ReportsState::settingsKey(m_state->workspaceId()), m_state->settings().jsonText());
}

// ---- Passes ----

ReportsViewModel::Pass ReportsViewModel::beginPass()
{
    // The order matters: the old token is cancelled before it is replaced, and the new pass gets a
    // fresh one. If m_generation is 3, the new pass carries 4 and a pass still holding 3 is no
    // longer current.
    m_passCancel.cancel();
    m_passCancel = CancelToken();
    return Pass{++m_generation, m_passCancel};
}

void ReportsViewModel::shown()
{
    m_shown = true;
    m_listsCancel.cancel();
    m_listsCancel = CancelToken();
    // The loads write their outcomes into the model; what escapes them is logged.
    runInBackground("Loading the report lists", [self = QPointer(this), cancel = m_listsCancel] {
        return runLists(self, cancel);
    });
    // Remembered before the pass starts, so a later change signal that yields the same request
    // does not start it again.
    m_key = currentRequest();
    runInBackground("Showing a report", [self = QPointer(this), request = *m_key] { return runShown(self, request); });
}

void ReportsViewModel::hidden()
{
    m_shown = false;
    m_key.reset();
    m_listsCancel.cancel();
    m_passCancel.cancel();
    ++m_generation; // no pass is current now
    // The dropped pass returns at its isCurrent() check without clearing the flag, so it is
    // cleared here.
    setLoading(false);
}

// Goes straight to load(), so there is no typing delay and neither m_key nor the state's requested
// value changes. An old error stays until a load succeeds or fails differently.
void ReportsViewModel::retry()
{
    // The load writes its failure into loadError; what escapes it is logged.
    runInBackground("Loading a report", [self = QPointer(this)]() -> QCoro::Task<void> {
        if (self) co_await self->load();
    });
}

void ReportsViewModel::requestMayHaveChanged()
{
    // Changes made while hidden need no record, since shown() reads the current request afresh.
    if (!m_shown) return;
    Request request = currentRequest();
    if (m_key == request) return;
    m_key = request;
    runInBackground("Showing a report",
                    [self = QPointer(this), request = std::move(request)] { return runShown(self, request); });
}

QCoro::Task<void> ReportsViewModel::loadLists() { return runLists(QPointer(this), m_listsCancel); }

QCoro::Task<void> ReportsViewModel::showReport(Request request)
{
    // beginPass() runs as soon as this is called, so the previous pass is cancelled even if the
    // new one then waits out the typing delay.
    return runPass(QPointer(this), beginPass(), std::move(request));
}

QCoro::Task<void> ReportsViewModel::load() { return runLoad(QPointer(this), beginPass()); }

// The run functions take a QPointer instead of using `this`, because the model may be destroyed
// while they are suspended. After an await, they test it before using it again.
QCoro::Task<void> ReportsViewModel::runShown(QPointer<ReportsViewModel> self, Request request)
{
    // Called from the live model: the body starts the pass inside the interval.
    auto body = [self, request]() { return self->showReport(request); };
    QCoro::Task<void> pass = QuorvelKit::Performance::measure(QuorvelKit::PerformanceNames::reportShown, std::move(body));
    try {
        co_await std::move(pass);
    } catch (...) {
        // A pass reports through the model's fields; anything else is logged.
        logFailure("Showing a report", std::current_exception());
    }
}

QCoro::Task<void> ReportsViewModel::runPass(QPointer<ReportsViewModel> self, Pass pass, Request request)
{
    if (!self) co_return;
    const std::optional<Request> previous = self->m_state->requested();
    // Waits only when the search alone differs. Going from "in" to "inv" pauses, and another
    // keystroke cancels that pause, so a quick typist causes one request; a change of tab goes on
    // at once.
    if (previous && Request::differOnlyInSearch(*previous, request)) {
        const std::chrono::milliseconds delay = self->m_timings.typingDelay;
        QCoro::Task<void> pause = QuorvelKit::sleep(delay, pass.cancel);
        try {
            co_await std::move(pause);
        } catch (const QuorvelKit::CancellationError&) {
            co_return;
        }
        // The pause can end normally and the pass still be overtaken or the model gone before this
        // resumes.
        if (!self || pass.cancel.isCancelled()) co_return;
    }
    // Recorded only after the pause, so texts that were typed over never become the value the next
    // request is compared with.
    self->m_state->setRequested(std::move(request));
    QCoro::Task<void> loading = runLoad(self, std::move(pass));
    co_await std::move(loading);
}

QCoro::Task<void> ReportsViewModel::runLoad(QPointer<ReportsViewModel> self, Pass pass)
{
    if (!self || !self->m_tracker) co_return;
    if (self->isCurrent(pass)) self->setLoading(true);
    // Read once and kept across the await, so the request sent is also the one recorded as loaded.
    const Request request = self->currentRequest();
    const ReportTab tab = request.settings.effectiveTab();
    auto body = [client = self->m_client, workspaceId = self->m_tracker->workspace().id, request,
                 cancel = pass.cancel]() { return fetch(client, workspaceId, request, cancel); };
    QCoro::Task<Report> call =
        QuorvelKit::Performance::measure(QuorvelKit::PerformanceNames::reportRequest, std::move(body));
    // A pass that is overtaken, or whose screen is hidden, is cancelled: its
    // request is aborted and whatever it ends with is dropped.
    Attempt<Report> outcome = co_await QuorvelKit::attempt(std::move(call));
    // Comes before the error is looked at, so the cancellation of an overtaken pass is not shown
    // as a load error. Loading is left alone too, as it now belongs to the newer pass or was
    // cleared by hidden().
    if (!self || !self->isCurrent(pass)) co_return;

    // The report already in the state stays, and so does its loaded entry.
    if (outcome.error) {
        self->setLoadError(QuorvelKit::errorDescription(outcome.error));
        self->setLoading(false);
        co_return;
    }
    ReportsState& state = *self->m_state;
    std::visit(QuorvelKit::Overloaded{[&state](SummaryReport& r) { state.setSummary(std::move(r)); },
                                      [&state](DetailedReport& r) { state.setDetailed(std::move(r)); },
                                      [&state](WeeklyReport& r) { state.setWeekly(std::move(r)); }},
               *outcome.value);
    // Follows the report itself, because loadedChanged recomputes isUpToDate and the flag should
    // turn true with the new data in place.
    state.setLoaded(tab, request);
    self->setLoadError(std::nullopt);
    self->setLoading(false);
}

QCoro::Task<void> ReportsViewModel::runLists(QPointer<ReportsViewModel> self, CancelToken cancel)
{
    if (!self || !self->m_tracker) co_return;
    // Local copies, so the lists go to the state they were requested for even if bind() swaps
    // m_state during an await.
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = self->m_client;
    const std::shared_ptr<ReportsState> state = self->m_state;
    const QString workspaceId = self->m_tracker->workspace().id;
    const bool admin = self->m_tracker->workspace().role == QuorvelAPI::WorkspaceRole::admin;

    // The facade's tasks start at once, so the requests run side by side.
    auto savedRequest = client->listSavedReports(workspaceId);
    auto groupsRequest = client->listGroups(workspaceId);
    std::optional<QCoro::Task<std::vector<QuorvelAPI::MemberResponse>>> membersRequest;
    if (admin) membersRequest.emplace(client->listMembers(workspaceId));

    // Each one is awaited in turn and stored while the lists are wanted; a
    // failure keeps the list before.
    const auto wanted = [&self, &cancel] { return self && !cancel.isCancelled(); };
    Attempt<std::vector<QuorvelAPI::SavedReportResponse>> saved = co_await QuorvelKit::attempt(std::move(savedRequest));
    // The token is not passed to the list calls, so cancelling it only keeps their results from
    // being stored.
    if (wanted() && saved.value) state->setSavedReports(std::move(*saved.value));
    Attempt<std::vector<QuorvelAPI::GroupResponse>> groups = co_await QuorvelKit::attempt(std::move(groupsRequest));
    if (wanted() && groups.value) state->setGroups(std::move(*groups.value));
    // Members are requested for admins only; for other roles the state's member list is left as it
    // was.
    if (!membersRequest) co_return;
    Attempt<std::vector<QuorvelAPI::MemberResponse>> members = co_await QuorvelKit::attempt(std::move(*membersRequest));
    if (wanted() && members.value) state->setMembers(std::move(*members.value));
}

} // namespace Quorvel

#include "moc_ReportsViewModel.cpp"
