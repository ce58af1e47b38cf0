/*
 * Flattens the summary report held by the reports state into the rows of a breakdown table,
 * placing sub-rows under the groups whose keys are in `m_open`. A new input, a signal from the
 * state and a disclosure click all end in `rebuild()`, which works out the flags, the title and
 * the whole row list afresh and then emits `changed()`. Between rebuilds only the inputs and
 * `m_open` carry meaning; the rest is derived from them.
 */
#include "Reports/SummaryReportView/GroupTableModel.h"

#include "Records/SummaryReport.h"
#include "Reporting/ReportFormat.h"
#include "Reporting/ReportSettings.h"
#include "Reports/ReportsState.h"
#include "Support/ShownText.h"
#include "Time/Durations.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

namespace ReportFormat = QuorvelKit::ReportFormat;
using QuorvelAPI::SummaryGroup;

GroupTableRowList::GroupTableRowList(QObject* parent)
    : IdListModel({role<&GroupTableRow::key>("key"), role<&GroupTableRow::isSub>("isSub"),
                   role<&GroupTableRow::name>("name"), role<&GroupTableRow::detail>("detail"),
                   role<&GroupTableRow::isNone>("isNone"), role<&GroupTableRow::color>("color"),
                   role<&GroupTableRow::duration>("duration"), role<&GroupTableRow::share>("share"),
                   role<&GroupTableRow::percent>("percent"), role<&GroupTableRow::amount>("amount"),
                   role<&GroupTableRow::expandable>("expandable"), role<&GroupTableRow::open>("open"),
                   role<&GroupTableRow::disclosureLabel>("disclosureLabel"),
                   role<&GroupTableRow::endsGroup>("endsGroup")},
                  parent)
{
}

// The list object is made once and owned by the model; `rebuild()` replaces its contents, so the
// `rows` pointer stays the same for the model's whole life.
GroupTableModel::GroupTableModel(QObject* parent)
    : QObject(parent)
    , m_rows(new GroupTableRowList(this))
{
}

GroupTableModel::~GroupTableModel() = default;

double GroupTableModel::barWidth(double seconds, double available, double total)
{
    // With 1800 of 7200 seconds and 200 available, the bar is 50 wide.
    return total > 0 ? seconds * available / total : 0;
}

bool GroupTableModel::hasSubGroups(const std::vector<SummaryGroup>& groups)
{
    return std::any_of(groups.begin(), groups.end(), [](const SummaryGroup& g) { return !g.subGroups.empty(); });
}

bool GroupTableModel::allOpen(const std::vector<SummaryGroup>& groups, const QSet<QString>& open)
{
    // Keys of an earlier report can still be in `open`, so the sub-group test is needed: without
    // it, a report with no sub-groups would count as all open.
    if (open.isEmpty() || !hasSubGroups(groups)) return false;
    // A group without sub-groups passes, as it has nothing to open. If A has sub-groups and B has
    // none, `open` holding just A is enough.
    return std::all_of(groups.begin(), groups.end(),
                       [&open](const SummaryGroup& g) { return g.subGroups.empty() || open.contains(g.key); });
}

QuorvelKit::Tracker* GroupTableModel::tracker() const { return m_tracker; }

ReportsState* GroupTableModel::reportsState() const { return m_state.data(); }

void GroupTableModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    rebuild();
}

void GroupTableModel::setReportsState(ReportsState* state)
{
    if (state == m_state) return;
    // The reset has to come before the new state is tracked, because one object holds the
    // connections of both.
    m_stateConnections.reset();
    m_state = state;
    if (m_state) {
        m_stateConnections.track(m_state, &ReportsState::summaryChanged, this, &GroupTableModel::rebuild);
        // The settings matter as well as the report, since the grouping title is read from them.
        m_stateConnections.track(m_state, &ReportsState::settingsChanged, this, &GroupTableModel::rebuild);
    }
    rebuild();
}

QString GroupTableModel::expandTitle() const
{
    return m_allOpen ? QStringLiteral("Collapse all") : QStringLiteral("Expand all");
}

void GroupTableModel::toggle(const QString& key)
{
    // `remove` returns false for a key that was not in the set, so one call both tests and closes.
    if (!m_open.remove(key)) m_open.insert(key);
    rebuild();
}

void GroupTableModel::expandOrCollapseAll()
{
    if (m_allOpen) {
        m_open.clear();
    } else if (m_state && m_state->summary()) {
        // Keys of groups without sub-groups go in too; they add no rows, and `allOpen()` passes
        // such groups anyway.
        for (const SummaryGroup& group : m_state->summary()->groups) m_open.insert(group.key);
    }
    rebuild();
}

void GroupTableModel::rebuild()
{
    // `groups` is a reference, so the case without a report needs an empty list that outlives the
    // expression.
    static const std::vector<SummaryGroup> none;
    const QuorvelAPI::SummaryReport* report = m_state && m_state->summary() ? &*m_state->summary() : nullptr;
    const std::vector<SummaryGroup>& groups = report ? report->groups : none;
    const double total = report ? double(report->totals.seconds) : 0;
    const QString currency = report ? report->currency : QString();
    const auto format = m_tracker ? m_tracker->time().durationFormat() : QuorvelKit::Durations::Format::hms;

    m_hasSubGroups = hasSubGroups(groups);
    m_allOpen = allOpen(groups, m_open);
    m_showMoney = report && report->totals.amount.has_value();
    m_groupingTitle = QuorvelKit::ReportGroupings::title(
        m_state ? m_state->settings().effectiveGroupBy() : QuorvelAPI::ReportGrouping::project);

    // Fills what groups and sub-rows share. A sub-row's share is of the whole report, not of its
    // group: 900 seconds inside a group of 1800, with a report total of 3600, gives 0.25.
    const auto line = [&](const SummaryGroup& g, const QString& id, bool isSub) {
        GroupTableRow row;
        row.id = id;
        row.key = g.key;
        row.isSub = isSub;
        row.name = QuorvelKit::ShownText::name(g.name);
        row.detail = QuorvelKit::ShownText::name(g.detail.value_or(QString()));
        row.isNone = g.key == u"none";
        row.duration = QuorvelKit::Durations::format(format, double(g.seconds));
        row.share = total > 0 ? double(g.seconds) / total : 0;
        row.percent = ReportFormat::percent(double(g.seconds), total);
        row.amount = ReportFormat::money(g.amount, currency);
        return row;
    };
    std::vector<GroupTableRow> rows;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const SummaryGroup& g = groups[i];
        GroupTableRow row = line(g, g.key, false);
        row.color = ReportFormat::groupColor(g.key, g.color, i).value_or(QStringLiteral("none"));
        row.expandable = !g.subGroups.empty();
        row.open = m_open.contains(g.key);
        row.disclosureLabel = (row.open ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + QuorvelKit::ShownText::isolated(g.name);
        rows.push_back(std::move(row));
        // The group's key goes into the sub-row's id because the same sub-key can occur under
        // several groups, and the ids must stay distinct.
        if (m_open.contains(g.key))
            for (const SummaryGroup& sub : g.subGroups)
                rows.push_back(line(sub, g.key + u'\n' + sub.key, true));
        // The last row is the final sub-row of an open group, or else the group's own row, which
        // was pushed just above, so the list is not empty here.
        rows.back().endsGroup = true;
    }
    // The rows are replaced before the signal, so a listener that reads them finds them in step
    // with the flags and the title.
    m_rows->setRows(std::move(rows));
    emit changed();
}

} // namespace Quorvel

#include "moc_GroupTableModel.cpp"
