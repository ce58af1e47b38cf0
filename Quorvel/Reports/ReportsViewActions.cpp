// The reports screen's actions and view texts: tabs, periods and ranges,
// groupings, saved reports and export.
#include "Reports/ReportsViewModel.h"

#include "Connection/ExportFormat.h"
#include "Connection/QuorvelClient.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "Kit/Notices/Notices.h"
#include "Kit/ScopeGuard.h"
#include "Records/WorkspaceSummary.h"
#include "Reports/ReportsState.h"
#include "SavePanel.h"
#include "Support/Assign.h"
#include "Support/Async.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QCoroTask>
#include <QSaveFile>
#include <QVariantMap>

namespace Quorvel {

using QuorvelAPI::ReportGrouping;
using QuorvelAPI::SavedReportResponse;
using QuorvelKit::DayRange;
using QuorvelKit::ExportFormat;
using QuorvelKit::ReportPeriod;
using QuorvelKit::ReportSettings;
using QuorvelKit::ReportTab;

namespace {

QString curlyQuoted(const QString& name) { return QuorvelKit::ShownText::quoted(name); }

} // namespace

// ---- Seams ----

void ReportsViewModel::setNotices(Notices* notices) { m_notices = notices; }

void ReportsViewModel::setSavePanel(std::shared_ptr<QuorvelPlatform::SavePanel> panel)
{
    m_savePanel = std::move(panel);
}

void ReportsViewModel::notice(const QString& text, bool error)
{
    // The notices object is optional and may be gone by now, in which case the message is dropped.
    if (m_notices) m_notices->show(text, error ? Notice::Kind::error : Notice::Kind::success);
}

void ReportsViewModel::failureNotice(std::exception_ptr error, const QString& fallback)
{
    // The fallback is used when the error yields no text of its own, so a failure never shows an
    // empty notice.
    const QString description = QuorvelKit::errorDescription(error);
    notice(description.isEmpty() ? fallback : description, true);
}

// ---- Flags ----

bool ReportsViewModel::naming() const { return !m_nameSheet.isNull(); }

NameSheetModel* ReportsViewModel::nameSheet() const { return m_nameSheet.data(); }

void ReportsViewModel::setConfirmingDelete(bool confirming)
{
    QuorvelKit::assign(this, m_confirmingDelete, confirming, &ReportsViewModel::confirmingDeleteChanged);
}

void ReportsViewModel::setChoosingRange(bool choosing)
{
    QuorvelKit::assign(this, m_choosingRange, choosing, &ReportsViewModel::choosingRangeChanged);
}

// An absent format means that no export is running; exportAs relies on this to refuse a second
// one.
void ReportsViewModel::setExporting(std::optional<ExportFormat> format)
{
    QuorvelKit::assign(this, m_exporting, format, &ReportsViewModel::exportingChanged);
}

QString ReportsViewModel::exportingName() const
{
    return m_exporting ? QuorvelKit::ExportFormats::rawValue(*m_exporting) : QString();
}

QString ReportsViewModel::exportLabel() const
{
    return m_exporting ? QStringLiteral("Exporting…") : QStringLiteral("Export");
}

// ---- View texts ----

bool ReportsViewModel::isAdmin() const
{
    return m_tracker && m_tracker->workspace().role == QuorvelAPI::WorkspaceRole::admin;
}

QString ReportsViewModel::subtitle() const
{
    if (!m_tracker) return {};
    const QString lead = isAdmin() ? QStringLiteral("Time tracked in ") : QStringLiteral("Your time in ");
    return lead + m_tracker->workspace().name;
}

QStringList ReportsViewModel::tabTitles() const
{
    QStringList titles;
    // The titles follow allCases, the same array selectTabAt indexes, so a position in this list
    // can be passed straight back.
    for (ReportTab tab : QuorvelKit::ReportTabs::allCases) titles.append(QuorvelKit::ReportTabs::title(tab));
    return titles;
}

// The enumerator's own value serves as the index, so the values of ReportTab must match the
// positions in allCases.
int ReportsViewModel::tabIndex() const { return int(m_state->settings().effectiveTab()); }

QString ReportsViewModel::tabName() const { return QuorvelKit::ReportTabs::name(m_state->settings().effectiveTab()); }

bool ReportsViewModel::isWeekly() const { return m_state->settings().effectiveTab() == ReportTab::weekly; }

QString ReportsViewModel::rangeLabel() const { return currentRange().label(); }

QString ReportsViewModel::rangeFrom() const { return currentRange().from.description(); }

QString ReportsViewModel::rangeTo() const { return currentRange().to.description(); }

QVariantList ReportsViewModel::presets() const
{
    std::vector<ReportPeriod> periods;
    // The weekly tab offers whole weeks alone. The other tabs offer every period except custom,
    // which has its own menu entry in rangeMenuItems.
    if (isWeekly()) {
        periods = {ReportPeriod::thisWeek, ReportPeriod::lastWeek};
    } else {
        for (ReportPeriod period : QuorvelKit::ReportPeriods::allCases)
            if (period != ReportPeriod::custom) periods.push_back(period);
    }
    // While a custom range is in effect no row is checked, because custom is not among the rows.
    const ReportPeriod current = m_state->settings().effectivePeriod();
    QVariantList rows;
    for (ReportPeriod period : periods)
        rows.append(QVariantMap{{QStringLiteral("title"), QuorvelKit::ReportPeriods::title(period)},
                                {QStringLiteral("value"), QuorvelKit::ReportPeriods::name(period)},
                                {QStringLiteral("checked"), period == current}});
    return rows;
}

QString ReportsViewModel::customRangeTitle() const
{
    return isWeekly() ? QStringLiteral("Choose a Week…") : QStringLiteral("Custom Range…");
}

QString ReportsViewModel::previousHelp() const
{
    return isWeekly() ? QStringLiteral("Previous week") : QStringLiteral("Previous period");
}

QString ReportsViewModel::nextHelp() const
{
    return isWeekly() ? QStringLiteral("Next week") : QStringLiteral("Next period");
}

QString ReportsViewModel::savedReportsLabel() const
{
    const auto selected = selectedSavedReport();
    return selected ? selected->name : QStringLiteral("Saved Reports");
}

QString ReportsViewModel::savedReportsSymbol() const
{
    return selectedSavedReport() ? QStringLiteral("bookmark.fill") : QStringLiteral("bookmark");
}

QVariantList ReportsViewModel::savedReportRows() const
{
    QVariantList rows;
    const std::optional<QString>& savedId = m_state->savedId();
    // The saved id is optional and compares unequal to every report's id while it is absent, so no
    // row is checked then.
    for (const SavedReportResponse& report : m_state->savedReports())
        rows.append(QVariantMap{{QStringLiteral("id"), report.id},
                                {QStringLiteral("name"), report.name},
                                {QStringLiteral("checked"), savedId == report.id}});
    return rows;
}

QString ReportsViewModel::saveChangesTitle() const
{
    const auto selected = selectedSavedReport();
    // Empty without a selection; savedMenuItems adds this entry just when a report is selected.
    return selected ? QStringLiteral("Save Changes to ") + curlyQuoted(selected->name) : QString();
}

QString ReportsViewModel::deleteItemTitle() const
{
    const auto selected = selectedSavedReport();
    return selected ? QStringLiteral("Delete ") + curlyQuoted(selected->name) + QStringLiteral("…") : QString();
}

QString ReportsViewModel::deleteQuestion() const
{
    const auto selected = selectedSavedReport();
    return QStringLiteral("Delete ") + curlyQuoted(selected ? selected->name : QString()) + u'?';
}

QVariantList ReportsViewModel::exportRows() const
{
    QVariantList rows;
    for (ExportFormat format : QuorvelKit::ExportFormats::allCases)
        rows.append(QVariantMap{{QStringLiteral("title"), QuorvelKit::ExportFormats::title(format)},
                                {QStringLiteral("value"), QuorvelKit::ExportFormats::rawValue(format)}});
    return rows;
}

namespace {

QVariantMap menuItem(const QString& title, const QString& action, bool checked = false, bool destructive = false)
{
    // Every item carries all six keys, separators and headings included, so the menu can read any
    // of them without testing for it first.
    return QVariantMap{{QStringLiteral("title"), title},         {QStringLiteral("action"), action},
                       {QStringLiteral("checked"), checked},     {QStringLiteral("separator"), false},
                       {QStringLiteral("heading"), false},       {QStringLiteral("destructive"), destructive}};
}

QVariantMap menuSeparator()
{
    // Separators and headings have an empty action, which perform matches to nothing.
    QVariantMap item = menuItem(QString(), QString());
    item.insert(QStringLiteral("separator"), true);
    return item;
}

QVariantMap menuHeading(const QString& title)
{
    QVariantMap item = menuItem(title, QString());
    item.insert(QStringLiteral("heading"), true);
    return item;
}

} // namespace

QVariantList ReportsViewModel::rangeMenuItems() const
{
    QVariantList items;
    for (const QVariant& preset : presets()) {
        const QVariantMap row = preset.toMap();
        // The action is a prefix plus a value, the form perform takes apart again; the row's value
        // is the period's name, which selectPeriodNamed turns back into a period.
        items.append(menuItem(row.value(QStringLiteral("title")).toString(),
                              QStringLiteral("period:") + row.value(QStringLiteral("value")).toString(),
                              row.value(QStringLiteral("checked")).toBool()));
    }
    items.append(menuSeparator());
    items.append(menuItem(customRangeTitle(), QStringLiteral("customRange")));
    return items;
}

QVariantList ReportsViewModel::savedMenuItems() const
{
    QVariantList items;
    // The heading and its separator belong to the list, so both are left out when there are no
    // saved reports.
    if (!m_state->savedReports().empty()) {
        items.append(menuHeading(QStringLiteral("Saved reports")));
        for (const SavedReportResponse& report : m_state->savedReports())
            items.append(menuItem(report.name, QStringLiteral("open:") + report.id, m_state->savedId() == report.id));
        items.append(menuSeparator());
    }
    // The selection decides two separate places: saving changes sits above "Save as New Report…",
    // and deleting comes last behind its own separator, marked destructive.
    const bool selected = hasSelectedReport();
    if (selected) items.append(menuItem(saveChangesTitle(), QStringLiteral("saveChanges")));
    items.append(menuItem(QStringLiteral("Save as New Report…"), QStringLiteral("saveAsNew")));
    if (selected) {
        items.append(menuSeparator());
        items.append(menuItem(deleteItemTitle(), QStringLiteral("delete"), false, true));
    }
    return items;
}

QVariantList ReportsViewModel::exportMenuItems() const
{
    QVariantList items;
    for (ExportFormat format : QuorvelKit::ExportFormats::allCases)
        items.append(menuItem(QuorvelKit::ExportFormats::title(format),
                              QStringLiteral("export:") + QuorvelKit::ExportFormats::rawValue(format)));
    return items;
}

void ReportsViewModel::perform(const QString& action)
{
    // Cuts off the prefix and nothing more, so an id may itself contain a colon: "open:a:b" opens
    // the report with id "a:b".
    const auto after = [&action](QLatin1StringView prefix) { return action.mid(prefix.size()); };
    if (action.startsWith(QLatin1StringView("period:"))) return selectPeriodNamed(after(QLatin1StringView("period:")));
    if (action == u"customRange") return setChoosingRange(true);
    if (action.startsWith(QLatin1StringView("open:"))) return openSavedReportWithId(after(QLatin1StringView("open:")));
    if (action == u"saveChanges") return saveChanges();
    if (action == u"saveAsNew") return startNaming();
    // This merely raises the confirmation; the deletion starts in confirmDelete. An action that
    // matches no branch has no effect.
    if (action == u"delete") return setConfirmingDelete(true);
    if (action.startsWith(QLatin1StringView("export:"))) return exportAs(after(QLatin1StringView("export:")));
}

bool ReportsViewModel::hasReport() const
{
    // Looks at the report of the tab in effect, unlike showsError, which looks at all three.
    switch (m_state->settings().effectiveTab()) {
    case ReportTab::summary: return m_state->summary().has_value();
    case ReportTab::detailed: return m_state->detailed().has_value();
    case ReportTab::weekly: return m_state->weekly().has_value();
    }
    return false;
}

bool ReportsViewModel::showsError() const
{
    // A failed load shows as an error just while no tab has a report. Once one of them has, the
    // older data stays on screen instead.
    return m_loadError && !m_state->summary() && !m_state->detailed() && !m_state->weekly();
}

// ---- Settings ----

void ReportsViewModel::writeSettings(ReportSettings settings) { m_state->setSettings(std::move(settings)); }

void ReportsViewModel::selectTab(ReportTab tab)
{
    ReportSettings next = m_state->settings();
    next.tab = tab;
    // Changing the tab, the period or the range drops the page, since it refers to the result
    // being left; setGrouping keeps it.
    next.page.reset();
    writeSettings(std::move(next));
}

void ReportsViewModel::selectPeriod(ReportPeriod period)
{
    ReportSettings next = m_state->settings();
    next.period = period;
    // The days of an earlier custom range are removed so that they do not linger beside a named
    // period.
    next.from.reset();
    next.to.reset();
    next.page.reset();
    writeSettings(std::move(next));
}

void ReportsViewModel::stepRange(int step)
{
    // The sign of the step alone counts: -3 moves back by one range, and 0 moves forward like 1.
    const DayRange range = currentRange().shifted(step < 0 ? -1 : 1);
    ReportSettings next = m_state->settings();
    // The moved range is stored as explicit days, so stepping away from a preset such as this week
    // turns the period into custom.
    next.period = ReportPeriod::custom;
    next.from = range.from.description();
    next.to = range.to.description();
    next.page.reset();
    writeSettings(std::move(next));
}

void ReportsViewModel::pickRange(DayRange range)
{
    ReportSettings next = m_state->settings();
    next.period = ReportPeriod::custom;
    next.from = range.from.description();
    next.to = range.to.description();
    next.page.reset();
    writeSettings(std::move(next));
    // The chooser closes after the settings are written, so whoever reacts to its closing already
    // sees the new range.
    setChoosingRange(false);
}

void ReportsViewModel::setGrouping(ReportGrouping first, std::optional<ReportGrouping> second)
{
    ReportSettings next = m_state->settings();
    next.groupBy = first;
    writeSettings(next);
    // Read again after the first write, so that the second one builds on whatever the state holds
    // by then, including a change made by a listener to settingsChanged. Reusing the earlier copy
    // would undo such a change.
    next = m_state->settings();
    // No second grouping is stored as the word "none" and not as absent, so it stays an explicit
    // choice.
    next.subGroupBy = second ? QuorvelAPI::enumText(*second) : QStringLiteral("none");
    writeSettings(std::move(next));
}

void ReportsViewModel::selectTabAt(int index)
{
    // The index comes from the view; one outside the array, such as -1 for no selection, is
    // ignored.
    if (index < 0 || index >= int(QuorvelKit::ReportTabs::allCases.size())) return;
    selectTab(QuorvelKit::ReportTabs::allCases[size_t(index)]);
}

void ReportsViewModel::selectPeriodNamed(const QString& name)
{
    if (const auto period = QuorvelAPI::enumValue<ReportPeriod>(name)) selectPeriod(*period);
}

void ReportsViewModel::pickDays(const QString& from, const QString& to)
{
    const auto first = QuorvelKit::DayKey::parse(from);
    const auto last = QuorvelKit::DayKey::parse(to);
    // Both days have to parse. Otherwise the settings keep their range and the chooser stays open.
    if (first && last) pickRange(DayRange{*first, *last});
}

void ReportsViewModel::setGroupingNamed(const QString& first, const QString& second)
{
    const auto grouping = QuorvelAPI::enumValue<ReportGrouping>(first);
    if (!grouping) return;
    // An unknown first name stops the call, while an unknown second one, "none" included if it
    // names no grouping, simply means no sub-grouping.
    setGrouping(*grouping, QuorvelAPI::enumValue<ReportGrouping>(second));
}

// ---- Saved reports ----

void ReportsViewModel::openSavedReport(const SavedReportResponse& report)
{
    // The settings are replaced as a whole by the report's parameters, so no filter set before the
    // report was opened survives.
    m_state->setSettings(ReportSettings::fromJson(report.parameters));
    m_state->setSavedId(report.id);
}

void ReportsViewModel::openSavedReportWithId(const QString& id)
{
    for (const SavedReportResponse& report : m_state->savedReports())
        if (report.id == id) return openSavedReport(report);
}

QCoro::Task<void> ReportsViewModel::saveReport(QString name, std::optional<QString> id)
{
    QPointer<ReportsViewModel> self(this);
    if (!m_tracker) co_return;
    // The model may be destroyed while the requests run. The state and the client are therefore
    // shared, the notices are watched and the workspace id is copied; nothing after the first wait
    // uses a member of this object.
    const std::shared_ptr<ReportsState> state = m_state;
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_client;
    const QString workspaceId = m_tracker->workspace().id;
    const QPointer<Notices> notices = m_notices;

    // The settings are taken as they stand when the request is made. An absent id comes from the
    // name sheet and means a new report, while saveChanges passes the id of the selected one.
    QCoro::Task<SavedReportResponse> call = client->saveReport(state->settings(), name, id, workspaceId);
    QuorvelKit::Attempt<SavedReportResponse> saved = co_await QuorvelKit::attempt(std::move(call));
    if (saved.error) {
        const QString description = QuorvelKit::errorDescription(saved.error);
        if (notices)
            notices->show(description.isEmpty() ? QStringLiteral("Couldn't save the report.") : description,
                          Notice::Kind::error);
        // The notice has already been shown, but the awaiting caller must learn of the failure as
        // well: saveChanges logs it, and the name sheet's callback passes it on.
        std::rethrow_exception(saved.error);
    }
    QCoro::Task<std::vector<SavedReportResponse>> listing = client->listSavedReports(workspaceId);
    QuorvelKit::Attempt<std::vector<SavedReportResponse>> list = co_await QuorvelKit::attempt(std::move(listing));
    // The save has succeeded by now, so a failed listing is not reported and the previous list
    // stays.
    if (list.value) state->setSavedReports(std::move(*list.value));
    // Set after the list, so that a newly created report can already be found there when the
    // change of id is observed.
    state->setSavedId(saved.value->id);
    if (notices) notices->show(curlyQuoted(saved.value->name) + QStringLiteral(" saved"), Notice::Kind::success);
}

void ReportsViewModel::saveChanges()
{
    // The name and id are copied into the action below, so a later change of selection does not
    // redirect the save to another report.
    const auto selected = selectedSavedReport();
    if (!selected) return;
    // saveReport shows a failure as its notice; the log keeps it too.
    runAction(
        [self = QPointer<ReportsViewModel>(this), name = selected->name, id = selected->id]() -> QCoro::Task<void> {
            if (self) co_await self->saveReport(name, id);
        },
        [](std::exception_ptr failure) { logFailure("Saving a report's changes", failure); });
}

void ReportsViewModel::startNaming()
{
    // One name sheet at a time: asking again while it is open leaves the current sheet and its
    // text alone.
    if (m_nameSheet) return;
    QPointer<ReportsViewModel> self(this);
    // The sheet holds this callback, so it watches the model through a guarded pointer and does
    // nothing once the model is gone.
    auto save = [self](QString name) -> QCoro::Task<void> {
        if (!self) co_return;
        co_await self->saveReport(std::move(name), std::nullopt);
    };
    m_nameSheet = new NameSheetModel(QStringLiteral("Save report"), QStringLiteral("e.g. Monthly billing"), QString(),
                                     QStringLiteral("Save"), std::move(save), this);
    // Dismissal is the way back to endNaming, which clears the pointer that naming() looks at.
    connect(m_nameSheet, &NameSheetModel::dismissed, this, &ReportsViewModel::endNaming);
    emit namingChanged();
}

void ReportsViewModel::endNaming()
{
    if (!m_nameSheet) return;
    // This runs inside the sheet's own dismissed signal, so the sheet must not be deleted before
    // that emission has returned.
    m_nameSheet->deleteLater();
    // Cleared by hand because the deletion is deferred; naming() would otherwise stay true until
    // the event loop gets to it.
    m_nameSheet = nullptr;
    emit namingChanged();
}

QCoro::Task<void> ReportsViewModel::deleteSavedReport()
{
    const auto selected = selectedSavedReport();
    if (!selected || !m_tracker) co_return;
    // Copied before the wait, so the id removed from the list and the name in the notice are those
    // of the report the request was made for.
    const SavedReportResponse report = *selected;
    const std::shared_ptr<ReportsState> state = m_state;
    const QPointer<Notices> notices = m_notices;
    QCoro::Task<void> call = m_client->deleteSavedReport(report.id, m_tracker->workspace().id);
    std::exception_ptr failure;
    // The exception is carried out of the handler and dealt with below. Unlike saveReport, this
    // coroutine does not rethrow it: the notice is the whole report of the failure.
    try {
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString description = QuorvelKit::errorDescription(failure);
        if (notices)
            notices->show(description.isEmpty() ? QStringLiteral("Couldn't delete the report.") : description,
                          Notice::Kind::error);
        co_return;
    }
    // The list is read after the wait and not before it, so a list refreshed in the meantime is
    // kept, less the deleted report.
    std::vector<SavedReportResponse> reports = state->savedReports();
    std::erase_if(reports, [&report](const SavedReportResponse& r) { return r.id == report.id; });
    state->setSavedReports(std::move(reports));
    state->setSavedId(std::nullopt);
    if (notices) notices->show(curlyQuoted(report.name) + QStringLiteral(" deleted"), Notice::Kind::success);
}

void ReportsViewModel::confirmDelete()
{
    // The confirmation closes before the request starts, so it does not stay up while the server
    // answers.
    setConfirmingDelete(false);
    runAction([self = QPointer<ReportsViewModel>(this)]() -> QCoro::Task<void> {
        if (self) co_await self->deleteSavedReport();
    }, m_notices, QStringLiteral("Couldn't delete the report."));
}

// ---- Export ----

void ReportsViewModel::exportAs(const QString& name)
{
    // One export at a time: a further request is ignored until saveExport clears the format.
    if (m_exporting) return;
    // The name is checked before the format is set, so an unknown one cannot leave an export
    // marked as running.
    const auto format = QuorvelKit::ExportFormats::fromRawValue(name);
    if (!format) return;
    // Set here already, before the coroutine is started, so the label changes at once and a second
    // click is refused.
    setExporting(*format);
    runAction([self = QPointer<ReportsViewModel>(this), format = *format]() -> QCoro::Task<void> {
        if (self) co_await self->saveExport(format);
    }, m_notices, QStringLiteral("Couldn't export the report."));
}

QCoro::Task<void> ReportsViewModel::saveExport(ExportFormat format)
{
    QPointer<ReportsViewModel> self(this);
    // Repeated for callers that await this coroutine directly; after exportAs the value is the
    // same.
    setExporting(format);
    // Clears the format on every way out, early returns and exceptions included. It goes through
    // the guarded pointer because the coroutine can outlast the model.
    ScopeGuard clear{[self] {
        if (self) self->setExporting(std::nullopt);
    }};
    if (!m_tracker) co_return;
    // The notices and the panel are taken before the first wait, since the members cannot be
    // relied on once the model may be gone.
    const QPointer<Notices> notices = m_notices;
    const std::shared_ptr<QuorvelPlatform::SavePanel> panel = m_savePanel;
    const auto fail = [&notices](std::exception_ptr error) {
        const QString description = QuorvelKit::errorDescription(error);
        if (notices)
            notices->show(description.isEmpty() ? QStringLiteral("Couldn't export the report.") : description,
                          Notice::Kind::error);
    };

    // The workspace, settings and range are read here, so a filter changed during the download
    // does not affect the exported file.
    QCoro::Task<QuorvelKit::DownloadedFile> call =
        m_client->exportReport(m_tracker->workspace().id, m_state->settings(), currentRange(), format);
    QuorvelKit::Attempt<QuorvelKit::DownloadedFile> file = co_await QuorvelKit::attempt(std::move(call));
    if (file.error) {
        fail(file.error);
        co_return;
    }
    if (!panel) co_return;
    QCoro::Task<std::optional<QString>> asking =
        panel->choosePath(file.value->fileName, QuorvelKit::ExportFormats::rawValue(format));
    QuorvelKit::Attempt<std::optional<QString>> path = co_await QuorvelKit::attempt(std::move(asking));
    if (path.error) {
        fail(path.error);
        co_return;
    }
    // There are two layers: the attempt's value says that the panel answered, and the optional
    // inside it whether a path was chosen. Cancelling is not a failure and shows no notice.
    if (!*path.value) co_return; // cancelled

    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure on the
    // way leaves an existing file as it was. The chain below stops at the first step that fails:
    // the permissions are narrowed while the file is still empty, and a write shorter than the
    // download counts as failed.
    QSaveFile out(**path.value);
    // A report holds the workspace's time and amounts: the user's alone, whatever the umask.
    const bool written = out.open(QIODevice::WriteOnly)
        && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && out.write(file.value->bytes) == file.value->bytes.size() && out.commit();
    if (!written) {
        // The file's own error text is preferred because it can tell the user what to change, such
        // as the chosen folder.
        const QString reason = out.errorString();
        if (notices)
            notices->show(reason.isEmpty() ? QStringLiteral("Couldn't export the report.") : reason,
                          Notice::Kind::error);
        co_return;
    }
    // Reached after a successful commit, so the notice appears once the file is in place under the
    // chosen name.
    if (notices) notices->show(QStringLiteral("Report exported"), Notice::Kind::success);
}

} // namespace Quorvel
