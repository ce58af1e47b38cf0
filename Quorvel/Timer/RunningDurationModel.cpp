/*
 * Formats the time the running entry has lasted and owns the editor for its start. setEntry(),
 * setClock() and the ticks end in refresh(), which recomputes the text. setEditing() creates the
 * editor from the current entry, and the editor's done callback comes back to setEditing(false).
 * An open editor keeps the entry it was made with, as setEntry() does not reach it.
 */
#include "Timer/RunningDurationModel.h"

#include "Entries/EntryDetails.h"
#include "Kit/Ticker.h"
#include "Support/Assign.h"
#include "Time/AppClock.h"
#include "Time/Durations.h"
#include "Timer/RunningStartModel.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

namespace Quorvel {

RunningDurationModel::RunningDurationModel(QuorvelKit::Tracker* tracker, OnChangeStart onChangeStart, QObject* parent)
    : QObject(parent),
      m_tracker(tracker),
      m_onChangeStart(std::move(onChangeStart)),
      m_clock([] { return QuorvelKit::AppClock::now(); }),
      m_ticker(new Ticker(this))
{
    m_ticker->setFast(true);
    connect(m_ticker, &Ticker::ticked, this, &RunningDurationModel::refresh);
}

RunningDurationModel::~RunningDurationModel() = default;

RunningStartModel* RunningDurationModel::startEditor() const { return m_editor.data(); }

void RunningDurationModel::setEntry(const QuorvelAPI::TimeEntryResponse& entry)
{
    m_entry = entry;
    refresh();
}

void RunningDurationModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    if (m_editor) m_editor->setClock(m_clock);
    refresh();
}

void RunningDurationModel::refresh()
{
    const double seconds = m_entry ? QuorvelKit::duration(*m_entry, m_clock()) : 0;
    QuorvelKit::assign(this, m_text, QuorvelKit::Durations::clock(seconds), &RunningDurationModel::textChanged);
}

void RunningDurationModel::setEditing(bool editing)
{
    if (editing == m_editing) return;
    // Opening without an entry or a live tracker does nothing; closing needs neither.
    if (editing && (!m_entry || !m_tracker)) return;
    m_editing = editing;
    if (m_editor) {
        // The done callback can arrive from inside the editor's own save(), so the object must
        // outlive this call; deleteLater() leaves the deletion to the event loop.
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    if (editing) {
        // A save in progress holds its own copy of this callback and can finish after the model is
        // gone.
        QPointer<RunningDurationModel> self(this);
        m_editor = new RunningStartModel(m_tracker, *m_entry, m_onChangeStart,
                                         [self] {
                                             if (self) self->setEditing(false);
                                         },
                                         this);
        m_editor->setClock(m_clock);
    }
    emit editingChanged();
}

} // namespace Quorvel

#include "moc_RunningDurationModel.cpp"
