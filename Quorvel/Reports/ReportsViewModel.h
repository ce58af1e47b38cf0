#pragma once

#include "Kit/ActionModel.h"
#include "Kit/InputConnections.h"
#include "Records/ReportGrouping.h"
#include "Records/SavedReportResponse.h"
#include "Reporting/DayRange.h"
#include "Reports/ReportsViewRequest.h"
#include "Support/CancelToken.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class QuorvelClient;
class Tracker;
enum class ExportFormat;
enum class ReportPeriod;
enum class ReportTab;
} // namespace QuorvelKit

namespace QuorvelPlatform {
class SavePanel;
}

Q_MOC_INCLUDE("Kit/NameSheet/NameSheetModel.h")
Q_MOC_INCLUDE("Reports/ReportsState.h")
Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Workspace/Tracker.h")

namespace Quorvel {

class AppModel;
class NameSheetModel;
class Notices;
class ReportsState;

// The model behind ReportsView: which report the screen wants, when it is
// fetched, and the screen's `loading` and `loadError`.
//
// The view makes it with its inputs, `app` and `tracker`: together they give
// the app model's kept reports state for the tracker's workspace, its
// facade, its notices and its data revision, and the save panel of exports.
// Until both are set (or once one goes) it holds an empty state nobody
// keeps, `state` is null and nothing loads; a change of either rebinds it,
// and a shown screen starts over with the new state.
//
// The view calls `shown()` when it appears and `hidden()` when it goes.
// While shown, every change of the wanted request (the state's settings,
// their day range or the data revision) starts a new report pass and
// cancels the one before; a pass whose request differs from the previous
// one in the description search alone first waits for a pause in typing.
// Every pass has a generation: only the current pass stores its report, its
// `loaded` entry and `loadError`, and turns `loading` off, so an answer that
// comes after a newer pass's never shows. Every change of the settings is
// written back to the user defaults.
//
// A main-thread object. Its passes hold it weakly and stop once it is gone;
// the state, which the app model keeps, outlives it.
class ReportsViewModel : public ActionModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY trackerChanged)
    Q_PROPERTY(qint64 revision READ revision WRITE setRevision NOTIFY revisionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(bool isUpToDate READ isUpToDate NOTIFY isUpToDateChanged)
    Q_PROPERTY(Quorvel::ReportsState* state READ boundState NOTIFY stateChanged)
    // The sheets, the popover and the export under way ("" or "csv", "xlsx", "pdf").
    Q_PROPERTY(bool naming READ naming NOTIFY namingChanged)
    Q_PROPERTY(Quorvel::NameSheetModel* nameSheet READ nameSheet NOTIFY namingChanged)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete WRITE setConfirmingDelete NOTIFY confirmingDeleteChanged)
    Q_PROPERTY(bool choosingRange READ choosingRange WRITE setChoosingRange NOTIFY choosingRangeChanged)
    Q_PROPERTY(QString exporting READ exportingName NOTIFY exportingChanged)
    Q_PROPERTY(QString exportLabel READ exportLabel NOTIFY exportingChanged)
    // What the header, the range bar and the menus show; they follow the
    // settings, the saved reports and the reports held.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY stateChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY screenChanged)
    Q_PROPERTY(QString tab READ tabName NOTIFY screenChanged)
    Q_PROPERTY(bool isWeekly READ isWeekly NOTIFY screenChanged)
    Q_PROPERTY(QString rangeLabel READ rangeLabel NOTIFY screenChanged)
    Q_PROPERTY(QString rangeFrom READ rangeFrom NOTIFY screenChanged)
    Q_PROPERTY(QString rangeTo READ rangeTo NOTIFY screenChanged)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY screenChanged)
    Q_PROPERTY(QString customRangeTitle READ customRangeTitle NOTIFY screenChanged)
    Q_PROPERTY(QString previousHelp READ previousHelp NOTIFY screenChanged)
    Q_PROPERTY(QString nextHelp READ nextHelp NOTIFY screenChanged)
    Q_PROPERTY(QString savedReportsLabel READ savedReportsLabel NOTIFY screenChanged)
    Q_PROPERTY(QString savedReportsSymbol READ savedReportsSymbol NOTIFY screenChanged)
    Q_PROPERTY(QVariantList savedReportRows READ savedReportRows NOTIFY screenChanged)
    Q_PROPERTY(bool hasSelectedReport READ hasSelectedReport NOTIFY screenChanged)
    Q_PROPERTY(QString saveChangesTitle READ saveChangesTitle NOTIFY screenChanged)
    Q_PROPERTY(QString deleteItemTitle READ deleteItemTitle NOTIFY screenChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY screenChanged)
    Q_PROPERTY(QVariantList exportRows READ exportRows CONSTANT)
    // The menus as data: {title, action, checked, separator, heading,
    // destructive} per item; `perform(action)` runs one.
    Q_PROPERTY(QVariantList rangeMenuItems READ rangeMenuItems NOTIFY screenChanged)
    Q_PROPERTY(QVariantList savedMenuItems READ savedMenuItems NOTIFY screenChanged)
    Q_PROPERTY(QVariantList exportMenuItems READ exportMenuItems CONSTANT)
    // The current tab's report is held; the error view shows.
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY screenChanged)
    Q_PROPERTY(bool showsError READ showsError NOTIFY screenChanged)
    // Drawn at 0.6 while a report loads for other settings.
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY dimmedChanged)

public:
    struct Timings {
        // The pause in typing a description search waits for.
        std::chrono::milliseconds typingDelay{250};
    };

    // The view's model: unbound until `app` and `tracker` are set.
    explicit ReportsViewModel(QObject* parent = nullptr);
    ReportsViewModel(std::shared_ptr<ReportsState> state, QuorvelKit::Tracker* tracker,
                     std::shared_ptr<QuorvelKit::QuorvelClient> client, Timings timings, QObject* parent = nullptr);
    ReportsViewModel(std::shared_ptr<ReportsState> state, QuorvelKit::Tracker* tracker,
                     std::shared_ptr<QuorvelKit::QuorvelClient> client, QObject* parent = nullptr);
    ~ReportsViewModel() override;

    AppModel* app() const;
    void setApp(AppModel* app);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);

    ReportsState& state() const { return *m_state; }
    // The state the screen shows: null while the model is unbound.
    ReportsState* boundState() const;
    qint64 revision() const { return m_revision; }
    void setRevision(qint64 revision);
    bool loading() const { return m_loading; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }

    // The settings' days for today in the user's calendar and week.
    QuorvelKit::DayRange currentRange() const;
    // The state's settings, the current range and the data revision.
    ReportsView::Request currentRequest() const;
    // The saved report the settings came from, when the list holds it.
    std::optional<QuorvelAPI::SavedReportResponse> selectedSavedReport() const;
    // Whether the current tab's report answers the current settings and
    // range (whatever the revision).
    bool isUpToDate() const;

    // Where notices go (none: nowhere) and the save panel of exports.
    void setNotices(Notices* notices);
    void setSavePanel(std::shared_ptr<QuorvelPlatform::SavePanel> panel);

    bool naming() const;
    NameSheetModel* nameSheet() const;
    bool confirmingDelete() const { return m_confirmingDelete; }
    void setConfirmingDelete(bool confirming);
    bool choosingRange() const { return m_choosingRange; }
    void setChoosingRange(bool choosing);
    QString exportingName() const;
    QString exportLabel() const;

    QString subtitle() const;
    bool isAdmin() const;
    QStringList tabTitles() const;
    int tabIndex() const;
    QString tabName() const;
    bool isWeekly() const;
    QString rangeLabel() const;
    QString rangeFrom() const;
    QString rangeTo() const;
    // The range menu's presets: {title, value (the period's name), checked}.
    QVariantList presets() const;
    QString customRangeTitle() const;
    QString previousHelp() const;
    QString nextHelp() const;
    QString savedReportsLabel() const;
    QString savedReportsSymbol() const;
    // {id, name, checked} per saved report, in list order.
    QVariantList savedReportRows() const;
    bool hasSelectedReport() const { return selectedSavedReport().has_value(); }
    // "" without a selected saved report.
    QString saveChangesTitle() const;
    QString deleteItemTitle() const;
    QString deleteQuestion() const;
    // {title, value} per export format.
    QVariantList exportRows() const;
    QVariantList rangeMenuItems() const;
    QVariantList savedMenuItems() const;
    QVariantList exportMenuItems() const;
    bool hasReport() const;
    bool showsError() const;
    bool dimmed() const { return m_dimmed; }

    // ---- The screen's actions: each writes the settings once ----
    void selectTab(QuorvelKit::ReportTab tab);
    void selectPeriod(QuorvelKit::ReportPeriod period);
    // -1 or +1: the current range moved by its own length, as custom days.
    Q_INVOKABLE void stepRange(int step);
    // The range picker's days, as custom days; closes the picker.
    void pickRange(QuorvelKit::DayRange range);
    // Two writes: the first grouping, then the second ("none" without one).
    void setGrouping(QuorvelAPI::ReportGrouping first, std::optional<QuorvelAPI::ReportGrouping> second);
    // The saved report's settings (the empty ones when its parameters do
    // not read), and it becomes the selected one.
    void openSavedReport(const QuorvelAPI::SavedReportResponse& report);
    // Stores the current settings as a saved report: a new one without
    // `id`. A failure shows its notice and reaches the caller.
    QCoro::Task<void> saveReport(QString name, std::optional<QString> id);
    // Deletes the selected saved report; the settings stay.
    QCoro::Task<void> deleteSavedReport();
    // Exports the current report and writes it where the save panel says.
    QCoro::Task<void> saveExport(QuorvelKit::ExportFormat format);

    // The same for the view, by index or name.
    Q_INVOKABLE void selectTabAt(int index);
    Q_INVOKABLE void selectPeriodNamed(const QString& period);
    Q_INVOKABLE void pickDays(const QString& from, const QString& to);
    Q_INVOKABLE void setGroupingNamed(const QString& first, const QString& second);
    Q_INVOKABLE void openSavedReportWithId(const QString& id);
    // "Save Changes to …": the selected report's name and id; the failure
    // has shown its notice.
    Q_INVOKABLE void saveChanges();
    // "Save as New Report…": the name sheet.
    Q_INVOKABLE void startNaming();
    // The name sheet went.
    Q_INVOKABLE void endNaming();
    // The delete confirmation's "Delete".
    Q_INVOKABLE void confirmDelete();
    // An export menu row: nothing while an export runs.
    Q_INVOKABLE void exportAs(const QString& format);
    // A menu item's action: "period:<name>", "customRange", "open:<id>",
    // "saveChanges", "saveAsNew", "delete", "export:<format>".
    Q_INVOKABLE void perform(const QString& action);

    // Loads the saved reports, the groups and, for a workspace admin, the
    // members, side by side; a failed list keeps the one before.
    QCoro::Task<void> loadLists();
    // One report pass for the request, now the current one: the pause in
    // typing when only the search changed since the last pass began, then
    // `load`.
    QCoro::Task<void> showReport(ReportsView::Request request);
    // Fetches the current tab's report for the current request now (the
    // screen's "Try Again"); the pass that ran is no longer current.
    QCoro::Task<void> load();
    // Writes the settings' text under "reports:" + the workspace's id.
    void saveSettings();

    // The view appeared: loads the lists and starts a pass for the current
    // request.
    Q_INVOKABLE void shown();
    // The view went: cancels the lists and the pass.
    Q_INVOKABLE void hidden();
    // The screen's "Try Again".
    Q_INVOKABLE void retry();

signals:
    void appChanged();
    void trackerChanged();
    void stateChanged();
    void revisionChanged();
    void loadingChanged();
    void loadErrorChanged();
    void isUpToDateChanged();
    void namingChanged();
    void confirmingDeleteChanged();
    void choosingRangeChanged();
    void exportingChanged();
    void screenChanged();
    void dimmedChanged();

private:
    // One report pass (or a "Try Again" load): current while its generation
    // is the model's.
    struct Pass {
        quint64 generation = 0;
        QuorvelKit::CancelToken cancel;
    };

    // Follows the inputs: the app model's state, facade and notices for the
    // tracker's workspace, else the empty state.
    void rebind();
    void bind(std::shared_ptr<ReportsState> state, QuorvelKit::Tracker* tracker,
              std::shared_ptr<QuorvelKit::QuorvelClient> client);
    Pass beginPass();
    bool isCurrent(const Pass& pass) const { return pass.generation == m_generation; }
    void requestMayHaveChanged();
    void updateIsUpToDate();
    void updateDimmed();
    void setLoading(bool loading);
    void setLoadError(std::optional<QString> error);
    void setExporting(std::optional<QuorvelKit::ExportFormat> format);
    void notice(const QString& text, bool error);
    void failureNotice(std::exception_ptr error, const QString& fallback);
    // The settings with one change applied, written once.
    void writeSettings(QuorvelKit::ReportSettings settings);

    static QCoro::Task<void> runLists(QPointer<ReportsViewModel> self, QuorvelKit::CancelToken cancel);
    static QCoro::Task<void> runShown(QPointer<ReportsViewModel> self, ReportsView::Request request);
    static QCoro::Task<void> runPass(QPointer<ReportsViewModel> self, Pass pass, ReportsView::Request request);
    static QCoro::Task<void> runLoad(QPointer<ReportsViewModel> self, Pass pass);

    QPointer<AppModel> m_app;
    QPointer<QuorvelKit::Tracker> m_trackerInput;
    InputConnections m_appConnections;
    InputConnections m_stateConnections;
    std::shared_ptr<ReportsState> m_state;
    QPointer<QuorvelKit::Tracker> m_tracker;
    std::shared_ptr<QuorvelKit::QuorvelClient> m_client;
    const Timings m_timings;
    qint64 m_revision = 0;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    bool m_isUpToDate = false;
    bool m_dimmed = false;
    QPointer<Notices> m_notices;
    std::shared_ptr<QuorvelPlatform::SavePanel> m_savePanel;
    QPointer<NameSheetModel> m_nameSheet;
    bool m_confirmingDelete = false;
    bool m_choosingRange = false;
    std::optional<QuorvelKit::ExportFormat> m_exporting;

    bool m_shown = false;
    // The request of the running pass while shown.
    std::optional<ReportsView::Request> m_key;
    quint64 m_generation = 0;
    QuorvelKit::CancelToken m_passCancel;
    QuorvelKit::CancelToken m_listsCancel;
};

} // namespace Quorvel
