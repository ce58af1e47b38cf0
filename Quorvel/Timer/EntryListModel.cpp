#include "Timer/EntryListModel.h"

#include "Entries/EntryDetails.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Time/Durations.h"
#include "Timer/EntrySelection.h"
#include "Workspace/Tracker.h"

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::DayGroup;
using QuorvelKit::DayKey;
using QuorvelKit::Tracker;

EntryListModel::EntryListModel(QObject* parent)
    : IdListModel(
          {role<&EntryRowData::section>("section"), role<&EntryRowData::description>("description"),
           role<&EntryRowData::hasDescription>("hasDescription"), role<&EntryRowData::showsLabelLine>("showsLabelLine"),
           role<&EntryRowData::isSplit>("isSplit"), role<&EntryRowData::splitParts>("splitParts"),
           role<&EntryRowData::hasProject>("hasProject"), role<&EntryRowData::projectName>("projectName"),
           role<&EntryRowData::projectColor>("projectColor"), role<&EntryRowData::taskName>("taskName"),
           role<&EntryRowData::clientName>("clientName"), role<&EntryRowData::tags>("tags"),
           role<&EntryRowData::locked>("locked"), role<&EntryRowData::proposed>("proposed"),
           role<&EntryRowData::hasSuggestion>("hasSuggestion"), role<&EntryRowData::billable>("billable"),
           role<&EntryRowData::running>("running"), role<&EntryRowData::timesText>("timesText"),
           role<&EntryRowData::durationText>("durationText"), role<&EntryRowData::continueLabel>("continueLabel"),
           role<&EntryRowData::startMicros>("startMicros"), role<&EntryRowData::stopMicros>("stopMicros"),
           role<&EntryRowData::id>("entryId")},
          parent),
      m_selection(new EntrySelection(this)),
      m_actions(new ActionRunner(this)),
      m_loadMore(new ActionRunner(this))
{
    connect(m_loadMore, &ActionRunner::busyChanged, this, &EntryListModel::loadingMoreChanged);
}

EntryListModel::~EntryListModel() = default;

AppModel* EntryListModel::app() const { return m_app; }

Desktop* EntryListModel::desktop() const { return m_desktop; }

void EntryListModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    inputChanged();
}

void EntryListModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    inputChanged();
}

Tracker* EntryListModel::tracker() const { return m_tracker.data(); }

void EntryListModel::setTracker(Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_tracker = tracker;
    inputChanged();
}

void EntryListModel::inputChanged()
{
    connectInputs();
    rebuild();
    emit inputsChanged();
}

Notices* EntryListModel::notices() const { return m_app ? m_app->notices() : nullptr; }

SplitAdvisor* EntryListModel::advisor() const { return m_desktop ? m_desktop->splits() : nullptr; }

ProposalInbox* EntryListModel::inbox() const { return m_desktop ? m_desktop->proposals() : nullptr; }

std::optional<QuorvelKit::SplitSuggestion> EntryListModel::suggestion(const TimeEntryResponse& entry, Instant at) const
{
    if (!m_desktop || !m_tracker) return std::nullopt;
    return m_desktop->splits()->suggestion(entry, m_tracker->time(), m_tracker->catalog().projects(), at);
}

bool EntryListModel::proposed(const QString& entryId) const
{
    ProposalInbox* proposals = inbox();
    return proposals && proposals->proposalForEntry(entryId).has_value();
}

std::vector<ReviewItem> EntryListModel::reviewItems(const std::vector<DayKey>& days) const
{
    if (!m_desktop || !m_tracker) return {};
    return m_desktop->reviewItems(days, *m_tracker);
}

void EntryListModel::connectInputs()
{
    m_connections.reset();
    m_advisorTask.cancel();
    m_presented.clear();
    m_heldBack = false;
    const auto redraw = [this] { rebuild(); };
    // The rows kept from the last rebuild read the catalog's names and colours.
    const auto catalogChanged = [this] {
        ++m_catalogRevision;
        rebuild();
    };
    if (Tracker* tracker = m_tracker) {
        m_connections.track(tracker, &Tracker::visibleChanged, this, [this] { visibleChanged(); });
        m_connections.track(tracker, &Tracker::stateChanged, this, redraw);
        m_connections.track(tracker, &Tracker::weeksLoadedChanged, this, redraw);
        m_connections.track(tracker, &Tracker::settingsChanged, this, redraw);
        m_connections.track(tracker, &Tracker::isLoadingMoreChanged, this, [this] {
            // A load that failed grows no range: what was held back is built
            // once the load's own signals are through.
            if (m_heldBack)
                QMetaObject::invokeMethod(
                    this, [this] { if (m_heldBack) rebuild(); }, Qt::QueuedConnection);
        });
        m_connections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, catalogChanged);
        m_connections.track(&tracker->catalog(), &QuorvelKit::Catalog::clientsChanged, this, catalogChanged);
        m_connections.track(&tracker->catalog(), &QuorvelKit::Catalog::tagsChanged, this, catalogChanged);
        m_connections.track(tracker, &QObject::destroyed, this, redraw);
    }
    // The rows' suggestion chips and the days' review counts read the
    // advisor's activity, switch, dismissals and put-offs.
    if (SplitAdvisor* advisor = this->advisor())
        for (auto signal : {&SplitAdvisor::offerChanged, &SplitAdvisor::driftOfferChanged, &SplitAdvisor::inputsChanged,
                            &SplitAdvisor::keptDaysChanged, &SplitAdvisor::enabledChanged,
                            &SplitAdvisor::dismissedChanged, &SplitAdvisor::dismissedUntrackedChanged,
                            &SplitAdvisor::putOffChanged})
            m_connections.track(advisor, signal, this, redraw);
    if (ProposalInbox* proposals = inbox())
        m_connections.track(proposals, &ProposalInbox::allChanged, this, redraw);
}

Instant EntryListModel::now() const { return m_tracker ? m_tracker->now() : Instant{}; }

bool EntryListModel::isLocked(const TimeEntryResponse& entry) const
{
    return m_tracker && m_tracker->isDateLocked(entry.start);
}

void EntryListModel::visibleChanged()
{
    // "Load the Week Before" folds the week's entries in before the loaded
    // range grows to list them; the range's change then rebuilds once.
    Tracker* tracker = m_tracker;
    if (tracker && tracker->isLoadingMore() && !m_rebuilding && listsTheSame()) {
        m_heldBack = true;
        return;
    }
    rebuild();
}

EntryRowData EntryListModel::presented(const TimeEntryResponse& entry, Instant at, bool locked, bool proposed,
                                       bool suggested)
{
    Tracker* tracker = m_tracker;
    // A running entry's duration is the clock at `at`: always presented anew.
    if (!entry.stop)
        return EntryRowPresenter::present(entry, tracker->catalog(), tracker->time(), at, locked, proposed, suggested);
    const auto found = m_presented.find(entry.id);
    if (found != m_presented.end() && found->locked == locked && found->proposed == proposed
        && found->suggested == suggested && found->entry == entry) {
        found->build = m_build;
        return found->row;
    }
    EntryRowData row =
        EntryRowPresenter::present(entry, tracker->catalog(), tracker->time(), at, locked, proposed, suggested);
    m_presented.insert(entry.id, PresentedRow{entry, locked, proposed, suggested, row, m_build});
    return row;
}

void EntryListModel::rebuild()
{
    // Asking the advisor, the inbox or the day review may signal a change
    // (a new context drops the advisor's offers) while the rows are built:
    // that change is built after this pass, never inside it.
    if (m_rebuilding) {
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    for (int pass = 0; pass < 3; ++pass) {
        m_rebuildAgain = false;
        rebuildOnce();
        if (!m_rebuildAgain) break;
    }
    m_rebuilding = false;
}

void EntryListModel::rebuildOnce()
{
    Tracker* tracker = m_tracker;
    QString branch = list;
    QString message;
    if (tracker && tracker->weeksLoaded() == 0) {
        if (tracker->state().is<Tracker::LoadState::Loading>()) branch = spinner;
        if (const auto* failed = std::get_if<Tracker::LoadState::Failed>(&tracker->state().value)) {
            branch = error;
            message = failed->description;
        }
    }
    if (!tracker) branch = spinner;
    if (branch != m_branch || message != m_errorMessage) {
        m_branch = branch;
        m_errorMessage = message;
        emit branchChanged();
    }
    m_heldBack = false;
    if (!tracker) {
        m_presented.clear();
        m_listed.clear();
        m_days.clear();
        m_weekEntries.clear();
        m_weekRunning = false;
        m_showingSince.clear();
        m_selection->setOrder({});
        setRows({});
        ++m_revision;
        emit daysChanged();
        return;
    }
    if (branch == list) QuorvelKit::Performance::event(QuorvelKit::PerformanceNames::entryListDrawn);

    const Instant at = tracker->now();
    const QuorvelKit::UserTime& time = tracker->time();
    std::vector<TimeEntryResponse> entries = listedEntries();
    // Rows kept from the last rebuild are only those whose entry, flags,
    // catalog and time are all unchanged; the days kept, those of the same time.
    if (m_presentedCatalogRevision != m_catalogRevision || !m_presentedTime || !(*m_presentedTime == time)) {
        m_presented.clear();
        if (!m_presentedTime || !(*m_presentedTime == time)) m_dayOf.clear();
        m_presentedCatalogRevision = m_catalogRevision;
        m_presentedTime = time;
    }
    // Starts and stops (the advisor's days) are remembered.
    if (m_dayOf.size() > 4 * qsizetype(entries.size()) + 64) m_dayOf.clear();
    m_days = DayGroup::group(entries, [this, &time](Instant start) { return dayOf(start, time); });

    std::vector<DayKey> dayKeys;
    for (const auto& group : m_days) dayKeys.push_back(group.day);
    m_reviewCounts.clear();
    for (const ReviewItem& item : reviewItems(dayKeys)) ++m_reviewCounts[time.dayKey(item.range().start)];

    ++m_build;
    std::vector<EntryRowData> rows;
    rows.reserve(entries.size());
    std::vector<QString> order;
    for (const auto& group : m_days) {
        // Each entry is on its start's day: one look at the day's lock.
        const bool locked = tracker->isDayLocked(group.day);
        for (const auto& entry : group.entries) {
            const bool suggested = !locked && suggestion(entry, at).has_value();
            rows.push_back(presented(entry, at, locked, proposed(entry.id), suggested));
            if (!locked) order.push_back(entry.id);
        }
    }
    // Rows no longer listed go once they outnumber the listed ones.
    if (m_presented.size() > 2 * qsizetype(rows.size()) + 64)
        m_presented.removeIf([this](const auto& kept) { return kept.value().build != m_build; });
    m_selection->setOrder(std::move(order));
    setRows(std::move(rows));

    m_weekEntries = weekEntries(entries, time, at);
    m_listed = std::move(entries);
    m_weekRunning = std::any_of(m_weekEntries.begin(), m_weekEntries.end(),
                                [](const auto& entry) { return QuorvelKit::isRunning(entry); });
    const std::optional<Instant> since = tracker->loadedRange();
    m_showingSince = since ? QStringLiteral("Showing entries since ")
                                 + time.formatDate(time.startOfDay(time.dayKey(*since)), QStringLiteral("d MMMM yyyy"))
                           : QString();
    ++m_revision;
    emit daysChanged();
    runAdvisorTask();
}

DayKey EntryListModel::dayOf(Instant at, const QuorvelKit::UserTime& time)
{
    if (const auto found = m_dayOf.constFind(at); found != m_dayOf.constEnd()) return *found;
    const DayKey day = time.dayKey(at);
    m_dayOf.insert(at, day);
    return day;
}

void EntryListModel::runAdvisorTask()
{
    SplitAdvisor* advisor = this->advisor();
    Tracker* tracker = m_tracker;
    if (!advisor || !tracker) return;
    // SplitAdvisor::entryDays, with the days remembered between builds.
    const QuorvelKit::UserTime& time = tracker->time();
    const Instant now = tracker->now();
    std::vector<DayKey> days;
    days.reserve(2 * m_listed.size());
    for (const TimeEntryResponse& entry : m_listed) {
        days.push_back(dayOf(entry.start, time));
        days.push_back(entry.stop ? dayOf(*entry.stop, time) : time.dayKey(now));
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    SplitAdvisor::Request request = advisor->request(days, tracker->time());
    QPointer<SplitAdvisor> weakAdvisor(advisor);
    QPointer<Tracker> weakTracker(tracker);
    m_advisorTask.run(std::move(request), [weakAdvisor, weakTracker, days](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
        if (!weakAdvisor || !weakTracker || token.isCancelled()) co_return;
        co_await weakAdvisor->refresh(days, weakTracker.data());
    });
}

QVariant EntryListModel::userTime() const
{
    return m_tracker ? QVariant::fromValue(m_tracker->time()) : QVariant();
}

QVariant EntryListModel::suggestionFor(const QString& id) const
{
    const auto found = entriesFor({id});
    if (found.size() != 1 || isLocked(found.front())) return {};
    const std::optional<QuorvelKit::SplitSuggestion> suggested = suggestion(found.front(), now());
    return suggested ? QVariant::fromValue(*suggested) : QVariant();
}

int EntryListModel::reviewCount(const DayKey& day) const { return m_reviewCounts.value(day, 0); }

const DayGroup* EntryListModel::dayGroup(const QString& day) const
{
    const std::optional<DayKey> key = DayKey::parse(day);
    if (!key) return nullptr;
    for (const auto& group : m_days)
        if (group.day == *key) return &group;
    return nullptr;
}

QString EntryListModel::weekTotal() const
{
    if (!m_tracker) return {};
    const Instant at = now();
    double seconds = 0;
    for (const auto& entry : m_weekEntries) seconds += QuorvelKit::duration(entry, at);
    return QuorvelKit::Durations::format(m_tracker->time().durationFormat(), seconds);
}

QVariantMap EntryListModel::dayInfo(const QString& day) const
{
    const DayGroup* group = dayGroup(day);
    if (!group || !m_tracker) return {};
    const bool running = std::any_of(group->entries.begin(), group->entries.end(),
                                     [](const auto& entry) { return QuorvelKit::isRunning(entry); });
    return {{QStringLiteral("title"), m_tracker->time().dayTitle(group->day, now())},
            {QStringLiteral("toReview"), reviewCount(group->day)},
            {QStringLiteral("running"), running},
            {QStringLiteral("total"), dayTotal(day)}};
}

QString EntryListModel::dayTotal(const QString& day) const
{
    const DayGroup* group = dayGroup(day);
    if (!group || !m_tracker) return {};
    return QuorvelKit::Durations::format(m_tracker->time().durationFormat(), group->totalSeconds(now()));
}

QString EntryListModel::clockSince(qint64 startMicros) const
{
    return QuorvelKit::Durations::clock(now().secondsSince(Instant::fromMicros(startMicros)));
}

QString EntryListModel::loadMoreTitle() const
{
    return loadingMore() ? QStringLiteral("Loading\u2026") : QStringLiteral("Load the Week Before");
}

std::vector<TimeEntryResponse> EntryListModel::entriesFor(const QStringList& ids) const
{
    std::vector<TimeEntryResponse> found;
    if (!m_tracker) return found;
    for (auto& entry : listedEntries())
        if (ids.contains(entry.id)) found.push_back(std::move(entry));
    return found;
}

std::vector<TimeEntryResponse> EntryListModel::listedEntries() const
{
    Tracker* tracker = m_tracker;
    if (!tracker) return {};
    std::vector<TimeEntryResponse> entries = tracker->entries();
    std::optional<TimeEntryResponse> running = tracker->running();
    if (running && running->workspaceId == tracker->workspace().id
        && std::none_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.id == running->id; }))
        entries.push_back(std::move(*running));
    return entries;
}

bool EntryListModel::listsTheSame() const
{
    Tracker* tracker = m_tracker;
    if (!tracker) return m_listed.empty();
    const std::vector<TimeEntryResponse>& entries = tracker->entries();
    const std::optional<TimeEntryResponse> running = tracker->running();
    const bool addsRunning = running && running->workspaceId == tracker->workspace().id
                             && std::none_of(entries.begin(), entries.end(),
                                             [&](const auto& entry) { return entry.id == running->id; });
    if (m_listed.size() != entries.size() + (addsRunning ? 1 : 0)) return false;
    if (!std::equal(entries.begin(), entries.end(), m_listed.begin())) return false;
    return !addsRunning || m_listed.back() == *running;
}

std::vector<TimeEntryResponse> EntryListModel::weekEntries(const std::vector<TimeEntryResponse>& entries,
                                                           const QuorvelKit::UserTime& time, Instant now)
{
    const DayKey first = time.startOfWeek(now);
    const Instant from = time.startOfDay(time.addingDays(0, first));
    const Instant to = time.startOfDay(time.addingDays(7, first));
    std::vector<TimeEntryResponse> kept;
    for (const auto& entry : entries)
        if (from <= entry.start && entry.start <= to) kept.push_back(entry);
    return kept;
}

QStringList EntryListModel::menuIds(const QString& rowId) const
{
    if (m_selection->isSelected(rowId)) return m_selection->ids();
    return {rowId};
}

} // namespace Quorvel

#include "moc_EntryListModel.cpp"
