/*
 * Translates between the filter strip's menus and the report settings held by the reports state.
 * Reads go through settings(), and each choice copies that value, changes its own field and hands
 * the copy to write(). The state's change signal then comes back through connectState and
 * refreshes the bound properties. Menu sections are built from the tracker's catalog and the
 * state's loaded lists, so a missing input gives empty menus. The description text is kept here
 * and reconciled with the stored search in both directions.
 */
#include "Reports/ReportFilters/ReportFiltersModel.h"

#include "Kit/Filters/FilterListModel.h"
#include "Records/GroupResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Reports/ReportFilters/FilterSections.h"
#include "Reports/ReportsState.h"
#include "Support/Trimming.h"
#include "Support/UnicodeCharacters.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QSet>
#include <QVariantMap>

namespace Quorvel {

using QuorvelAPI::RoundingMode;
using QuorvelKit::ReportSettings;

namespace {

// settings() returns a reference, so the fallback for a missing state has to be an object that
// outlives the call.
const ReportSettings& emptySettings()
{
    static const ReportSettings empty;
    return empty;
}

// An empty choice becomes absent, so clearing a menu gives the same settings as never having used
// it; ids() turns absent back into an empty list.
std::optional<std::vector<QString>> idList(const QStringList& ids)
{
    if (ids.isEmpty()) return std::nullopt;
    return std::vector<QString>(ids.begin(), ids.end());
}

QStringList ids(const std::optional<std::vector<QString>>& list)
{
    if (!list) return {};
    return QStringList(list->begin(), list->end());
}

QVariantMap row(const QString& title, const QVariant& value)
{
    return QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("value"), value}};
}

} // namespace

ReportFiltersModel::ReportFiltersModel(QObject* parent)
    : QObject(parent)
{
}

ReportFiltersModel::ReportFiltersModel(QuorvelKit::Tracker* tracker, ReportsState* state, QObject* parent)
    : QObject(parent)
{
    // Going through the setters makes the signal connections and fills the description field from
    // the state's stored search.
    setTracker(tracker);
    setReportsState(state);
}

ReportFiltersModel::~ReportFiltersModel() = default;

// ---- Pure rules ----

ReportSettings ReportFiltersModel::withMembers(ReportSettings settings, const QStringList& chosen,
                                               const std::vector<QuorvelAPI::GroupResponse>& groups)
{
    // With g1 loaded, g2 already among the settings' groups and g2, u1, g1 chosen, the groups
    // become g2, g1 and the users u1. The order of choice is kept within each list.
    QSet<QString> groupIds;
    for (const auto& group : groups) groupIds.insert(group.id);
    if (settings.groups)
        for (const QString& id : *settings.groups) groupIds.insert(id);
    QStringList chosenGroups;
    QStringList chosenUsers;
    for (const QString& id : chosen) (groupIds.contains(id) ? chosenGroups : chosenUsers).append(id);
    settings.groups = idList(chosenGroups);
    settings.users = idList(chosenUsers);
    return settings;
}

QString ReportFiltersModel::roundingText(const ReportSettings& settings)
{
    // An absent mode and an explicit none read the same. An absent step reads as 15, the value
    // chooseStep leaves out, so a mode without a stored step ends in "15 min".
    const RoundingMode mode = settings.rounding.value_or(RoundingMode::none);
    if (mode == RoundingMode::none) return QStringLiteral("No rounding");
    const qint64 step = settings.roundTo.value_or(15);
    const QString stepText = step == 60 ? QStringLiteral("hour") : QString::number(step) + QStringLiteral(" min");
    return QuorvelKit::RoundingModes::title(mode) + u' ' + stepText;
}

QString ReportFiltersModel::stepTitle(qint64 minutes)
{
    if (minutes == 60) return QStringLiteral("1 hour");
    if (minutes == 1) return QStringLiteral("1 minute");
    return QStringLiteral("%1 minutes").arg(minutes);
}

std::optional<QString> ReportFiltersModel::storedSearch(const QString& description)
{
    const QString trimmed = QuorvelKit::trimmingWhitespace(description);
    // Tested after trimming, so a text of spaces alone counts as no search.
    if (trimmed.isEmpty()) return std::nullopt;
    return QuorvelKit::UnicodeCharacters::firstCharacters(trimmed, 200);
}

// ---- Inputs ----

QuorvelKit::Tracker* ReportFiltersModel::tracker() const { return m_tracker; }

void ReportFiltersModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    // Assigned before connectTracker, which reads the member, and before the signals, whose
    // receivers read the sections back.
    m_tracker = tracker;
    connectTracker();
    emit trackerChanged();
    emit sectionsChanged();
}

ReportsState* ReportFiltersModel::reportsState() const { return m_state.data(); }

void ReportFiltersModel::setReportsState(ReportsState* state)
{
    if (state == m_state) return;
    m_state = state;
    connectState();
    // Recorded here so that the next settings change is compared with this state's search and not
    // with the previous state's.
    m_lastQ = settings().q;
    // Replaces the field outright, even when it differs from the search by outer spaces alone: a
    // draft typed for the previous state must not carry over.
    setDescriptionText(settings().q.value_or(QString()));
    emit reportsStateChanged();
    emit sectionsChanged();
    emit settingsChanged();
}

void ReportFiltersModel::connectTracker()
{
    // Comes before the null check so that setting no tracker also lets go of the previous catalog.
    m_trackerConnections.reset();
    if (!m_tracker) return;
    const QuorvelKit::Catalog* catalog = &m_tracker->catalog();
    m_trackerConnections.track(catalog, &QuorvelKit::Catalog::projectsChanged, this,
                               &ReportFiltersModel::sectionsChanged);
    m_trackerConnections.track(catalog, &QuorvelKit::Catalog::clientsChanged, this,
                               &ReportFiltersModel::sectionsChanged);
    m_trackerConnections.track(catalog, &QuorvelKit::Catalog::tagsChanged, this, &ReportFiltersModel::sectionsChanged);
}

void ReportFiltersModel::connectState()
{
    m_stateConnections.reset();
    if (!m_state) return;
    m_stateConnections.track(m_state, &ReportsState::settingsChanged, this, [this] {
        // A change to another filter leaves the search as it was, so the field is not touched.
        // When the user types "ab ", the stored search becomes "ab" and syncDescription finds it
        // equal to the trimmed field, which keeps the space.
        if (settings().q != m_lastQ) {
            m_lastQ = settings().q;
            syncDescription();
        }
        emit settingsChanged();
    });
    m_stateConnections.track(m_state, &ReportsState::membersChanged, this, &ReportFiltersModel::sectionsChanged);
    m_stateConnections.track(m_state, &ReportsState::groupsChanged, this, &ReportFiltersModel::sectionsChanged);
}

const ReportSettings& ReportFiltersModel::settings() const
{
    // The state is held by a guarded pointer, so this falls back to the empty settings once the
    // state is destroyed.
    return m_state ? m_state->settings() : emptySettings();
}

void ReportFiltersModel::write(ReportSettings settings)
{
    if (!m_state) return;
    // A page number counted under the old filters may not exist in the new result.
    settings.page.reset();
    m_state->setSettings(std::move(settings));
}

// ---- Reading ----

bool ReportFiltersModel::showsMemberMenu() const
{
    // Without a tracker the role is unknown and the menu stays hidden.
    return m_tracker && m_tracker->workspace().role == QuorvelAPI::WorkspaceRole::admin;
}

QVariantList ReportFiltersModel::memberSections() const
{
    if (!m_state) return {};
    return FilterListModel::variantFrom(FilterSections::forMembers(m_state->members(), m_state->groups()));
}

QVariantList ReportFiltersModel::projectSections() const
{
    if (!m_tracker) return {};
    return FilterListModel::variantFrom(FilterSections::forProjects(m_tracker->catalog()));
}

QVariantList ReportFiltersModel::clientSections() const
{
    if (!m_tracker) return {};
    return FilterListModel::variantFrom(FilterSections::forClients(m_tracker->catalog()));
}

QVariantList ReportFiltersModel::tagSections() const
{
    if (!m_tracker) return {};
    return FilterListModel::variantFrom(FilterSections::forTags(m_tracker->catalog()));
}

// Group ids come first, then user ids, joined into the one list that withMembers later splits
// again.
QStringList ReportFiltersModel::memberIds() const { return ids(settings().groups) + ids(settings().users); }
QStringList ReportFiltersModel::projectIds() const { return ids(settings().projects); }
QStringList ReportFiltersModel::clientIds() const { return ids(settings().clients); }
QStringList ReportFiltersModel::tagIds() const { return ids(settings().tags); }

QString ReportFiltersModel::billable() const { return settings().billable.value_or(QString()); }

QString ReportFiltersModel::billableText() const
{
    // An absent filter and "yes" both read "Billable"; billableActive tells the two apart.
    return settings().billable == QStringLiteral("no") ? QStringLiteral("Non-billable") : QStringLiteral("Billable");
}

bool ReportFiltersModel::billableActive() const { return settings().billable.has_value(); }

QString ReportFiltersModel::rounding() const
{
    return QuorvelAPI::enumText(settings().rounding.value_or(RoundingMode::none));
}

int ReportFiltersModel::roundTo() const { return int(settings().roundTo.value_or(15)); }

bool ReportFiltersModel::roundingActive() const
{
    return settings().rounding.value_or(RoundingMode::none) != RoundingMode::none;
}

QVariantList ReportFiltersModel::billableRows() const
{
    // The first row's empty value is what billable() returns for an absent filter and what
    // chooseBillable turns back into absent.
    return {row(QStringLiteral("Billable and non-billable"), QString()), row(QStringLiteral("Billable"), "yes"),
            row(QStringLiteral("Non-billable"), "no")};
}

QVariantList ReportFiltersModel::roundingRows() const
{
    QVariantList rows;
    // The order is spelled out because it is the order of the rows in the menu.
    for (RoundingMode mode : {RoundingMode::none, RoundingMode::up, RoundingMode::nearest, RoundingMode::down})
        rows.append(row(QuorvelKit::RoundingModes::title(mode), QuorvelAPI::enumText(mode)));
    return rows;
}

QVariantList ReportFiltersModel::stepRows() const
{
    QVariantList rows;
    // Narrowed to int so that a row's value has the same type as roundTo().
    for (qint64 step : ReportSettings::roundingSteps) rows.append(row(stepTitle(step), int(step)));
    return rows;
}

// ---- Writing ----

void ReportFiltersModel::chooseMembers(const QStringList& chosen)
{
    // Needed besides the check in write(), because the state's groups are read before write() is
    // reached.
    if (!m_state) return;
    write(withMembers(settings(), chosen, m_state->groups()));
}

void ReportFiltersModel::chooseProjects(const QStringList& chosen)
{
    ReportSettings next = settings();
    next.projects = idList(chosen);
    write(std::move(next));
}

void ReportFiltersModel::chooseClients(const QStringList& chosen)
{
    ReportSettings next = settings();
    next.clients = idList(chosen);
    write(std::move(next));
}

void ReportFiltersModel::chooseTags(const QStringList& chosen)
{
    ReportSettings next = settings();
    next.tags = idList(chosen);
    write(std::move(next));
}

void ReportFiltersModel::chooseBillable(const QString& value)
{
    ReportSettings next = settings();
    next.billable = value.isEmpty() ? std::nullopt : std::optional(value);
    write(std::move(next));
}

void ReportFiltersModel::chooseRounding(const QString& name)
{
    const auto mode = QuorvelAPI::enumValue<RoundingMode>(name);
    if (!mode) return;
    ReportSettings next = settings();
    // None is stored as absent. The step is left alone, so switching rounding off and on again
    // brings back the step chosen before.
    next.rounding = *mode == RoundingMode::none ? std::nullopt : mode;
    write(std::move(next));
}

void ReportFiltersModel::chooseStep(int minutes)
{
    ReportSettings next = settings();
    // 15 is the default that roundTo() and roundingText() fill in, so it is stored as absent,
    // while 30 is stored as 30.
    next.roundTo = minutes == 15 ? std::nullopt : std::optional<qint64>(minutes);
    write(std::move(next));
}

void ReportFiltersModel::setDescription(const QString& description)
{
    // The field is set first because commitDescription reads the text from m_description.
    setDescriptionText(description);
    commitDescription();
}

void ReportFiltersModel::setDescriptionText(const QString& description)
{
    if (description == m_description) return;
    m_description = description;
    emit descriptionChanged();
}

void ReportFiltersModel::commitDescription()
{
    const QString trimmed = QuorvelKit::trimmingWhitespace(m_description);
    // With "tax" stored and "tax " in the field nothing is written, so a trailing space does not
    // reset the page.
    if (trimmed == settings().q.value_or(QString())) return;
    ReportSettings next = settings();
    next.q = storedSearch(m_description);
    write(std::move(next));
}

void ReportFiltersModel::syncDescription()
{
    const QString q = settings().q.value_or(QString());
    // Comparing with the trimmed text keeps outer spaces still being typed. A search that was cut
    // to 200 characters does differ from a longer field, and then replaces it.
    if (q != QuorvelKit::trimmingWhitespace(m_description)) setDescriptionText(q);
}

void ReportFiltersModel::clearFilters()
{
    // Cleared explicitly because a field holding spaces alone already matches an absent search, so
    // syncDescription would leave it as it is.
    setDescriptionText(QString());
    write(settings().withoutFilters());
}

} // namespace Quorvel

#include "moc_ReportFiltersModel.cpp"
