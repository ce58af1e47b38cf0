/*
 * Keeps one workspace's report data in memory and signals when a part of it changes. The settings
 * are read from the user defaults once, at construction; the setters here change the copy in
 * memory and do not write the defaults. The reportsState functions find or create the shared
 * instance, so callers with the same user and workspace work on the same object.
 */
#include "Reports/ReportsState.h"

#include "Services/AppModel/AppModel.h"
#include "Support/Assign.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

using QuorvelKit::assign;
using QuorvelKit::ReportSettings;

namespace {

ReportSettings storedSettings(const QuorvelKit::UserDefaults& defaults, const QString& workspaceId)
{
    const QVariant stored = defaults.value(ReportsState::settingsKey(workspaceId));
    // A missing value or one of another type gives empty settings instead of being converted to
    // text.
    if (stored.typeId() != QMetaType::QString) return {};
    return ReportSettings::fromJson(stored.toString());
}

} // namespace

// The settings are read through the two members declared before them, so that declaration order
// must stay, and the defaults must not be null.
ReportsState::ReportsState(QString workspaceId, std::shared_ptr<QuorvelKit::UserDefaults> defaults, QObject* parent)
    : QObject(parent)
    , m_workspaceId(std::move(workspaceId))
    , m_defaults(std::move(defaults))
    , m_settings(storedSettings(*m_defaults, m_workspaceId))
{
}

ReportsState::~ReportsState() = default;

void ReportsState::setSettings(ReportSettings settings)
{
    assign(this, m_settings, std::move(settings), &ReportsState::settingsChanged);
}

void ReportsState::setSavedId(std::optional<QString> id)
{
    assign(this, m_savedId, std::move(id), &ReportsState::savedIdChanged);
}

void ReportsState::setSavedReports(std::vector<QuorvelAPI::SavedReportResponse> reports)
{
    assign(this, m_savedReports, std::move(reports), &ReportsState::savedReportsChanged);
}

void ReportsState::setMembers(std::vector<QuorvelAPI::MemberResponse> members)
{
    assign(this, m_members, std::move(members), &ReportsState::membersChanged);
}

void ReportsState::setGroups(std::vector<QuorvelAPI::GroupResponse> groups)
{
    assign(this, m_groups, std::move(groups), &ReportsState::groupsChanged);
}

void ReportsState::setSummary(QuorvelAPI::SummaryReport report)
{
    assign(this, m_summary, std::optional(std::move(report)), &ReportsState::summaryChanged);
}

void ReportsState::setDetailed(QuorvelAPI::DetailedReport report)
{
    assign(this, m_detailed, std::optional(std::move(report)), &ReportsState::detailedChanged);
}

void ReportsState::setWeekly(QuorvelAPI::WeeklyReport report)
{
    assign(this, m_weekly, std::optional(std::move(report)), &ReportsState::weeklyChanged);
}

void ReportsState::setLoaded(QuorvelKit::ReportTab tab, ReportsView::Request request)
{
    // Compared by hand because the value sits in a map entry; storing an equal request again emits
    // nothing.
    const auto found = m_loaded.find(tab);
    if (found != m_loaded.end() && found->second == request) return;
    m_loaded.insert_or_assign(tab, std::move(request));
    emit loadedChanged();
}

std::shared_ptr<ReportsState> reportsState(AppModel& app, const QString& workspaceId)
{
    // User u1 and workspace w1 give "ReportsState|u1|w1", so two users of the same workspace do
    // not share a state.
    const QString userId = app.me() ? app.me()->id : QString();
    const QString key = QStringLiteral("ReportsState|") + userId + u'|' + workspaceId;
    auto& kept = app.keptStates();
    // An entry that is null or of another type does not pass the cast; it falls through and is
    // replaced by the new state below.
    if (const auto found = kept.constFind(key); found != kept.cend())
        if (auto state = std::dynamic_pointer_cast<ReportsState>(*found)) return state;
    auto state = std::make_shared<ReportsState>(workspaceId, app.defaults());
    kept.insert(key, state);
    return state;
}

std::shared_ptr<ReportsState> reportsState(AppModel& app, const QuorvelKit::Tracker& tracker)
{
    return reportsState(app, tracker.workspace().id);
}

} // namespace Quorvel

#include "moc_ReportsState.cpp"
