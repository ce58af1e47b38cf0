/*
 * Holds everything the tray panel shows and does. Signals connected in follow() lead to update(),
 * which runs recompute() to build a fresh State from the tracker and the desktop services, swap it
 * in and emit changed() when it differs; tick() handles the running clock apart from that, since
 * it changes far more often. Alongside the texts, recompute() keeps the entries and the offer they
 * were made from, so a click acts on what was on show. Start, stop and continue go through
 * runPanelAction() as coroutines that end in finished().
 */
#include "MenuBarPanelModel.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Kit/ActionModel.h"
#include "Kit/ClockText.h"
#include "Kit/CommandTextFieldModel.h"
#include "Kit/EntryRowPresenter.h"
#include "Kit/Notices/Notices.h"
#include "Kit/SplitActionTitle.h"
#include "Proposals/ProposalsSummary.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Time/AppClock.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;

namespace {

constexpr std::size_t recentCount = 5;

// The coroutines here are free functions with by-value parameters: these live in the coroutine's
// frame, while the captures of the lambda that calls it may be gone after the first suspension.
// The QPointers let each one notice that the panel or the app went away during a wait. The typed
// description is cleared only after a successful start, so a failed one can be tried again;
// finished() is emitted in both cases.
QCoro::Task<void> startVia(QPointer<MenuBarPanelModel> self, QPointer<AppModel> app, QuorvelKit::EntryDetails details)
{
    bool started = false;
    if (app) started = co_await app->startTimer(std::move(details));
    if (!self) co_return;
    if (started) self->setDescription(QString());
    emit self->finished();
}

QCoro::Task<void> stopVia(QPointer<MenuBarPanelModel> self, QPointer<AppModel> app, QPointer<Desktop> desktop,
                          Instant at)
{
    if (app) co_await app->stopTimer(at);
    // The stop asked for required details and opened the editor: the main
    // window comes forward with it.
    if (app && desktop && app->editing()) desktop->showMainWindow();
    if (self) emit self->finished();
}

QCoro::Task<void> continueVia(QPointer<MenuBarPanelModel> self, QPointer<QuorvelKit::Tracker> tracker,
                              QPointer<Notices> notices, TimeEntryResponse entry)
{
    try {
        co_await tracker->continueEntry(std::move(entry));
    } catch (...) {
        // The failure is turned into a notice here and goes no further, so the handler in
        // runPanelAction() does not run for it and finished() is emitted once, below.
        const QString text = QuorvelKit::errorDescription(std::current_exception());
        if (notices)
            notices->show(text.isEmpty() ? QStringLiteral("Couldn't start the timer.") : text, Notice::Kind::error);
    }
    if (self) emit self->finished();
}

} // namespace

MenuBarProjectLine MenuBarProjectLine::of(const TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog)
{
    MenuBarProjectLine line;
    // Split is tested first, so a split entry is shown by its parts even if it also carries a
    // project of its own.
    if (QuorvelKit::isSplit(entry)) {
        line.kind = QStringLiteral("split");
        for (const QuorvelKit::SplitPart& part : QuorvelKit::splitParts(entry)) {
            // A part whose project is not in the catalog keeps its place and percent, with an
            // empty name and colour.
            const auto* project = catalog.project(part.projectId);
            line.parts.push_back(QVariantMap{{QStringLiteral("projectId"), part.projectId.value_or(QString())},
                                             {QStringLiteral("name"), project ? project->name : QString()},
                                             {QStringLiteral("color"), project ? project->color : QString()},
                                             {QStringLiteral("percent"), part.percent}});
        }
    } else if (const auto* project = catalog.project(entry.projectId)) {
        line.kind = QStringLiteral("project");
        line.projectName = project->name;
        line.projectColor = project->color;
        // The task is looked up only under a known project: an entry whose project is not found
        // stays "none", whatever its task.
        if (const auto* task = catalog.task(entry.taskId)) line.taskName = task->name;
    }
    return line;
}

QVariantMap MenuBarProjectLine::variant() const
{
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("parts"), parts},
            {QStringLiteral("projectName"), projectName},
            {QStringLiteral("projectColor"), projectColor},
            {QStringLiteral("taskName"), taskName}};
}

MenuBarRecentList::MenuBarRecentList(QObject* parent)
    : IdListModel({role<&MenuBarRecentRow::id>("entryId"), role<&MenuBarRecentRow::description>("description"),
                   role<&MenuBarRecentRow::hasDescription>("hasDescription"),
                   role<&MenuBarRecentRow::line>("line")},
                  parent)
{
}

MenuBarPanelModel::MenuBarPanelModel(QObject* parent)
    : QObject(parent)
    , m_recent(new MenuBarRecentList(this))
{
    m_actions = new ActionRunner(this);
    // Gives the status line its text before any model is set. It is the same text recompute()
    // builds without a model, so a first pass with nothing connected finds no difference to
    // report.
    m_state.statusText = statusText(false, int(AppModel::PhaseKind::starting));
}

MenuBarPanelModel::~MenuBarPanelModel()
{
    m_connections.reset();
}

void MenuBarPanelModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    m_model = model;
    // Recomputes before modelChanged(), so its listeners already read values taken from the new
    // model.
    follow();
    emit modelChanged();
}

void MenuBarPanelModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    follow();
    emit desktopChanged();
}

void MenuBarPanelModel::setClock(Clock clock)
{
    m_clockFunction = std::move(clock);
    // Refreshes only the clock text. The offer and the day under review also depend on now(), and
    // take up the new clock with the next update().
    tick();
}

Instant MenuBarPanelModel::now() const
{
    if (m_clockFunction) return m_clockFunction();
    return m_model ? m_model->now() : QuorvelKit::AppClock::now();
}

void MenuBarPanelModel::setDescription(const QString& description)
{
    if (description == m_description) return;
    m_description = description;
    emit descriptionChanged();
}

QString MenuBarPanelModel::statusText(bool hasTracker, int phase)
{
    if (hasTracker) return {};
    if (phase == int(AppModel::PhaseKind::signedIn)) return QStringLiteral("Loading…");
    return QStringLiteral("Sign in to start tracking your time.");
}

void MenuBarPanelModel::follow()
{
    // follow() runs again on each tracker change, so the old connections go first; otherwise
    // signals of a replaced tracker would still arrive and the others would be connected twice.
    m_connections.reset();
    const auto recompute = [this] { update(); };
    if (m_model) {
        m_connections.track(m_model, &AppModel::trackerChanged, this, [this] { follow(); });
        m_connections.track(m_model, &AppModel::phaseChanged, this, recompute);
        // The clock signal leads to tick() alone, which spares a full recompute, with its
        // questions to the advisor, for each change of the clock.
        m_connections.track(m_model, &AppModel::menuBarClockChanged, this, &MenuBarPanelModel::tick);
        if (QuorvelKit::Tracker* tracker = m_model->tracker()) {
            m_connections.track(tracker, &QuorvelKit::Tracker::visibleChanged, this, recompute);
            m_connections.track(tracker, &QuorvelKit::Tracker::settingsChanged, this, recompute);
            m_connections.track(tracker, &QuorvelKit::Tracker::stateChanged, this, recompute);
        }
    }
    if (m_desktop) {
        if (SplitAdvisor* advisor = m_desktop->splits()) {
            for (auto signal : {&SplitAdvisor::inputsChanged, &SplitAdvisor::offerChanged,
                                &SplitAdvisor::driftOfferChanged, &SplitAdvisor::dismissedChanged,
                                &SplitAdvisor::answersChanged, &SplitAdvisor::putOffChanged})
                m_connections.track(advisor, signal, this, recompute);
        }
        if (ProposalInbox* inbox = m_desktop->proposals()) {
            m_connections.track(inbox, &ProposalInbox::allChanged, this, recompute);
            m_connections.track(inbox, &ProposalInbox::doneChanged, this, recompute);
        }
        m_connections.track(m_desktop, &Desktop::reviewedChanged, this, recompute);
        m_connections.track(m_desktop, &Desktop::refusedShortcutsChanged, this, recompute);
        if (DesktopSettings* settings = m_desktop->settings())
            m_connections.track(settings, &DesktopSettings::shortcutsChanged, this, recompute);
    }
    update();
}

std::vector<TimeEntryResponse> MenuBarPanelModel::recentEntries(const std::vector<TimeEntryResponse>& entries)
{
    // Sorting pointers avoids copying entries that will be left out. The sort is stable, so
    // entries with equal starts keep the order they came in.
    std::vector<const TimeEntryResponse*> stopped;
    stopped.reserve(entries.size());
    for (const TimeEntryResponse& entry : entries)
        if (!QuorvelKit::isRunning(entry)) stopped.push_back(&entry);
    std::stable_sort(stopped.begin(), stopped.end(),
                     [](const TimeEntryResponse* a, const TimeEntryResponse* b) { return b->start < a->start; });
    std::vector<TimeEntryResponse> kept;
    std::vector<QuorvelKit::EntryDetails> seen;
    for (const TimeEntryResponse* entry : stopped) {
        // Stopping here also keeps the linear search through `seen` short: it holds one key per
        // kept entry, so fewer than five.
        if (kept.size() == recentCount) break;
        QuorvelKit::EntryDetails key = QuorvelKit::details(*entry);
        // Entries that differ only in the billable choice count as the same. With A at 9:00, B at
        // 10:00 and A again, billable, at 11:00, the result is A of 11:00, then B.
        key.isBillable.reset();
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(std::move(key));
        kept.push_back(*entry);
    }
    return kept;
}

void MenuBarPanelModel::update()
{
    // Asking the advisor may drop its offers, which tells of a change: that
    // change is built after this pass, never inside it.
    if (m_updating) {
        m_updateAgain = true;
        return;
    }
    m_updating = true;
    // Allows at most three passes, so an advisor that reports a change on each question cannot
    // keep the loop going. A request left over from the third is cleared by the next update().
    int passes = 0;
    do {
        m_updateAgain = false;
        recompute();
    } while (m_updateAgain && ++passes < 3);
    m_updating = false;
}

void MenuBarPanelModel::recompute()
{
    // Built from defaults on each pass, so a prompt or offer that no longer applies disappears
    // without being cleared by hand.
    State state;
    QuorvelKit::Tracker* tracker = m_model ? m_model->tracker() : nullptr;
    state.hasTracker = tracker != nullptr;
    state.statusText = statusText(state.hasTracker, m_model ? int(m_model->phaseKind()) : int(AppModel::PhaseKind::starting));
    // The offer is not part of State and has to be reset here. Otherwise, once the timer stopped,
    // takeOffer() could still act on an offer that is no longer shown.
    m_offer = std::monostate();

    if (m_desktop && m_desktop->settings()) {
        const auto& shortcuts = m_desktop->settings()->shortcuts();
        const auto found = shortcuts.find(ShortcutAction::quickEntry);
        // Advertised only where it reaches the app from other apps.
        if (found != shortcuts.end() && m_desktop->shortcutsAreGlobal()
            && !m_desktop->refusedShortcuts().contains(ShortcutAction::quickEntry))
            state.quickEntryShortcut = found->second.display();
    }

    std::vector<MenuBarRecentRow> rows;
    m_recentEntries.clear();
    if (tracker) {
        const QuorvelKit::Catalog& catalog = tracker->catalog();
        if (const std::optional<TimeEntryResponse> running = tracker->running()) {
            state.running = true;
            state.runningHasDescription = !running->description.isEmpty();
            state.runningDescription
                = state.runningHasDescription ? running->description : EntryRowPresenter::noDescription;
            state.runningLine = MenuBarProjectLine::of(*running, catalog);
            if (m_desktop) computeOffer(*running, *tracker, state);
        }
        if (m_desktop) {
            const std::vector<QuorvelKit::AgentProposal> waiting = m_desktop->proposalService().pending(*tracker);
            if (!waiting.empty()) {
                // The title names the client of the first proposal only, while the summary covers
                // all that wait. A missing or empty client reads "An agent".
                const std::optional<QString>& client = waiting.front().client;
                state.proposalsTitle = (client && !client->isEmpty() ? *client : QStringLiteral("An agent"))
                                       + QStringLiteral(" proposed ") + QuorvelKit::proposalsSummary(waiting);
            }
            // Today is the day of now() in the tracker's user time, which need not be the
            // computer's own calendar day.
            const QuorvelKit::DayKey today = tracker->time().dayKey(now());
            const std::vector<ReviewItem> items = m_desktop->reviewItems({today}, *tracker);
            if (!items.empty()) {
                state.dayReviewTitle = QStringLiteral("Today: %1 to review").arg(qint64(items.size()));
                // Kept with the title, so that the prompt opens the day it was drawn for even when
                // clicked after midnight.
                state.reviewDay = today;
            }
        }
        // Stored besides the rows because continueEntry() needs the whole entry, while a row holds
        // only what is displayed.
        m_recentEntries = recentEntries(tracker->entries());
        for (const TimeEntryResponse& entry : m_recentEntries) {
            MenuBarRecentRow row;
            row.id = entry.id;
            row.hasDescription = !entry.description.isEmpty();
            row.description = row.hasDescription ? entry.description : EntryRowPresenter::noDescription;
            row.line = MenuBarProjectLine::of(entry, catalog).variant();
            rows.push_back(std::move(row));
        }
    }
    // Read before setRows() replaces the rows. hasRecent is notified by changed() but is not in
    // State, so going from no rows to some, or back, has to be noticed separately.
    const bool hadRecent = hasRecent();
    m_recent->setRows(std::move(rows));
    const bool changedState = !(state == m_state);
    // Moved into place before the signal, since the getters that bindings call in answer to it
    // read m_state. The comparison above must come before this move.
    m_state = std::move(state);
    if (changedState || hadRecent != hasRecent()) emit changed();
    // The running entry may have started, ended or been edited, so the clock text is brought in
    // line at once instead of at the next tick.
    tick();
}

// Fills in the offer texts and m_offer together, for one offer at most. A split suggestion goes
// first; only when there is none, or its shareParts() yields nothing, is the advisor asked about
// drift. With neither, offerKind stays empty and m_offer stays as recompute() reset it.
void MenuBarPanelModel::computeOffer(const TimeEntryResponse& running, QuorvelKit::Tracker& tracker, State& state)
{
    SplitAdvisor& advisor = *m_desktop->splits();
    const QuorvelKit::UserTime& time = tracker.time();
    const QuorvelKit::Catalog& catalog = tracker.catalog();
    const std::optional<QuorvelKit::SplitSuggestion> suggestion =
        advisor.suggestion(running, time, catalog.projects(), now());
    if (suggestion && suggestion->shareParts([](const QString&) { return false; })) {
        const SplitOffer offer{running, *suggestion};
        state.offerKind = QStringLiteral("split");
        state.offerTitle = QStringLiteral("Agents worked on more than one project");
        state.offerDetail = m_desktop->applier().changeSummary(suggestion->parts, offer, catalog, time);
        state.offerRefuseTitle = QStringLiteral("Keep as Is");
        state.offerRefuseHelp = QStringLiteral("Leave the timer on one project and stop suggesting a split for it");
        // The button's words depend on the offer: with a target from the advisor it names the time
        // of the switch, otherwise it takes the general split title.
        if (const auto target = SplitAdvisor::splitOffer(offer))
            state.offerTakeTitle = QStringLiteral("Switch at ") + clockText(target->second, time);
        else
            state.offerTakeTitle = splitActionTitle(*suggestion, time);
        // The same value the texts were made from, kept for refuseOffer() and takeOffer().
        m_offer = offer;
        return;
    }
    if (const std::optional<DriftOffer> drift = advisor.drift(running, time, catalog.projects(), now())) {
        state.offerKind = QStringLiteral("drift");
        state.offerTitle = SplitAdvisor::driftStatement(*drift, catalog, time);
        state.offerDetail = SplitAdvisor::driftQuestion(*drift, catalog);
        state.offerRefuseTitle = QStringLiteral("Not Now");
        state.offerRefuseHelp =
            QStringLiteral("Leave the timer as it is; nothing more is offered until its split changes");
        state.offerTakeTitle = SplitAdvisor::driftActionTitle(*drift, catalog, time);
        m_offer = *drift;
    }
}

void MenuBarPanelModel::tick()
{
    // Stays empty without a running entry, which clears the clock after a stop. Calls that yield
    // the same text emit nothing, so the view's timer and the model's clock signal can both lead
    // here.
    QString text;
    if (QuorvelKit::Tracker* tracker = m_model ? m_model->tracker() : nullptr)
        if (const std::optional<TimeEntryResponse> running = tracker->running())
            text = QuorvelKit::Durations::clock(QuorvelKit::duration(*running, now()));
    if (text == m_clock) return;
    m_clock = text;
    emit clockChanged();
}

void MenuBarPanelModel::runPanelAction(std::function<QCoro::Task<void>()> start, QString fallback)
{
    // The timer actions announce their own failures; one that escapes them is a notice.
    m_actions->run(std::move(start), [this, fallback = std::move(fallback)](std::exception_ptr failure) {
        // An escaped failure means the coroutine did not get to its own finished(), so it is
        // emitted here after the notice.
        showFailure(m_model ? m_model->notices() : nullptr, failure, fallback);
        emit finished();
    });
}

void MenuBarPanelModel::start()
{
    QuorvelKit::EntryDetails details;
    details.description = m_description; // exactly as typed; no billable choice
    runPanelAction([self = QPointer<MenuBarPanelModel>(this), app = m_model,
                    details = std::move(details)]() { return startVia(self, app, details); },
                   QStringLiteral("Couldn't start the timer."));
}

bool MenuBarPanelModel::handleCommand(int command)
{
    // False tells the caller that the command was not used here.
    if (command != int(CommandTextFieldModel::Command::submit)) return false;
    start();
    return true;
}

void MenuBarPanelModel::stop()
{
    // The stop time is read at the click, as the lambda is made, so time spent waiting for the
    // action to run or for the server is not added to the entry.
    runPanelAction([self = QPointer<MenuBarPanelModel>(this), app = m_model, desktop = m_desktop,
                    at = now()]() { return stopVia(self, app, desktop, at); },
                   QStringLiteral("Couldn't stop the timer."));
}

void MenuBarPanelModel::continueEntry(const QString& id)
{
    if (!m_model || !m_model->tracker()) return;
    // Searches the entries as drawn, not the tracker's current ones, so the row clicked is the one
    // continued. An id that is no longer among them is ignored. The lambda takes a copy, because a
    // recompute may replace the list before the action runs.
    const auto found = std::find_if(m_recentEntries.begin(), m_recentEntries.end(),
                                    [&](const TimeEntryResponse& entry) { return entry.id == id; });
    if (found == m_recentEntries.end()) return;
    runPanelAction([self = QPointer<MenuBarPanelModel>(this), tracker = QPointer<QuorvelKit::Tracker>(m_model->tracker()),
                    notices = QPointer<Notices>(m_model->notices()),
                    entry = *found]() { return continueVia(self, tracker, notices, entry); },
                   QStringLiteral("Couldn't start the timer."));
}

void MenuBarPanelModel::openQuickEntry()
{
    if (m_desktop) m_desktop->quickEntry().show();
}

void MenuBarPanelModel::openMain()
{
    if (m_desktop) m_desktop->showMainWindow();
}

void MenuBarPanelModel::quit()
{
    if (m_quit)
        m_quit();
    else
        QCoreApplication::quit();
}

void MenuBarPanelModel::refuseOffer()
{
    if (!m_desktop) return;
    if (const auto* split = std::get_if<SplitOffer>(&m_offer))
        m_desktop->splits()->dismissSuggestion(split->entry.id, split->entry.workspaceId);
    else if (const auto* drift = std::get_if<DriftOffer>(&m_offer))
        m_desktop->splits()->answerDrift(*drift);
    // Rebuilds at once, so the panel reflects the refusal without depending on a signal from the
    // advisor.
    update();
}

void MenuBarPanelModel::takeOffer()
{
    if (!m_desktop) return;
    // With no offer on show the variant holds monostate, neither branch matches and the click does
    // nothing. Unlike refuseOffer(), this does not rebuild the panel itself; that is left to the
    // signals connected in follow().
    if (const auto* split = std::get_if<SplitOffer>(&m_offer))
        m_desktop->takeSplitOffer(*split);
    else if (const auto* drift = std::get_if<DriftOffer>(&m_offer))
        m_desktop->takeDriftOffer(*drift);
}

void MenuBarPanelModel::openProposals()
{
    if (m_desktop) m_desktop->openProposals();
}

void MenuBarPanelModel::openDayReview()
{
    // Opens the stored day instead of working out today again; without a prompt there is no day
    // and nothing opens.
    if (m_desktop && m_state.reviewDay) m_desktop->openDayReview({*m_state.reviewDay});
}

} // namespace Quorvel

#include "moc_MenuBarPanelModel.cpp"
