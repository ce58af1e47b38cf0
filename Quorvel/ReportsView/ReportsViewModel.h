#pragma once

#include "Kit/ActionModel.h"
#include "Records/SavedReportResponse.h"
#include "Reports/DayRange.h"
#include "ReportsView/ReportsViewRequest.h"
#include "Support/CancelToken.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class QuorvelClient;
class Tracker;
} // namespace QuorvelKit

namespace Quorvel {

class AppModel;
class ReportsState;

// The model behind ReportsView: which report the screen wants, when it is
// fetched, and the screen's `loading` and `loadError`.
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
    QML_UNCREATABLE("Made for the app model's tracker and reports state.")
    Q_PROPERTY(qint64 revision READ revision WRITE setRevision NOTIFY revisionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(bool isUpToDate READ isUpToDate NOTIFY isUpToDateChanged)

public:
    struct Timings {
        // The pause in typing a description search waits for.
        std::chrono::milliseconds typingDelay{250};
    };

    ReportsViewModel(std::shared_ptr<ReportsState> state, QuorvelKit::Tracker* tracker,
                     std::shared_ptr<QuorvelKit::QuorvelClient> client, Timings timings, QObject* parent = nullptr);
    ReportsViewModel(std::shared_ptr<ReportsState> state, QuorvelKit::Tracker* tracker,
                     std::shared_ptr<QuorvelKit::QuorvelClient> client, QObject* parent = nullptr);
    ~ReportsViewModel() override;

    // The model for the app model's tracker, its facade and its kept reports
    // state, following its data revision; null while no workspace is open.
    static std::unique_ptr<ReportsViewModel> forApp(AppModel& app);

    ReportsState& state() const { return *m_state; }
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
    void revisionChanged();
    void loadingChanged();
    void loadErrorChanged();
    void isUpToDateChanged();

private:
    // One report pass (or a "Try Again" load): current while its generation
    // is the model's.
    struct Pass {
        quint64 generation = 0;
        QuorvelKit::CancelToken cancel;
    };

    Pass beginPass();
    bool isCurrent(const Pass& pass) const { return pass.generation == m_generation; }
    void requestMayHaveChanged();
    void updateIsUpToDate();
    void setLoading(bool loading);
    void setLoadError(std::optional<QString> error);

    static QCoro::Task<void> runLists(QPointer<ReportsViewModel> self, QuorvelKit::CancelToken cancel);
    static QCoro::Task<void> runShown(QPointer<ReportsViewModel> self, ReportsView::Request request);
    static QCoro::Task<void> runPass(QPointer<ReportsViewModel> self, Pass pass, ReportsView::Request request);
    static QCoro::Task<void> runLoad(QPointer<ReportsViewModel> self, Pass pass);

    const std::shared_ptr<ReportsState> m_state;
    const QPointer<QuorvelKit::Tracker> m_tracker;
    const std::shared_ptr<QuorvelKit::QuorvelClient> m_client;
    const Timings m_timings;
    qint64 m_revision = 0;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    bool m_isUpToDate = false;

    bool m_shown = false;
    // The request of the running pass while shown.
    std::optional<ReportsView::Request> m_key;
    quint64 m_generation = 0;
    QuorvelKit::CancelToken m_passCancel;
    QuorvelKit::CancelToken m_listsCancel;
};

} // namespace Quorvel
