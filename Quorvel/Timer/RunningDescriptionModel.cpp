/*
 * Keeps an editable copy of the running entry's description beside the entry itself. setEntry()
 * decides whether fresh data may replace the typed text, and endEditing() hands a changed text to
 * the owner. m_entry stays as it was until the owner calls setEntry() again.
 */
#include "Timer/RunningDescriptionModel.h"

#include "Kit/CommandTextFieldModel.h"
#include "Support/Assign.h"

namespace Quorvel {

RunningDescriptionModel::RunningDescriptionModel(OnSave onSave, QObject* parent)
    : QObject(parent), m_onSave(std::move(onSave))
{
}

void RunningDescriptionModel::setEntry(const QuorvelAPI::TimeEntryResponse& entry)
{
    const bool first = !m_entry;
    // The comparisons need the old entry, so they come before m_entry is replaced.
    const bool newEntry = !first && m_entry->id != entry.id;
    const bool newDescription = !first && m_entry->description != entry.description;
    m_entry = entry;
    if (first || newEntry || (newDescription && !m_focused)) setText(entry.description);
}

void RunningDescriptionModel::setText(QString text)
{
    QuorvelKit::assign(this, m_text, std::move(text), &RunningDescriptionModel::textChanged);
}

void RunningDescriptionModel::setFocused(bool focused)
{
    QuorvelKit::assign(this, m_focused, focused, &RunningDescriptionModel::isFocusedChanged);
}

bool RunningDescriptionModel::handleCommand(int command)
{
    using Command = CommandTextFieldModel::Command;
    if (command == int(Command::submit)) {
        setFocused(false);
        return true;
    }
    if (command == int(Command::cancel)) {
        // Restored before the focus goes, because endEditing() reads m_text once the focus is
        // lost.
        if (m_entry) setText(m_entry->description);
        setFocused(false);
        return true;
    }
    return false;
}

void RunningDescriptionModel::endEditing()
{
    if (!m_entry) return;
    const QString trimmed = m_text.trimmed();
    // An emptied field counts as a change when the entry had a description.
    if (trimmed != m_entry->description && m_onSave) m_onSave(trimmed);
}

} // namespace Quorvel

#include "moc_RunningDescriptionModel.cpp"
