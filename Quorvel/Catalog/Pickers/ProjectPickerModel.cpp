/*
 * Drives a project picker: it turns the workspace's catalog, the current choice, the search text
 * and the offered extras into display rows, and turns a picked row into a callback or signal.
 * Setters store an input and, where it affects the rows, call rebuild(), which replaces both
 * m_rowValues, the typed rows used for decisions, and m_rows, their display form. The two lists
 * run in parallel, so an index in one fits the other. Keyboard commands and choose() both end in
 * chooseRow(), which reports the choice and asks to be dismissed. Callbacks may destroy the
 * picker, so later steps check a weak pointer first.
 */
#include "Catalog/Pickers/ProjectPickerModel.h"

#include "Kit/ActionModel.h"
#include "Kit/CommandTextFieldModel.h"
#include "Kit/Notices/Notices.h"
#include "Kit/VariantValue.h"
#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Assign.h"
#include "Support/Overloaded.h"
#include "Support/ShownText.h"
#include "Time/AppClock.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace Quorvel {

using namespace ProjectPicker;
using QuorvelAPI::ProjectResponse;

// Some role names differ from their fields, and delegates must use the role: enabled is read as
// "available", color as "dotColor" and id as "rowId".
PickerRowList::PickerRowList(QObject* parent)
    : IdListModel({role<&PickerRow::kind>("kind"), role<&PickerRow::text>("text"),
                   role<&PickerRow::secondaryText>("secondaryText"), role<&PickerRow::color>("dotColor"),
                   role<&PickerRow::symbol>("symbol"), role<&PickerRow::help>("help"),
                   role<&PickerRow::checked>("checked"), role<&PickerRow::selectable>("selectable"),
                   role<&PickerRow::enabled>("available"), role<&PickerRow::indent>("indent"),
                   role<&PickerRow::highlighted>("highlighted"), role<&PickerRow::id>("rowId")},
                  parent)
{
}

ProjectPickerModel::ProjectPickerModel(QObject* parent)
    : QObject(parent)
    , m_rows(this)
{
    m_actions = new ActionRunner(this);
    // The runner's busy state is the source of m_creating, so the create row is disabled while a
    // creation runs and comes back when it ends, failed or not.
    connect(m_actions, &ActionRunner::busyChanged, this, [this] { setCreating(m_actions->busy()); });
}

ProjectPickerModel::~ProjectPickerModel() = default;

QuorvelKit::Tracker* ProjectPickerModel::tracker() const { return m_tracker; }

Notices* ProjectPickerModel::notices() const { return m_notices; }

Desktop* ProjectPickerModel::desktop() const { return m_desktop; }

// Accepts null, which leaves the picker without a catalog. The old tracker's connections go before
// the pointer changes, so a late signal from it can't cause a rebuild.
void ProjectPickerModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_trackerConnections.reset();
    m_tracker = tracker;
    if (tracker) {
        const auto again = [this] { rebuild(); };
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, again);
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::clientsChanged, this, again);
        // Settings matter because canCreate, and with it the create row, is derived from them.
        m_trackerConnections.track(tracker, &QuorvelKit::Tracker::settingsChanged, this, again);
    }
    emit trackerChanged();
    rebuild();
}

void ProjectPickerModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    emit desktopChanged();
    rebuild();
}

void ProjectPickerModel::setNotices(Notices* notices)
{
    if (m_notices == notices) return;
    m_notices = notices;
    emit noticesChanged();
}

// Sets both halves together, so a change of project and task costs one signal and one rebuild, and
// listeners never see a new project beside the old task.
void ProjectPickerModel::setChoice(std::optional<QString> projectId, std::optional<QString> taskId)
{
    if (m_projectId == projectId && m_taskId == taskId) return;
    m_projectId = std::move(projectId);
    m_taskId = std::move(taskId);
    emit choiceChanged();
    rebuild();
}

QVariant ProjectPickerModel::projectIdValue() const { return idValue(m_projectId); }
// Changes one half and keeps the other. Moving from project A with task 1 to project B with task 2
// through these two properties passes through B with task 1; setChoice() avoids that step.
void ProjectPickerModel::setProjectIdValue(const QVariant& id) { setChoice(optionalId(id), m_taskId); }
QVariant ProjectPickerModel::taskIdValue() const { return idValue(m_taskId); }
void ProjectPickerModel::setTaskIdValue(const QVariant& id) { setChoice(m_projectId, optionalId(id)); }

// While set, no row is checked, though the stored choice stays as it is and is marked again once
// this is cleared.
void ProjectPickerModel::setChoosingAnew(bool anew)
{
    if (QuorvelKit::assign(this, m_choosingAnew, anew, &ProjectPickerModel::choiceChanged)) rebuild();
}

// No rebuild follows, since the placeholder appears in no row.
void ProjectPickerModel::setPlaceholder(const QString& placeholder)
{
    QuorvelKit::assign(this, m_placeholder, placeholder, &ProjectPickerModel::placeholderChanged);
}

void ProjectPickerModel::setOffersSplit(bool offers)
{
    if (QuorvelKit::assign(this, m_offersSplit, offers, &ProjectPickerModel::offersChanged)) rebuild();
}

void ProjectPickerModel::setOffersIgnore(bool offers)
{
    if (QuorvelKit::assign(this, m_offersIgnore, offers, &ProjectPickerModel::offersChanged)) rebuild();
}

// An empty function is accepted and means no test. The signal for the QML property is left to
// setTakenFunction().
void ProjectPickerModel::setTaken(Taken taken)
{
    m_taken = std::move(taken);
    rebuild();
}

// Wraps a script function as the native test. A missing id is passed as null, so project "p1"
// without a task calls it with ("p1", null). A value that can't be called removes the test.
void ProjectPickerModel::setTakenFunction(const QJSValue& taken)
{
    m_takenFunction = taken;
    if (taken.isCallable()) {
        setTaken([taken](const std::optional<QString>& projectId, const std::optional<QString>& taskId) {
            const auto value = [](const std::optional<QString>& id) {
                return id ? QJSValue(*id) : QJSValue(QJSValue::NullValue);
            };
            const QJSValue answer = taken.call({value(projectId), value(taskId)});
            // A function that throws refuses nothing.
            return !answer.isError() && answer.toBool();
        });
    } else {
        setTaken({});
    }
    emit takenChanged();
}

// Signals and rebuilds on each call, without comparing the new action with the old one.
void ProjectPickerModel::setOnSplit(Action onSplit)
{
    m_onSplit = std::move(onSplit);
    emit offersChanged();
    rebuild();
}

void ProjectPickerModel::setOnIgnore(Action onIgnore)
{
    m_onIgnore = std::move(onIgnore);
    emit offersChanged();
    rebuild();
}

// A source set here takes precedence over the desktop's split advisor in rebuild().
void ProjectPickerModel::setAgentsNow(AgentsNowSource source)
{
    m_agentsNow = std::move(source);
    rebuild();
}

void ProjectPickerModel::setSearch(const QString& search)
{
    if (!QuorvelKit::assign(this, m_search, search, &ProjectPickerModel::searchChanged)) return;
    // The highlight belonged to the old results. It is cleared before the rebuild, so none of the
    // new rows starts out highlighted.
    m_highlight.clear();
    emit highlightedChanged();
    rebuild();
}

void ProjectPickerModel::setCreating(bool creating)
{
    // The rebuild is what carries the state to the create row's enabled flag.
    if (QuorvelKit::assign(this, m_creating, creating, &ProjectPickerModel::creatingChanged)) rebuild();
}

QVariant ProjectPickerModel::highlighted() const
{
    return m_highlight.id() ? QVariant(*m_highlight.id()) : QVariant();
}

// Recomputes the rows from scratch out of the stored inputs, so the setters need no knowledge of
// each other. It gathers the inputs, lets ProjectPicker::rows() decide which rows there are, maps
// each to its display form, and publishes the list before locating the highlight in it.
void ProjectPickerModel::rebuild()
{
    Inputs in;
    if (m_tracker) {
        in.catalog = &m_tracker->catalog();
        in.canCreate = ProjectPicker::canCreate(m_tracker->settings(), m_tracker->workspace().role);
    }
    in.projectId = m_projectId;
    in.taskId = m_taskId;
    in.taken = m_taken;
    in.offersSplit = offersSplit();
    in.offersIgnore = offersIgnore();
    in.search = m_search;
    // Agent projects are looked up only while nothing is being searched; with a query, in.agents
    // keeps its default.
    if (m_tracker && ProjectPicker::query(m_search).isEmpty()) {
        // An injected clock replaces the app's, which lets a caller fix the time.
        const QuorvelAPI::Instant now = m_clock ? m_clock() : QuorvelKit::AppClock::now();
        if (m_agentsNow)
            in.agents = m_agentsNow(m_tracker->time(), m_tracker->catalog().projects(), now, agentsWindow);
        else if (m_desktop && m_desktop->splits())
            in.agents = m_desktop->splits()->agentsNowProjects(m_tracker->time(), m_tracker->catalog().projects(), now,
                                                              agentsWindow);
    }
    m_rowValues = ProjectPicker::rows(in);

    const auto checkedIf = [this](bool rule) { return rule && !m_choosingAnew; };
    const std::optional<QString> highlightedId = m_highlight.id();
    std::vector<PickerRow> shown;
    shown.reserve(m_rowValues.size());
    for (const Row& row : m_rowValues) {
        PickerRow r;
        r.id = row.id();
        r.selectable = row.isSelectable();
        // A highlight whose row is no longer in the list matches nothing, and rows that can't be
        // selected are never marked.
        r.highlighted = r.selectable && highlightedId == r.id;
        std::visit(QuorvelKit::Overloaded{
                       [&](const AgentsNow& v) {
                           // Sets no check mark here, so a chosen project is checked in the main
                           // list and not a second time among the agents' projects.
                           r.kind = QStringLiteral("agentsNow");
                           r.text = QuorvelKit::ShownText::name(v.project.name);
                           r.secondaryText = v.task ? QuorvelKit::ShownText::name(v.task->name) : QString();
                           r.color = v.project.color;
                       },
                       [&](const Header& v) {
                           r.kind = QStringLiteral("header");
                           r.text = v.client ? QuorvelKit::ShownText::name(v.client->name) : QStringLiteral("No client");
                       },
                       [&](const Project& v) {
                           r.kind = QStringLiteral("project");
                           r.text = QuorvelKit::ShownText::name(v.project.name);
                           r.color = v.project.color;
                           // With a task chosen, the check mark belongs to the task's row alone:
                           // project P with task T checks T and leaves P unchecked.
                           r.checked = checkedIf(m_projectId == v.project.id && !m_taskId);
                       },
                       [&](const Task& v) {
                           r.kind = QStringLiteral("task");
                           r.text = QuorvelKit::ShownText::name(v.task.name);
                           r.indent = 25;
                           r.checked = checkedIf(m_taskId == v.task.id);
                       },
                       [&](const Create& v) {
                           r.kind = QStringLiteral("create");
                           r.symbol = QStringLiteral("plus");
                           // Without a typed name the row still appears, and choosing it then asks
                           // for one; see createProject().
                           r.text = v.name.isEmpty() ? QStringLiteral("Create a new project")
                                                     : QStringLiteral("Create project ") + QuorvelKit::ShownText::quoted(v.name);
                           // Turns off the row's availability but not its selectable flag, so
                           // createProject() has its own guard against a second start.
                           r.enabled = !m_creating;
                       },
                       [&](const NoProject&) {
                           r.kind = QStringLiteral("noProject");
                           r.symbol = QStringLiteral("folder.badge.minus");
                           r.text = QStringLiteral("No project");
                           r.checked = checkedIf(!m_projectId);
                       },
                       [&](const Ignore&) {
                           r.kind = QStringLiteral("ignore");
                           r.symbol = QStringLiteral("eye.slash");
                           r.text = QStringLiteral("Ignore repository");
                           r.help = QStringLiteral("Leave its agent work out of Quorvel on all your devices: no "
                                                   "suggestions, calendar or uploads");
                       },
                       [&](const AgentsHeader&) {
                           r.kind = QStringLiteral("agentsHeader");
                           r.symbol = QStringLiteral("sparkles");
                           r.text = QStringLiteral("Agents now");
                           r.help = QStringLiteral("Projects agents worked in during the last 15 minutes, from "
                                                   "your linked repositories");
                       },
                       [&](const AgentsEnd&) { r.kind = QStringLiteral("agentsEnd"); },
                       [&](const Split&) {
                           r.kind = QStringLiteral("split");
                           r.symbol = QStringLiteral("arrow.triangle.branch");
                           r.text = QStringLiteral("Split time between projects…");
                       },
                   },
                   row.value);
        shown.push_back(std::move(r));
    }
    m_rows.setRows(std::move(shown));
    const bool nothing = selectableIds().isEmpty();
    // Stored before rowsChanged goes out, so that a listener reading it then gets the value for
    // the new rows.
    m_nothingMatches = nothing;
    emit rowsChanged();
    // Comes last because the highlighted id may now sit at another index, or at none.
    updateHighlightedRow();
}

// Turns the highlighted id into an index over the whole list, headers included: with a header, P1
// and P2 in that order, a highlight on P2 gives 2. Without a highlight, or when its row has gone,
// the result is -1.
void ProjectPickerModel::updateHighlightedRow()
{
    int row = -1;
    if (const auto& id = m_highlight.id()) {
        for (int i = 0; i < int(m_rowValues.size()); ++i)
            if (m_rowValues[i].isSelectable() && m_rowValues[i].id() == *id) row = i;
    }
    QuorvelKit::assign(this, m_highlightedRow, row, &ProjectPickerModel::highlightedChanged);
}

// Accepts nullopt for no highlight. An unchanged id stops here, which spares the signal and the
// rebuild that moves the highlighted flag.
void ProjectPickerModel::setHighlight(std::optional<QString> id)
{
    if (!m_highlight.set(std::move(id))) return;
    emit highlightedChanged();
    rebuild();
}

void ProjectPickerModel::highlightRow(const QString& id)
{
    // Ids of headers and of rows that have since disappeared are ignored, leaving the present
    // highlight in place.
    if (!selectableIds().contains(id)) return;
    setHighlight(id);
}

// Applies a command from the search field and returns true whether or not it changed something,
// for instance when Return finds no clear target.
bool ProjectPickerModel::handleCommand(int command)
{
    using Command = CommandTextFieldModel::Command;
    const QStringList ids = selectableIds();
    switch (Command(command)) {
    case Command::down: {
        // The move is tried on a copy. Moving m_highlight itself would leave setHighlight() with
        // no difference to find, and so without signal or rebuild.
        ListHighlight h = m_highlight;
        if (h.moveDown(ids)) setHighlight(h.id());
        break;
    }
    case Command::up: {
        ListHighlight h = m_highlight;
        if (h.moveUp(ids)) setHighlight(h.id());
        break;
    }
    case Command::submit: {
        // Holds a copy of the row, since choosing can replace m_rowValues.
        std::optional<Row> target;
        if (const auto position = m_highlight.position(ids)) {
            for (const Row& row : m_rowValues)
                if (row.id() == ids[*position]) target = row;
        } else {
            // With no highlight, Return acts only on a single match, and the create row doesn't
            // count as one. One project plus the create row picks the project; two projects, or
            // the create row alone, do nothing.
            std::vector<const Row*> matches;
            for (const Row& row : m_rowValues)
                if (row.isSelectable() && !row.is<Create>()) matches.push_back(&row);
            if (matches.size() == 1) target = *matches.front();
        }
        if (target) chooseRow(*target);
        break;
    }
    case Command::cancel:
        emit dismissRequested();
        break;
    }
    return true;
}

void ProjectPickerModel::choose(const QString& id)
{
    for (const Row& row : m_rowValues)
        if (row.isSelectable() && row.id() == id) {
            const Row chosen = row; // choosing may rebuild the rows
            chooseRow(chosen);
            // Leaves the loop at once, because the list it walks may have been replaced by the
            // choice.
            return;
        }
}

// Returns the set callback, or else one that emits change() as long as the picker exists. Either
// is an independent copy, so a creation can still call it after the picker has closed.
ProjectPickerModel::OnChange ProjectPickerModel::changeCallback()
{
    if (m_onChange) return m_onChange;
    return [self = QPointer(this)](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (self) emit self->change(idValue(projectId), idValue(taskId));
    };
}

// Carries out a picked row. For projects, tasks and "no project" the choice is reported first and
// the dismissal follows; ignoring and splitting dismiss first and act afterwards. Row kinds
// without a handler, such as headers, do nothing. Callers pass a copy, not a reference into
// m_rowValues, which a callback may cause to be rebuilt.
void ProjectPickerModel::chooseRow(const Row& row)
{
    // The callback or the dismissal may destroy this object, so self is tested before a signal is
    // emitted after them.
    QPointer self(this);
    const OnChange onChange = changeCallback();
    std::visit(QuorvelKit::Overloaded{
                   [&](const AgentsNow& v) {
                       onChange(v.project.id, v.task ? std::optional(v.task->id) : std::nullopt);
                       if (self) emit dismissRequested();
                   },
                   [&](const Project& v) {
                       onChange(v.project.id, std::nullopt);
                       if (self) emit dismissRequested();
                   },
                   [&](const Task& v) {
                       onChange(v.in.id, v.task.id);
                       if (self) emit dismissRequested();
                   },
                   [&](const Create& v) { createProject(v.name); },
                   [&](const NoProject&) {
                       onChange(std::nullopt, std::nullopt);
                       if (self) emit dismissRequested();
                   },
                   [&](const Ignore&) {
                       // Copied before the dismissal, after which the member may no longer exist.
                       // The copied action runs even if the picker has gone; the signal needs it
                       // alive.
                       const Action onIgnore = m_onIgnore;
                       emit dismissRequested();
                       if (onIgnore)
                           onIgnore();
                       else if (self)
                           emit ignore();
                   },
                   [&](const Split&) {
                       const Action onSplit = m_onSplit;
                       emit dismissRequested();
                       if (onSplit)
                           onSplit();
                       else if (self)
                           emit split();
                   },
                   [](const auto&) {},
               },
               row.value);
}

void ProjectPickerModel::createProject(const QString& name)
{
    if (m_creating) return; // the create row is disabled meanwhile; so is Return on it
    if (name.isEmpty()) {
        // The picker stays open, so the name can be typed and the row chosen again.
        if (m_notices)
            m_notices->show(QStringLiteral("Type the new project's name in the search field first."), Notice::Kind::error);
        return;
    }
    // A creator that was set replaces the tracker's own creation; without either there is nothing
    // to do.
    Creator creator = m_creator;
    if (!creator) {
        if (!m_tracker) return;
        creator = [tracker = m_tracker](QString n) -> QCoro::Task<ProjectResponse> {
            // The tracker can close between the choice and this call. Throwing sends that case the
            // way of a failed creation.
            if (!tracker) throw std::runtime_error("The workspace is closed.");
            return tracker->createProject(std::move(n));
        };
    }
    // The creation holds the picker weakly: it may close meanwhile.
    m_actions->run(
        [self = QPointer<ProjectPickerModel>(this), creator = std::move(creator), onChange = changeCallback(),
         name]() -> QCoro::Task<void> {
            const ProjectResponse project = co_await creator(name);
            // Reported even when the picker has closed meanwhile, so a set callback still gets the
            // new project. If the creation throws, this line and the dismissal are skipped and the
            // picker stays open.
            onChange(project.id, std::nullopt);
            if (self) emit self->dismissRequested();
        },
        m_notices, QStringLiteral("Couldn't create the project."));
}

} // namespace Quorvel

#include "moc_ProjectPickerModel.cpp"
