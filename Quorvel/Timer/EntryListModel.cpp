/*
 * Turns a tracker's time entries into one flat list of rows, grouped by the day each entry starts
 * on, newest day first, and answers for day and week titles, totals and review counts. A new app,
 * desktop or tracker goes through inputChanged, which reconnects the signals and rebuilds; later
 * signals ask for a rebuild of the changed days or of all. rebuildOnce compares the new days with
 * m_days and m_built, replaces one span of rows, then refreshes what depends on them and starts
 * the advisor's task. Row positions are found by adding up the entries in m_days, so days and rows
 * must stay in step.
 */
#include "Timer/EntryListModel.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Time/Durations.h"
#include "Timer/EntrySelection.h"
#include "Workspace/Tracker.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <map>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::DayGroup;
using QuorvelKit::DayKey;
using QuorvelKit::Tracker;

// Each string is the role name a view binds to, so renaming one means changing the views as well;
// note that the id field goes out as "entryId". The selection and both runners take this model as
// their parent, which ties their lifetime to it.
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
           role<&EntryRowData::accessibleName>("accessibleName"),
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

// The signals are connected before the rows are built, so a change raised during the build is
// heard and gets another pass. The build covers all days, since days kept from a former tracker or
// desktop say nothing about the new one. inputsChanged comes last, when the getters already answer
// from the new inputs.
void EntryListModel::inputChanged()
{
    connectInputs();
    rebuildAll();
    emit inputsChanged();
}

Notices* EntryListModel::notices() const { return m_app ? m_app->notices() : nullptr; }

SplitAdvisor* EntryListModel::advisor() const { return m_desktop ? m_desktop->splits() : nullptr; }

ProposalInbox* EntryListModel::inbox() const { return m_desktop ? m_desktop->proposals() : nullptr; }

// Gives nothing until both a desktop and a tracker are set. The rows' suggested flag and
// suggestionFor both ask here, but each with its own instant, so a later call may answer
// differently from the row already shown.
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
    // Drops the connections to the former tracker, advisor and inbox, which would otherwise go on
    // triggering rebuilds here. The advisor's run is cancelled and the kept rows are cleared for
    // the same reason: they were made from the old inputs, and an equal entry with equal flags
    // would be taken from m_presented without another look.
    m_connections.reset();
    m_advisorTask.cancel();
    m_presented.clear();
    m_heldBack = false;
    const auto redraw = [this] { rebuildAll(); };
    // The rows kept from the last rebuild read the catalog's names and colours.
    const auto catalogChanged = [this] {
        // A plain redraw would not be enough: presented() compares only the entry and its flags,
        // so it would hand back rows with the old names. The raised revision makes rebuildOnce
        // clear m_presented first.
        ++m_catalogRevision;
        rebuildAll();
    };
    if (Tracker* tracker = m_tracker) {
        // The listed entries and the loaded range: the days that changed.
        m_connections.track(tracker, &Tracker::visibleChanged, this, [this] { visibleChanged(); });
        // The loaded range can grow without a new entry in it, and the "Showing entries since"
        // text and the load branch still have to follow.
        m_connections.track(tracker, &Tracker::weeksLoadedChanged, this, [this] { rebuild(); });
        m_connections.track(tracker, &Tracker::stateChanged, this, redraw);
        m_connections.track(tracker, &Tracker::settingsChanged, this, redraw);
        // The flag is tested when the signal comes and again in the queued call. If the range did
        // grow in between, that rebuild has already cleared m_heldBack and the queued call does
        // nothing.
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
    // Only a change that leaves the list equal to the last one built may wait. During a rebuild
    // m_listed still describes the earlier pass, so the comparison would mislead; the call then
    // goes to rebuild(), which notes that another pass is due.
    if (tracker && tracker->isLoadingMore() && !m_rebuilding && listsTheSame()) {
        m_heldBack = true;
        return;
    }
    rebuild();
}

namespace {

// Builds one spoken line from the finished row: description, project or split, tags, flags, times
// and duration, in that order. A split entry names all its projects and skips the single project,
// task and client. With project Site, task Build and no client, the project text is "Site ·
// Build".
EntryRowData withAccessibleName(EntryRowData row, const TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog)
{
    QStringList texts{row.description};
    if (row.isSplit) {
        texts.push_back(QStringLiteral("Split: ") + SplitLabel::projectList(QuorvelKit::splitParts(entry), catalog));
    } else if (row.hasProject) {
        QString project = row.projectName;
        if (!row.taskName.isEmpty()) project += QStringLiteral(" \u00B7 ") + row.taskName;
        if (!row.clientName.isEmpty()) project += QStringLiteral(" \u00B7 ") + row.clientName;
        texts.push_back(project);
    }
    texts += row.tags;
    if (row.locked) texts.push_back(QStringLiteral("Locked"));
    if (row.billable) texts.push_back(QStringLiteral("Billable"));
    texts.push_back(row.timesText);
    texts.push_back(row.durationText);
    // Missing parts, such as an absent description, are taken out before joining, so the line has
    // no stray commas.
    texts.removeAll(QString());
    row.accessibleName = texts.join(QStringLiteral(", "));
    return row;
}

} // namespace

// Keeps one row per stopped entry in m_presented, and reuses it only while the entry and all three
// flags are equal. The catalog and the time settings are not compared here: rebuildOnce has to
// clear m_presented when either changes, before any call. The tracker must be set.
EntryRowData EntryListModel::presented(const TimeEntryResponse& entry, Instant at, bool locked, bool proposed,
                                       bool suggested)
{
    Tracker* tracker = m_tracker;
    // A running entry's duration is the clock at `at`: always presented anew.
    if (!entry.stop)
        return withAccessibleName(
            EntryRowPresenter::present(entry, tracker->catalog(), tracker->time(), at, locked, proposed, suggested),
            entry, tracker->catalog());
    const auto found = m_presented.find(entry.id);
    if (found != m_presented.end() && found->locked == locked && found->proposed == proposed
        && found->suggested == suggested && found->entry == entry) {
        return found->row;
    }
    EntryRowData row = withAccessibleName(
        EntryRowPresenter::present(entry, tracker->catalog(), tracker->time(), at, locked, proposed, suggested), entry,
        tracker->catalog());
    m_presented.insert(entry.id, PresentedRow{entry, locked, proposed, suggested, row});
    return row;
}

// Makes the next pass keep no day as it was, for changes the entries themselves don't show, such
// as a lock, a setting or a suggestion. It still reuses rows from m_presented, so unchanged
// entries are not presented again. The flag outlives a call made during a rebuild and takes effect
// in the following pass.
void EntryListModel::rebuildAll()
{
    m_buildAll = true;
    rebuild();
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
    // A change raised during a pass asks for one more, and the limit of three keeps inputs that
    // signal on every build from looping without end.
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
    // Loading and failure take over the view only while no week is loaded. Once there is something
    // to list, a later load that fails leaves the list in place.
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
    // Without a tracker everything derived from one is emptied, and m_buildAll is set so that the
    // next tracker starts from a full build. The selection is emptied before the rows go.
    if (!tracker) {
        m_presented.clear();
        m_listed.reset();
        m_listedRunning.reset();
        m_days.clear();
        m_built.clear();
        m_buildAll = true;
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

    // One instant serves the whole pass, so rows, today's day and the current week can't disagree
    // when the clock crosses midnight midway.
    const Instant at = tracker->now();
    const QuorvelKit::UserTime& time = tracker->time();
    // Holding the shared list keeps the vector alive for the whole pass. The byDay map points into
    // it, and into running, so neither may be released or moved from until the days are built.
    const std::shared_ptr<const std::vector<TimeEntryResponse>> listed = tracker->sharedEntries();
    std::optional<TimeEntryResponse> running = runningBeside(*listed);
    const qsizetype listedCount = qsizetype(listed->size()) + (running ? 1 : 0);
    // A change asked for while this pass runs builds all days at the next.
    bool all = m_buildAll;
    m_buildAll = false;
    // Rows kept from the last rebuild are only those whose entry, flags,
    // catalog and time are all unchanged; the days kept, those of the same time.
    if (m_presentedCatalogRevision != m_catalogRevision || !m_presentedTime || !(*m_presentedTime == time)) {
        m_presented.clear();
        // An instant's day depends on the time settings and not on the catalog, so a renamed
        // project leaves the remembered days in place.
        if (!m_presentedTime || !(*m_presentedTime == time)) m_dayOf.clear();
        m_presentedCatalogRevision = m_catalogRevision;
        m_presentedTime = time;
        all = true;
    }
    // Starts and stops (the advisor's days) are remembered.
    if (m_dayOf.size() > 4 * listedCount + 64) m_dayOf.clear();

    // The listed entries by the day of their start, newest day first, each
    // day in DayGroup's order: what DayGroup::group gives, without copies.
    std::map<DayKey, std::vector<const TimeEntryResponse*>, std::greater<>> byDay;
    for (const TimeEntryResponse& entry : *listed) byDay[dayOf(entry.start, time)].push_back(&entry);
    if (running) byDay[dayOf(running->start, time)].push_back(&*running);

    // The new days beside the old ones: a day whose entries are those it was
    // built with keeps its group and rows (but a day with a running entry,
    // whose row shows the clock); every other day is built anew. The rows
    // that change are those of the days from the first changed one to the
    // last, in the old list and in the new.
    std::vector<DayGroup> days;
    std::vector<BuiltDay> built;
    std::vector<int> keptFrom; // per new day: its first row in the old list when kept, else -1
    days.reserve(byDay.size());
    built.reserve(byDay.size());
    keptFrom.reserve(byDay.size());
    // The days whose review counts can have changed: those an entry that
    // changed (as it was, or as it is) starts or ends on, and every day of
    // a running entry up to today (its time runs to now).
    const DayKey today = time.dayKey(at);
    std::vector<DayKey> recount;
    const auto recountDay = [&](const DayKey& day, const BuiltDay& made) {
        recount.push_back(day);
        recount.insert(recount.end(), made.stopDays.begin(), made.stopDays.end());
        if (made.running)
            for (DayKey d = day; d <= today; d = d.plusDays(1)) recount.push_back(d);
    };
    int oldRow = 0; // the rows of the old days passed
    // The changed rows form one range in the old list and a range of days in the new one. Say the
    // old days have 2, 3 and 1 rows and the middle one gains an entry: the first is kept, the
    // middle sets old rows 2 to 5 and new days 1 to 2, and the last is kept. Three old rows then
    // give way to four new ones.
    int spanOldFirst = -1, spanOldEnd = 0, spanNewFirst = 0, spanNewEnd = 0;
    // The old day at oldRow (oldSize rows, none when new) becomes new days
    // up to newEnd: it changes.
    const auto changed = [&](int oldSize, int newFirst, int newEnd) {
        if (spanOldFirst < 0) {
            spanOldFirst = oldRow;
            spanNewFirst = newFirst;
        }
        spanOldEnd = oldRow + oldSize;
        spanNewEnd = newEnd;
    };
    std::size_t old = 0;
    for (auto& [day, entries] : byDay) {
        // Old days newer than this one are gone.
        for (; old < m_days.size() && m_days[old].day > day; ++old) {
            const int size = int(m_days[old].entries.size());
            // A day that vanished has no new day to match, so the new range is empty at this point
            // and its rows are simply taken out. oldRow moves on only afterwards, because
            // changed() reads it as the day's first row.
            changed(size, int(days.size()), int(days.size()));
            recountDay(m_days[old].day, m_built[old]);
            oldRow += size;
        }
        // Entries that compare as equal keep the order of the tracker's list, so they don't swap
        // places from one rebuild to the next.
        std::stable_sort(entries.begin(), entries.end(), [](const TimeEntryResponse* a, const TimeEntryResponse* b) {
            return DayGroup::newerFirst(*a, *b);
        });
        const bool hadDay = old < m_days.size() && m_days[old].day == day;
        const int oldSize = hadDay ? int(m_days[old].entries.size()) : 0;
        // Equal entries are enough only when nothing else about the day can differ, hence the
        // tests for a full build and for a running entry. The sizes are compared first, which also
        // keeps the loop below inside the old day's entries.
        bool same = hadDay && !all && !m_built[old].running && oldSize == int(entries.size());
        for (std::size_t k = 0; same && k < entries.size(); ++k) same = *entries[k] == m_days[old].entries[k];
        if (same) {
            // The old group is empty after the move. Its size was taken into oldSize beforehand,
            // and old steps past it below, so it isn't read again.
            days.push_back(std::move(m_days[old]));
            built.push_back(std::move(m_built[old]));
            keptFrom.push_back(oldRow);
        } else {
            DayGroup group{day, {}};
            group.entries.reserve(entries.size());
            BuiltDay made;
            // The lock is read only when a day is built, and a kept day holds on to its old one.
            // Anything that changes locks must therefore come through rebuildAll.
            made.locked = tracker->isDayLocked(day);
            for (const TimeEntryResponse* entry : entries) {
                group.entries.push_back(*entry);
                if (!entry->stop)
                    made.running = true;
                else if (const DayKey stopDay = dayOf(*entry->stop, time); stopDay != day)
                    made.stopDays.push_back(stopDay);
            }
            recountDay(day, made);
            // The old form of the day counts as well: if an entry used to end on Tuesday and now
            // ends on Monday, only the old record still names Tuesday.
            if (hadDay) recountDay(day, m_built[old]);
            days.push_back(std::move(group));
            built.push_back(std::move(made));
            keptFrom.push_back(-1);
            changed(oldSize, int(days.size()) - 1, int(days.size()));
        }
        if (hadDay) {
            oldRow += oldSize;
            ++old;
        }
    }
    for (; old < m_days.size(); ++old) {
        const int size = int(m_days[old].entries.size());
        changed(size, int(days.size()), int(days.size()));
        recountDay(m_days[old].day, m_built[old]);
        oldRow += size;
    }

    // The rows of the span: a kept day in it keeps its rows as they are, a
    // changed day's are presented.
    if (spanOldFirst >= 0) {
        std::vector<EntryRowData> rows;
        for (int d = spanNewFirst; d < spanNewEnd; ++d) {
            const DayGroup& group = days[std::size_t(d)];
            if (const int from = keptFrom[std::size_t(d)]; from >= 0) {
                // keptFrom holds positions in the old list, so these rows must be copied before
                // setRowsIn changes it. A kept day gets here only when it lies between two changed
                // ones.
                for (int k = 0; k < int(group.entries.size()); ++k) rows.push_back(row(from + k));
                continue;
            }
            const bool locked = built[std::size_t(d)].locked;
            for (const auto& entry : group.entries) {
                // A locked day doesn't ask the advisor at all, and its rows never show a
                // suggestion.
                const bool suggested = !locked && suggestion(entry, at).has_value();
                rows.push_back(presented(entry, at, locked, proposed(entry.id), suggested));
            }
        }
        setRowsIn(spanOldFirst, spanOldEnd - spanOldFirst, std::move(rows));
    }
    m_days = std::move(days);
    m_built = std::move(built);
    // Rows no longer listed go once they outnumber the listed ones.
    if (m_presented.size() > 2 * qsizetype(rowCount()) + 64) {
        // With 50 rows the sweep starts once more than 164 are kept. Until then, an entry that
        // leaves the list and comes back unchanged finds its row ready.
        QSet<QString> shown;
        shown.reserve(rowCount());
        for (const EntryRowData& row : this->rows()) shown.insert(row.id);
        m_presented.removeIf([&shown](const auto& kept) { return !shown.contains(kept.key()); });
    }

    std::vector<DayKey> dayKeys;
    dayKeys.reserve(m_days.size());
    std::vector<QString> order;
    order.reserve(std::size_t(rowCount()));
    for (std::size_t d = 0; d < m_days.size(); ++d) {
        dayKeys.push_back(m_days[d].day);
        // Entries of locked days are left out of the selection's order, though their rows are
        // listed.
        if (!m_built[d].locked)
            for (const auto& entry : m_days[d].entries) order.push_back(entry.id);
    }
    if (all) {
        // Each item is counted on the day its range starts. Days without items get no entry, and
        // reviewCount reads those as 0.
        m_reviewCounts.clear();
        for (const ReviewItem& item : reviewItems(dayKeys)) ++m_reviewCounts[time.dayKey(item.range().start)];
    } else {
        // A day's items are worked out from the entries on it alone: only
        // the days to count again are asked for (today always: its
        // untracked time runs to now), each run of them at once.
        recount.push_back(today);
        std::sort(recount.begin(), recount.end(), std::greater<>());
        recount.erase(std::unique(recount.begin(), recount.end()), recount.end());
        // The old counts go first, since the loop below adds to them. A day no longer listed loses
        // its count here and isn't counted again.
        for (const DayKey& day : recount) m_reviewCounts.remove(day);
        std::vector<DayKey> run;
        // The items of a run may start on a day outside it; counting those would add to a day that
        // was not reset, so they are dropped. The run is ordered newest first, which is why the
        // search needs the same reversed order.
        const auto countRun = [&] {
            if (run.empty()) return;
            for (const ReviewItem& item : reviewItems(run))
                if (const DayKey day = time.dayKey(item.range().start);
                    std::binary_search(run.begin(), run.end(), day, std::greater<>()))
                    ++m_reviewCounts[day];
            run.clear();
        };
        // Both lists newest first: the listed days to count again, in runs
        // of neighbours in the list.
        std::size_t r = 0;
        for (const DayKey& day : dayKeys) {
            while (r < recount.size() && recount[r] > day) ++r;
            if (r < recount.size() && recount[r] == day)
                run.push_back(day);
            else
                countRun();
        }
        countRun();
    }
    m_selection->setOrder(std::move(order));

    // The running entry may be missing from the tracker's list, so it goes through the same week
    // test by itself and is added at the end.
    m_weekEntries = weekEntries(*listed, time, at);
    if (running) {
        const std::vector<TimeEntryResponse> alone = weekEntries({*running}, time, at);
        m_weekEntries.insert(m_weekEntries.end(), alone.begin(), alone.end());
    }
    // What this pass listed is recorded for listsTheSame, which decides whether a later change can
    // wait. running may be moved now, as byDay's pointers are no longer used.
    m_listed = listed;
    m_listedRunning = std::move(running);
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

// Remembers the day of each instant across rebuilds. The key holds no time settings, so callers
// must pass the settings the store was filled with; rebuildOnce clears it when they change.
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
    // Each listed entry's start day and stop day (today while it runs),
    // from what each day was built with.
    std::vector<DayKey> days;
    days.reserve(m_days.size());
    for (std::size_t d = 0; d < m_days.size(); ++d) {
        days.push_back(m_days[d].day);
        days.insert(days.end(), m_built[d].stopDays.begin(), m_built[d].stopDays.end());
        if (m_built[d].running) days.push_back(time.dayKey(now));
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    SplitAdvisor::Request request = advisor->request(days, tracker->time());
    QPointer<SplitAdvisor> weakAdvisor(advisor);
    QPointer<Tracker> weakTracker(tracker);
    // The advisor and the tracker are held by guarded pointers and tested when the task's body
    // starts, as either may be gone or the run cancelled by then. The days are copied into the
    // task because m_days can change meanwhile.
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
    // An unknown id and a missing tracker both give an empty list here, and so no suggestion.
    if (found.size() != 1 || isLocked(found.front())) return {};
    const std::optional<QuorvelKit::SplitSuggestion> suggested = suggestion(found.front(), now());
    return suggested ? QVariant::fromValue(*suggested) : QVariant();
}

int EntryListModel::reviewCount(const DayKey& day) const { return m_reviewCounts.value(day, 0); }

// The pointer leads into m_days and is good only until the next rebuild, so use it at once and
// don't keep it. Text that is no day, or a day not listed, gives null.
const DayGroup* EntryListModel::dayGroup(const QString& day) const
{
    const std::optional<DayKey> key = DayKey::parse(day);
    if (!key) return nullptr;
    for (const auto& group : m_days)
        if (group.day == *key) return &group;
    return nullptr;
}

// Adds up the durations at the moment of the call, so a running entry's share grows with each call
// and needs no rebuild.
QString EntryListModel::weekTotal() const
{
    if (!m_tracker) return {};
    const Instant at = now();
    double seconds = 0;
    for (const auto& entry : m_weekEntries) seconds += QuorvelKit::duration(entry, at);
    return QuorvelKit::Durations::format(m_tracker->time().durationFormat(), seconds);
}

namespace {

bool anyRunning(const DayGroup& group)
{
    return std::any_of(group.entries.begin(), group.entries.end(),
                       [](const auto& entry) { return QuorvelKit::isRunning(entry); });
}

} // namespace

DayKey EntryListModel::weekOf(const DayKey& day, const QuorvelKit::UserTime& time)
{
    // Noon keeps a daylight-saving change from moving the day across midnight.
    return time.startOfWeek(time.dateAtTime(day, 12, 0));
}

// Both keys must be first days of a week. With weeks starting on the 3rd, 10th and 17th and now in
// the last of them, the 17th gives "This week", the 10th "Last week", and the 3rd is spelled out
// as a date.
QString EntryListModel::weekTitle(const DayKey& week, const QuorvelKit::UserTime& time, Instant now)
{
    const DayKey current = time.startOfWeek(now);
    if (week == current) return QStringLiteral("This week");
    if (week == time.addingDays(-7, current)) return QStringLiteral("Last week");
    return QStringLiteral("Week of ") + time.formatDate(time.startOfDay(week), QStringLiteral("d MMMM yyyy"));
}

QVariantMap EntryListModel::dayInfo(const QString& day) const
{
    const DayGroup* group = dayGroup(day);
    if (!group || !m_tracker) return {};
    const QuorvelKit::UserTime& time = m_tracker->time();
    const Instant at = now();
    QVariantMap info{{QStringLiteral("title"), time.dayTitle(group->day, at)},
                     {QStringLiteral("toReview"), reviewCount(group->day)},
                     {QStringLiteral("running"), anyRunning(*group)},
                     {QStringLiteral("total"), dayTotal(day)}};
    // The newest listed day of a week other than this one opens that week
    // with its own title and total; this week's are the list's header.
    const DayKey week = weekOf(group->day, time);
    // The group points into m_days, so the subtraction gives its position, and the entry before it
    // is the next newer listed day. If that day falls in another week, this one is the first of
    // its week in the list.
    const std::size_t index = std::size_t(group - m_days.data());
    if (week != time.startOfWeek(at) && (index == 0 || weekOf(m_days[index - 1].day, time) != week)) {
        bool running = false;
        for (const DayGroup& other : m_days)
            if (weekOf(other.day, time) == week) running = running || anyRunning(other);
        info.insert(QStringLiteral("weekTitle"), weekTitle(week, time, at));
        // weekTotalOf parses this text back into a day and compares it with weekOf, so it has to
        // stay the week's first day in a form DayKey::parse reads.
        info.insert(QStringLiteral("week"), week.description());
        info.insert(QStringLiteral("weekRunning"), running);
    }
    return info;
}

QString EntryListModel::weekTotalOf(const QString& week) const
{
    const std::optional<DayKey> first = DayKey::parse(week);
    if (!first || !m_tracker) return {};
    const QuorvelKit::UserTime& time = m_tracker->time();
    const Instant at = now();
    double seconds = 0;
    // Only listed days are added up, and an entry counts in full towards the week of the day it
    // starts on.
    for (const DayGroup& group : m_days)
        if (weekOf(group.day, time) == *first) seconds += group.totalSeconds(at);
    return QuorvelKit::Durations::format(time.durationFormat(), seconds);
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

// The result follows the tracker's order, not that of the ids, with a running entry from beside
// the list last. Ids that match nothing are skipped, so it can be shorter than the request.
std::vector<TimeEntryResponse> EntryListModel::entriesFor(const QStringList& ids) const
{
    std::vector<TimeEntryResponse> found;
    if (!m_tracker) return found;
    const std::vector<TimeEntryResponse>& entries = m_tracker->entries();
    for (const auto& entry : entries)
        if (ids.contains(entry.id)) found.push_back(entry);
    if (std::optional<TimeEntryResponse> running = runningBeside(entries); running && ids.contains(running->id))
        found.push_back(std::move(*running));
    return found;
}

// Gives the running entry only if it belongs to the tracker's workspace and its id is not in the
// given list. The second test keeps a listed running entry from getting two rows and counting
// twice in the totals.
std::optional<TimeEntryResponse> EntryListModel::runningBeside(const std::vector<TimeEntryResponse>& entries) const
{
    Tracker* tracker = m_tracker;
    if (!tracker) return std::nullopt;
    std::optional<TimeEntryResponse> running = tracker->running();
    if (running && running->workspaceId == tracker->workspace().id
        && std::none_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.id == running->id; }))
        return running;
    return std::nullopt;
}

std::vector<TimeEntryResponse> EntryListModel::listedEntries() const
{
    Tracker* tracker = m_tracker;
    if (!tracker) return {};
    std::vector<TimeEntryResponse> entries = tracker->entries();
    if (std::optional<TimeEntryResponse> running = runningBeside(entries)) entries.push_back(std::move(*running));
    return entries;
}

bool EntryListModel::listsTheSame() const
{
    Tracker* tracker = m_tracker;
    if (!tracker) return !m_listed || (m_listed->empty() && !m_listedRunning);
    const std::shared_ptr<const std::vector<TimeEntryResponse>> entries = tracker->sharedEntries();
    // The pointers are compared first, so an unchanged shared list costs no walk through its
    // entries. A new list with equal content still counts as the same.
    if (!m_listed || (entries != m_listed && *entries != *m_listed)) return false;
    return runningBeside(*entries) == m_listedRunning;
}

// An entry belongs to the week by its start alone: one begun before the week's first day is left
// out whole, even if it ends inside the week.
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

// A menu opened on a selected row acts on the whole selection; on any other row it acts on that
// row alone and leaves the selection as it is.
QStringList EntryListModel::menuIds(const QString& rowId) const
{
    if (m_selection->isSelected(rowId)) return m_selection->ids();
    return {rowId};
}

} // namespace Quorvel

#include "moc_EntryListModel.cpp"
