#include "Palette/QuickEntryViewModel.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Kit/CommandKeyText.h"
#include "Kit/CommandTextFieldModel.h"
#include "Palette/QuickEntry.h"
#include "Palette/QuickEntryListModel.h"
#include "Palette/QuickSplitBarModel.h"
#include "Palette/SplitDraft.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"
#include "Support/Overloaded.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

using QuorvelKit::Overloaded;
namespace EntrySentence = QuorvelKit::EntrySentence;

namespace {

QString pageKindOf(const QuickEntry& quick)
{
    if (quick.frames().empty()) return {};
    return std::visit(Overloaded{
                          [](const QuickEntry::ProjectPage&) { return QStringLiteral("project"); },
                          [](const QuickEntry::SplitPage&) { return QStringLiteral("split"); },
                          [](const QuickEntry::ActionsPage&) { return QStringLiteral("actions"); },
                          [](const QuickEntry::TagsPage&) { return QStringLiteral("tags"); },
                          [](const QuickEntry::StartTimePage&) { return QStringLiteral("startTime"); },
                      },
                      quick.frames().back().page);
}

SplitDraft* draftOf(const QuickEntry& quick)
{
    if (quick.frames().empty()) return nullptr;
    const auto* split = std::get_if<QuickEntry::SplitPage>(&quick.frames().back().page);
    return split ? split->draft.get() : nullptr;
}

} // namespace

// ---- Holding recomputation ----

QuickEntryViewModel::Batch::Batch(QuickEntryViewModel& model) : m_model(model) { ++m_model.m_hold; }

QuickEntryViewModel::Batch::~Batch()
{
    if (--m_model.m_hold == 0 && m_model.m_dirty) m_model.refresh();
}

void QuickEntryViewModel::changedUnderneath()
{
    if (m_hold > 0) {
        m_dirty = true;
        return;
    }
    refresh();
}

// ---- Making ----

QuickEntryViewModel::QuickEntryViewModel(QuickEntry* quick, QObject* parent)
    : QObject(parent)
    , m_quick(quick)
    , m_list(new QuickEntryListModel(this))
    , m_splitBar(new QuickSplitBarModel(this))
{
    for (auto signal : {&QuickEntry::textChanged, &QuickEntry::queryChanged, &QuickEntry::pageChanged,
                        &QuickEntry::chipsChanged, &QuickEntry::errorChanged, &QuickEntry::followTopChanged,
                        &QuickEntry::chosenChanged, &QuickEntry::doneChanged, &QuickEntry::adviceChanged,
                        &QuickEntry::inputsChanged})
        connect(quick, signal, this, &QuickEntryViewModel::changedUnderneath);
    refresh();
}

QuickEntryViewModel::~QuickEntryViewModel() = default;

QuorvelKit::Tracker* QuickEntryViewModel::tracker() const { return m_tracker.data(); }

void QuickEntryViewModel::follow(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_trackerConnections.reset();
    m_tracker = tracker;
    if (!tracker) return;
    m_trackerConnections.track(tracker, &QuorvelKit::Tracker::visibleChanged, this,
                               &QuickEntryViewModel::changedUnderneath);
    m_trackerConnections.track(tracker, &QuorvelKit::Tracker::serverRunningChanged, this,
                               &QuickEntryViewModel::changedUnderneath);
    m_trackerConnections.track(tracker, &QuorvelKit::Tracker::serverEntriesChanged, this,
                               &QuickEntryViewModel::changedUnderneath);
    m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this,
                               &QuickEntryViewModel::changedUnderneath);
    m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::clientsChanged, this,
                               &QuickEntryViewModel::changedUnderneath);
    m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::tagsChanged, this,
                               &QuickEntryViewModel::changedUnderneath);
}

void QuickEntryViewModel::setSignedIn(bool signedIn)
{
    if (m_signedIn == signedIn) return;
    m_signedIn = signedIn;
    emit changed();
}

void QuickEntryViewModel::setWorkspaceName(const QString& name)
{
    if (m_workspaceName == name) return;
    m_workspaceName = name;
    emit changed();
}

void QuickEntryViewModel::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce) return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

// ---- Recomputing ----

void QuickEntryViewModel::refresh()
{
    m_dirty = false;
    if (!m_quick) return;
    QuickEntry& quick = *m_quick;
    QuorvelKit::Tracker* tracker = quick.tracker();
    const bool trackerChanged = m_tracker != tracker;
    follow(tracker);

    SplitDraft* draft = draftOf(quick);
    m_draftConnections.reset();
    m_draftConnections.track(draft, &SplitDraft::partsChanged, this, &QuickEntryViewModel::changedUnderneath);

    m_sections = quick.sections();
    std::vector<QuickRow> rows;
    for (const QuickSection& section : m_sections) rows.insert(rows.end(), section.rows.begin(), section.rows.end());
    const std::optional<QuickRow> selected = quick.selectedIn(rows);
    const QuorvelKit::Catalog* catalog = tracker ? &tracker->catalog() : nullptr;

    State next;
    next.hasTracker = tracker != nullptr;
    next.pageKind = pageKindOf(quick);
    next.showChips = next.pageKind.isEmpty() && !quick.chips().isEmpty() && tracker;
    for (const Chip& chip : quick.chips()) next.chips.push_back(chipView(chip, catalog));
    if (tracker && next.pageKind.isEmpty() && quick.query().isEmpty() && quick.chips().isEmpty()) {
        if (const auto running = tracker->running()) next.card = cardView(*running, *catalog);
    }
    if (tracker && rows.empty()) next.emptyText = emptyTextFor(next.pageKind);
    next.errorText = quick.errorText();
    next.hints = hintsFor(selected, quick.mention().has_value());
    next.selectedId = selected ? selected->id : QString();
    QStringList ids;
    for (const QuickSection& section : m_sections) ids.append(section.id);
    next.sectionKey = ids.join(u'\n');

    m_list->setRows(QuickEntryListModel::itemsOf(m_sections, next.selectedId, catalog != nullptr));
    if (draft) {
        const qsizetype index = quick.selectedPart();
        m_splitBar->update(draft->applyShare(quick.query(), index), index, catalog);
    } else {
        m_splitBar->update({}, 0, catalog);
    }

    const bool keyChanged = next.sectionKey != m_state.sectionKey;
    if (next == m_state && !trackerChanged) return;
    m_state = std::move(next);
    emit changed();
    if (keyChanged) emit sectionKeyChanged();
}

std::optional<QuickRow> QuickEntryViewModel::selectedRow() const
{
    if (m_state.selectedId.isEmpty()) return std::nullopt;
    if (const QuickRow* row = rowWithId(m_state.selectedId)) return *row;
    return std::nullopt;
}

const QuickRow* QuickEntryViewModel::rowWithId(const QString& id) const
{
    for (const QuickSection& section : m_sections)
        for (const QuickRow& row : section.rows)
            if (row.id == id) return &row;
    return nullptr;
}

int QuickEntryViewModel::selectedIndex() const
{
    return m_state.selectedId.isEmpty() ? -1 : m_list->indexOfRow(m_state.selectedId);
}

// ---- Readings ----

QString QuickEntryViewModel::commandKey()
{
    return commandKeyName();
}

QuickEntryViewModel::ChipView QuickEntryViewModel::chipView(const Chip& chip, const QuorvelKit::Catalog* catalog)
{
    return std::visit(
        Overloaded{
            [catalog](const EntrySentence::ProjectChip& c) {
                const auto* project = catalog ? catalog->project(c.projectID) : nullptr;
                const auto* task = catalog && c.taskID ? catalog->task(c.taskID) : nullptr;
                const QString name = task ? task->name : project ? project->name : QString();
                return ChipView{QStringLiteral("dot"), project ? project->color : QStringLiteral("#8E8E93"), name,
                                QStringLiteral("Remove ") + name};
            },
            [catalog](const EntrySentence::ClientChip& c) {
                const auto* client = catalog ? catalog->client(c.clientID) : nullptr;
                const QString name = client ? client->name : QString();
                return ChipView{QStringLiteral("building.2"), {}, name, QStringLiteral("Remove ") + name};
            },
            [catalog](const EntrySentence::TagChip& c) {
                const auto* tag = catalog ? catalog->tag(c.tagID) : nullptr;
                const QString name = tag ? tag->name : QString();
                return ChipView{QStringLiteral("number"), {}, name, QStringLiteral("Remove tag ") + name};
            },
            [](const EntrySentence::BillableChip&) {
                return ChipView{QStringLiteral("dollarsign.circle"), {}, QStringLiteral("Billable"),
                                QStringLiteral("Remove billable")};
            },
        },
        chip);
}

QuickEntryViewModel::CardView QuickEntryViewModel::cardView(const QuorvelAPI::TimeEntryResponse& entry,
                                                            const QuorvelKit::Catalog& catalog)
{
    CardView card;
    card.hasDescription = !entry.description.isEmpty();
    card.description = card.hasDescription ? entry.description : QStringLiteral("No description");
    if (QuorvelKit::isSplit(entry)) {
        card.projectKind = QStringLiteral("split");
        card.parts = QuickEntryListModel::partsOf(QuorvelKit::splitParts(entry));
    } else if (const auto* project = catalog.project(entry.projectId)) {
        card.projectKind = QStringLiteral("project");
        card.projectName = project->name;
        card.projectColor = project->color;
        if (const auto* task = catalog.task(entry.taskId)) card.taskName = task->name;
    }
    return card;
}

QString QuickEntryViewModel::cardTime(const QuorvelAPI::TimeEntryResponse& entry, QuorvelAPI::Instant now)
{
    return QuorvelKit::Durations::clock(QuorvelKit::duration(entry, now));
}

std::vector<QuickEntryViewModel::HintView> QuickEntryViewModel::hintsFor(const std::optional<QuickRow>& selected,
                                                                         bool mentionTyped)
{
    std::vector<HintView> hints;
    if (!selected) return hints;
    hints.push_back({selected->primary.label, {QStringLiteral("↩")}, true});
    if (selected->secondary) hints.push_back({selected->secondary->label, {commandKey(), QStringLiteral("↩")}, false});
    if (mentionTyped && selected->id.startsWith(QStringLiteral("mention:")))
        hints.push_back({QStringLiteral("Pick"), {QStringLiteral("⇥")}, false});
    else if (selected->secondary || !selected->more.empty())
        hints.push_back({QStringLiteral("Actions"), {QStringLiteral("⇥")}, false});
    return hints;
}

QString QuickEntryViewModel::emptyTextFor(const QString& pageKind)
{
    if (pageKind == QLatin1String("tags")) return QStringLiteral("No tags yet. Type a name to create one.");
    if (pageKind == QLatin1String("startTime"))
        return QStringLiteral("Type a time such as 9:40 or 940, or how long ago, such as -15 or -1:30.");
    return QStringLiteral("Nothing fits.");
}

QString QuickEntryViewModel::signedOutTextFor(bool signedIn)
{
    return signedIn ? QStringLiteral("Loading…") : QStringLiteral("Sign in to Quorvel to track time from here.");
}

QString QuickEntryViewModel::signedOutText() const { return signedOutTextFor(m_signedIn); }

QString QuickEntryViewModel::workspaceText() const
{
    return m_workspaceName.isEmpty() ? QStringLiteral("Quorvel") : m_workspaceName;
}

QVariantList QuickEntryViewModel::chips() const
{
    QVariantList list;
    for (const ChipView& chip : m_state.chips)
        list.append(QVariantMap{{QStringLiteral("mark"), chip.mark},
                                {QStringLiteral("color"), chip.color},
                                {QStringLiteral("text"), chip.text},
                                {QStringLiteral("removeLabel"), chip.removeLabel}});
    return list;
}

QVariantMap QuickEntryViewModel::runningCard() const
{
    if (!m_state.card) return {};
    const CardView& card = *m_state.card;
    return {{QStringLiteral("description"), card.description},
            {QStringLiteral("hasDescription"), card.hasDescription},
            {QStringLiteral("projectKind"), card.projectKind},
            {QStringLiteral("parts"), card.parts},
            {QStringLiteral("projectName"), card.projectName},
            {QStringLiteral("projectColor"), card.projectColor},
            {QStringLiteral("taskName"), card.taskName}};
}

QVariantList QuickEntryViewModel::hints() const
{
    QVariantList list;
    for (const HintView& hint : m_state.hints)
        list.append(QVariantMap{{QStringLiteral("label"), hint.label},
                                {QStringLiteral("keys"), hint.keys},
                                {QStringLiteral("strong"), hint.strong}});
    return list;
}

QString QuickEntryViewModel::runningTime(int) const
{
    if (!m_quick) return {};
    const QuorvelKit::Tracker* tracker = m_quick->tracker();
    const auto running = tracker ? tracker->running() : std::nullopt;
    return running ? cardTime(*running, m_quick->now()) : QString();
}

// ---- Keys, clicks and hovering ----

bool QuickEntryViewModel::handleKey(int kind, bool shift)
{
    if (!m_quick) return false;
    Batch batch(*this);
    QuickEntry& quick = *m_quick;
    using Kind = CommandTextFieldModel::KeyKind;
    switch (Kind(kind)) {
    case Kind::left:
    case Kind::right: {
        SplitDraft* draft = draftOf(quick);
        if (!draft) return false;
        const qint64 step = (shift ? 1 : 5) * (Kind(kind) == Kind::right ? 1 : -1);
        draft->nudge(quick.selectedPart(), step, quick.query());
        quick.setQuery(QString());
        return true;
    }
    case Kind::tab: quick.tab(); return true;
    case Kind::backtab: return true;
    case Kind::deleteAtStart: return quick.deleteAtStart();
    case Kind::alternateSubmit: runSecondary(); return true;
    }
    return false;
}

bool QuickEntryViewModel::handleCommand(int command)
{
    if (!m_quick) return false;
    Batch batch(*this);
    QuickEntry& quick = *m_quick;
    using Command = CommandTextFieldModel::Command;
    switch (Command(command)) {
    case Command::up: quick.move(-1); return true;
    case Command::down: quick.move(1); return true;
    case Command::submit:
        if (const auto row = selectedRow()) quick.run(*row, row->primary);
        return true;
    case Command::cancel:
        if (quick.depth() > 0)
            quick.pop();
        else
            quick.close();
        return true;
    }
    return false;
}

bool QuickEntryViewModel::handleKeyEquivalent(int key, int modifiers)
{
    // Exactly the command key: Shift, Alt, Meta or the keypad flag (the
    // keypad's Enter) leave the key to the field.
    if (!m_quick || Qt::KeyboardModifiers(modifiers) != Qt::ControlModifier) return false;
    Batch batch(*this);
    switch (key) {
    case Qt::Key_Return: runSecondary(); return true;
    case Qt::Key_Z: m_quick->undoLast(); return true;
    case Qt::Key_W:
        emit hideRequested();
        m_quick->close();
        return true;
    default: return false;
    }
}

void QuickEntryViewModel::runSecondary()
{
    const auto row = selectedRow();
    if (row && row->secondary) m_quick->run(*row, *row->secondary);
}

void QuickEntryViewModel::setQuery(const QString& text)
{
    if (!m_quick || text == m_quick->query()) return;
    Batch batch(*this);
    m_quick->setQuery(text);
}

void QuickEntryViewModel::setCaret(int caret)
{
    if (!m_quick) return;
    Batch batch(*this);
    m_quick->setCaret(caret);
    m_dirty = true; // the mention at the caret decides the rows
}

void QuickEntryViewModel::clickRow(const QString& rowId)
{
    if (!m_quick) return;
    Batch batch(*this);
    const QuickRow* found = rowWithId(rowId);
    if (!found) return;
    const QuickRow row = *found;
    m_quick->choose(row.id);
    m_quick->run(row, row.primary);
}

void QuickEntryViewModel::hoverRow(const QString& rowId)
{
    if (!m_quick || !rowWithId(rowId)) return;
    Batch batch(*this);
    m_quick->choose(rowId);
}

void QuickEntryViewModel::removeChip(int index)
{
    if (!m_quick) return;
    Batch batch(*this);
    m_quick->removeChip(index);
}

void QuickEntryViewModel::back()
{
    if (!m_quick) return;
    Batch batch(*this);
    m_quick->pop();
}

} // namespace Quorvel

#include "moc_QuickEntryViewModel.cpp"
