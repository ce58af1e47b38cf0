/*
 * Runs the list of earlier entries for a text field. Changes of text, focus or tracker lead to
 * refreshSuggestions(), whose keyed task waits, fetches and passes the answer to setSuggestions(),
 * which rebuilds the rows. The list is visible only while m_showing is set and there are
 * suggestions, so the setters of both compare listVisible() before and after. The highlight is
 * kept as an id, not a position, so it survives a new answer that still holds the entry. Keys come
 * in through handleCommand() and clicks through pick(), and both reach choose() to hand an entry
 * to the host.
 */
#include "Timer/DescriptionFieldModel.h"

#include "Entries/EntryDetails.h"
#include "Kit/CommandTextFieldModel.h"
#include "Kit/VariantValue.h"
#include "Support/Assign.h"
#include "Support/Async.h"
#include "Support/CancelToken.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace Quorvel {

using QuorvelAPI::TimeEntrySuggestion;

// Each role pairs a row's field with the name a QML delegate reads it by, so a new field of
// SuggestionRow needs an entry here to reach the view.
SuggestionRowList::SuggestionRowList(QObject* parent)
    : IdListModel({role<&SuggestionRow::id>("rowId"), role<&SuggestionRow::description>("description"),
                   role<&SuggestionRow::hasDescription>("hasDescription"),
                   role<&SuggestionRow::projectName>("projectName"), role<&SuggestionRow::projectColor>("projectColor"),
                   role<&SuggestionRow::taskName>("taskName"), role<&SuggestionRow::clientName>("clientName"),
                   role<&SuggestionRow::highlighted>("highlighted")},
                  parent)
{
}

DescriptionFieldModel::DescriptionFieldModel(QObject* parent)
    : QObject(parent)
    , m_rows(this)
{
}

DescriptionFieldModel::~DescriptionFieldModel() = default;

QuorvelKit::Tracker* DescriptionFieldModel::tracker() const { return m_tracker; }
void DescriptionFieldModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_trackerConnections.reset();
    m_tracker = tracker;
    if (tracker) {
        const auto again = [this] { rebuildRows(); };
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, again);
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::clientsChanged, this, again);
    }
    emit trackerChanged();
    // Rows carry names from the catalog, so the suggestions already held are rebuilt against the
    // new tracker without waiting for a fetch.
    rebuildRows();
    // The task's key holds text and focus but not the tracker, so the same key would pass for the
    // same request. Cancelling first keeps the old tracker's fetch from counting as the new one's.
    m_task.cancel();
    refreshSuggestions();
}

void DescriptionFieldModel::setDelays(std::chrono::milliseconds fetch, std::chrono::milliseconds hide)
{
    m_fetchDelay = fetch;
    m_hideDelay = hide;
}

void DescriptionFieldModel::setText(const QString& text)
{
    if (!QuorvelKit::assign(this, m_text, text, &DescriptionFieldModel::textChanged)) return;
    // The highlight belonged to the list for the old text; with it cleared, Return after typing
    // submits the text instead of picking an entry.
    setHighlighted(std::nullopt);
    refreshSuggestions();
}

void DescriptionFieldModel::setIsFocused(bool focused)
{
    if (QuorvelKit::assign(this, m_isFocused, focused, &DescriptionFieldModel::isFocusedChanged)) refreshSuggestions();
}

void DescriptionFieldModel::setShowing(bool showing)
{
    const bool wasVisible = listVisible();
    QuorvelKit::assign(this, m_showing, showing, &DescriptionFieldModel::showingChanged);
    if (wasVisible != listVisible()) emit listVisibleChanged();
}

void DescriptionFieldModel::setSuggestions(Suggestions suggestions)
{
    const bool wasVisible = listVisible();
    m_suggestions = std::move(suggestions);
    // A highlight whose entry is not in the new answer is dropped. This is done directly and not
    // through setHighlighted(), so the rows are rebuilt once, below.
    if (m_highlighted && !highlightedIndex()) {
        m_highlighted.reset();
        emit highlightedChanged();
    }
    rebuildRows();
    if (wasVisible != listVisible()) emit listVisibleChanged();
}

void DescriptionFieldModel::setHighlighted(std::optional<QString> id)
{
    if (m_highlighted == id) return;
    m_highlighted = std::move(id);
    emit highlightedChanged();
    rebuildRows();
}

std::optional<qsizetype> DescriptionFieldModel::highlightedIndex() const
{
    if (!m_highlighted) return std::nullopt;
    for (qsizetype i = 0; i < qsizetype(m_suggestions.size()); ++i)
        if (QuorvelKit::id(m_suggestions[i]) == *m_highlighted) return i;
    return std::nullopt;
}

void DescriptionFieldModel::rebuildRows()
{
    std::vector<SuggestionRow> rows;
    for (const TimeEntrySuggestion& s : m_suggestions) {
        SuggestionRow row;
        row.id = QuorvelKit::id(s);
        row.hasDescription = !s.description.isEmpty();
        // The flag lets the view tell this placeholder from an entry whose description really
        // consists of these words.
        row.description = row.hasDescription ? s.description : QStringLiteral("No description");
        row.highlighted = m_highlighted == row.id;
        if (m_tracker) {
            const QuorvelKit::Catalog& catalog = m_tracker->catalog();
            if (const auto* project = catalog.project(s.projectId)) {
                row.projectName = project->name;
                row.projectColor = project->color;
                if (const auto* task = catalog.task(s.taskId)) row.taskName = task->name;
                if (const auto* client = catalog.client(project->clientId)) row.clientName = client->name;
            }
        }
        rows.push_back(std::move(row));
    }
    m_rows.setRows(std::move(rows));
}

void DescriptionFieldModel::refreshSuggestions()
{
    const bool focused = m_isFocused;
    const QString text = m_text;
    // Text "tea" in a focused field gives "tea|true", so a change of either part makes a new
    // request.
    const QString key = text + QLatin1Char('|') + (focused ? QStringLiteral("true") : QStringLiteral("false"));
    Fetch fetch = m_fetch;
    if (!fetch) {
        // The tracker is held by a guarded pointer and tested when the fetch runs, because it may
        // have gone during the delay.
        fetch = [tracker = m_tracker](QString t) -> QCoro::Task<Suggestions> {
            if (!tracker) throw std::runtime_error("No workspace is open.");
            return tracker->suggestEntries(std::move(t));
        };
    }
    const auto fetchDelay = m_fetchDelay;
    const auto hideDelay = m_hideDelay;
    // Showing starts before the wait, so entries left from the last answer can appear at once
    // until new ones replace them.
    if (focused && m_task.key() != key) setShowing(true);
    m_task.run(key, [self = QPointer(this), focused, text, fetch, fetchDelay,
                     hideDelay](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
        if (!focused) {
            // Without this wait, a click that takes the focus from the field could find its row
            // already hidden.
            co_await QuorvelKit::sleep(hideDelay, token);
            if (self) self->setShowing(false);
            co_return;
        }
        // Further typing replaces the waiting task: with a delay of 150 ms, changes at 0, 100 and
        // 200 ms lead to one fetch at about 350 ms.
        co_await QuorvelKit::sleep(fetchDelay, token);
        if (!self) co_return;
        Suggestions answer = co_await fetch(text);
        // An answer for a text or focus that is no longer current is dropped.
        token.check();
        // Fetching suspends as well, so the model may have gone since the check above.
        if (!self) co_return;
        self->setSuggestions(std::move(answer));
    });
}

bool DescriptionFieldModel::handleCommand(int command)
{
    using Command = CommandTextFieldModel::Command;
    const std::optional<qsizetype> index = highlightedIndex();
    switch (Command(command)) {
    case Command::down:
        setShowing(true);
        if (!m_suggestions.empty()) {
            // Down starts at the first entry and stays on the last: with three entries the
            // positions run 0, 1, 2, 2.
            const qsizetype next = index ? std::min<qsizetype>(qsizetype(m_suggestions.size()) - 1, *index + 1) : 0;
            setHighlighted(QuorvelKit::id(m_suggestions[next]));
        }
        break;
    case Command::up:
        if (!index) break;
        // Up from the first entry clears the highlight, so Return submits the typed text again.
        if (*index == 0)
            setHighlighted(std::nullopt);
        else
            setHighlighted(QuorvelKit::id(m_suggestions[*index - 1]));
        break;
    case Command::submit:
        // Both conditions count, because hiding the list after the focus leaves does not clear the
        // highlight; Return must not pick an entry from a hidden list.
        if (m_showing && index) {
            choose(m_suggestions[*index]);
        } else {
            setShowing(false);
            if (m_onSubmit)
                m_onSubmit();
            else
                emit submitted();
        }
        break;
    case Command::cancel:
        // Cancel works in two steps: the first closes the list, and the next gives up the focus.
        if (m_showing) {
            setShowing(false);
            setHighlighted(std::nullopt);
        } else {
            setIsFocused(false);
        }
        break;
    }
    return true;
}

void DescriptionFieldModel::choose(const TimeEntrySuggestion& chosen)
{
    const TimeEntrySuggestion suggestion = chosen; // hiding rebuilds nothing, but keep a copy
    // The list is closed and the highlight cleared before the host hears of the pick, so its
    // handler meets the settled state.
    setShowing(false);
    setHighlighted(std::nullopt);
    if (m_onPick)
        m_onPick(suggestion);
    else
        emit picked(variant(suggestion));
}

void DescriptionFieldModel::pick(const QString& id)
{
    for (const TimeEntrySuggestion& s : m_suggestions)
        if (QuorvelKit::id(s) == id) {
            choose(s);
            // The first match ends the search, so one click reports one pick; an id that is not
            // listed does nothing.
            return;
        }
}

void DescriptionFieldModel::highlightRow(const QString& id)
{
    // Ids outside the current suggestions are ignored, so the pointer cannot set a highlight that
    // names no entry.
    for (const TimeEntrySuggestion& s : m_suggestions)
        if (QuorvelKit::id(s) == id) setHighlighted(id);
}

QVariantMap DescriptionFieldModel::variant(const TimeEntrySuggestion& s)
{
    QStringList tags(s.tagIds.begin(), s.tagIds.end());
    return {{QStringLiteral("description"), s.description},
            {QStringLiteral("projectId"), idValue(s.projectId)},
            {QStringLiteral("taskId"), idValue(s.taskId)},
            {QStringLiteral("tagIds"), tags},
            {QStringLiteral("isBillable"), s.isBillable}};
}

} // namespace Quorvel

#include "moc_DescriptionFieldModel.cpp"
