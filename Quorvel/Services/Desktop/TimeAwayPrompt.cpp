/*
 * Holds the time-away question and turns the user's choice into one answered signal.
 */
#include "Services/Desktop/TimeAwayPrompt.h"

namespace Quorvel {

void TimeAwayPrompt::ask(const QString& message, const QString& informative)
{
    if (m_message != message || m_informative != informative) {
        m_message = message;
        m_informative = informative;
        emit textsChanged();
    }
    if (!m_shown) {
        m_shown = true;
        emit shownChanged();
    }
}

void TimeAwayPrompt::answer(Answer given)
{
    if (!m_shown) return;
    // Cleared before the signals, so a handler that answers again is ignored.
    m_shown = false;
    emit shownChanged();
    emit answered(given);
}

} // namespace Quorvel

#include "moc_TimeAwayPrompt.cpp"
