#pragma once

#include "Records/DetailedReport.h"
#include "Records/GroupResponse.h"
#include "Records/MemberResponse.h"
#include "Records/SavedReportResponse.h"
#include "Records/SummaryReport.h"
#include "Records/WeeklyReport.h"
#include "Reporting/ReportSettings.h"
#include "Reports/ReportsViewRequest.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace QuorvelKit {
class Tracker;
class UserDefaults;
} // namespace QuorvelKit

namespace Quorvel {

class AppModel;

// What the reports screen shows of one workspace, kept by the app model per
// signed-in user and workspace so that leaving the screen and coming back
// shows the last reports at once: the settings (read from the user defaults
// under "reports:" + the workspace's id), the saved report they came from,
// the lists the filters need, the last report of each tab and the request
// each of them answers.
//
// A main-thread object. Every field notifies only on a real change (settings
// compare all eighteen fields). Nothing clears the three reports: a newer
// one replaces them.
class ReportsState : public QObject {
    Q_OBJECT

public:
    // The settings stored for the workspace, else the empty settings.
    ReportsState(QString workspaceId, std::shared_ptr<QuorvelKit::UserDefaults> defaults,
                 QObject* parent = nullptr);
    ~ReportsState() override;

    // The key of a workspace's settings in the user defaults.
    static QString settingsKey(const QString& workspaceId) { return QStringLiteral("reports:") + workspaceId; }

    const QString& workspaceId() const { return m_workspaceId; }
    const std::shared_ptr<QuorvelKit::UserDefaults>& defaults() const { return m_defaults; }

    const QuorvelKit::ReportSettings& settings() const { return m_settings; }
    void setSettings(QuorvelKit::ReportSettings settings);
    const std::optional<QString>& savedId() const { return m_savedId; }
    void setSavedId(std::optional<QString> id);
    const std::vector<QuorvelAPI::SavedReportResponse>& savedReports() const { return m_savedReports; }
    void setSavedReports(std::vector<QuorvelAPI::SavedReportResponse> reports);
    const std::vector<QuorvelAPI::MemberResponse>& members() const { return m_members; }
    void setMembers(std::vector<QuorvelAPI::MemberResponse> members);
    const std::vector<QuorvelAPI::GroupResponse>& groups() const { return m_groups; }
    void setGroups(std::vector<QuorvelAPI::GroupResponse> groups);
    const std::optional<QuorvelAPI::SummaryReport>& summary() const { return m_summary; }
    void setSummary(QuorvelAPI::SummaryReport report);
    const std::optional<QuorvelAPI::DetailedReport>& detailed() const { return m_detailed; }
    void setDetailed(QuorvelAPI::DetailedReport report);
    const std::optional<QuorvelAPI::WeeklyReport>& weekly() const { return m_weekly; }
    void setWeekly(QuorvelAPI::WeeklyReport report);
    // For each tab, the request whose answer that tab's report holds.
    const std::map<QuorvelKit::ReportTab, ReportsView::Request>& loaded() const { return m_loaded; }
    void setLoaded(QuorvelKit::ReportTab tab, ReportsView::Request request);
    // The request the latest report pass started with; not observed.
    const std::optional<ReportsView::Request>& requested() const { return m_requested; }
    void setRequested(ReportsView::Request request) { m_requested = std::move(request); }

signals:
    void settingsChanged();
    void savedIdChanged();
    void savedReportsChanged();
    void membersChanged();
    void groupsChanged();
    void summaryChanged();
    void detailedChanged();
    void weeklyChanged();
    void loadedChanged();

private:
    const QString m_workspaceId;
    const std::shared_ptr<QuorvelKit::UserDefaults> m_defaults;
    QuorvelKit::ReportSettings m_settings;
    std::optional<QString> m_savedId;
    std::vector<QuorvelAPI::SavedReportResponse> m_savedReports;
    std::vector<QuorvelAPI::MemberResponse> m_members;
    std::vector<QuorvelAPI::GroupResponse> m_groups;
    std::optional<QuorvelAPI::SummaryReport> m_summary;
    std::optional<QuorvelAPI::DetailedReport> m_detailed;
    std::optional<QuorvelAPI::WeeklyReport> m_weekly;
    std::map<QuorvelKit::ReportTab, ReportsView::Request> m_loaded;
    std::optional<ReportsView::Request> m_requested;
};

// The app model's reports state for the signed-in user and the workspace,
// kept under "ReportsState|" + the user's id (empty while no user is known)
// + "|" + the workspace's id; made with the app model's user defaults on
// first use.
std::shared_ptr<ReportsState> reportsState(AppModel& app, const QString& workspaceId);
std::shared_ptr<ReportsState> reportsState(AppModel& app, const QuorvelKit::Tracker& tracker);

} // namespace Quorvel
