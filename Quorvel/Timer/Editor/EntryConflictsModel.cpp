/*
 * Turns the outbox's conflicting changes into rows of plain maps that a view can show, and settles
 * them on request. Both the tracker and the outbox trigger rebuild, which makes the whole list
 * anew and compares it with the old one to decide what to signal. The set of sequence numbers
 * being settled feeds each row's working flag, so settle changes that set and then rebuilds. The
 * settling itself runs as a coroutine in the action runner, whose error text is passed on.
 */
#include "Timer/Editor/EntryConflictsModel.h"

#include "Records/TimeEntryResponse.h"
#include "Store/Outbox.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QScopeGuard>
#include <qcoro/qcorotask.h>

namespace Quorvel {

using QuorvelAPI::TimeEntryResponse;

EntryConflictsModel::EntryConflictsModel(QObject* parent) : QObject(parent), m_actions(new ActionRunner(this))
{
    connect(m_actions, &ActionRunner::errorTextChanged, this, &EntryConflictsModel::errorTextChanged);
}

EntryConflictsModel::~EntryConflictsModel() = default;

QuorvelKit::Tracker* EntryConflictsModel::tracker() const
{
    return m_tracker.data();
}

void EntryConflictsModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker)
        return;
    m_connections.reset();
    m_tracker = tracker;
    // Forgetting the last state makes the rebuild below a first look: it records whether the list
    // is empty but can't emit done.
    m_wasEmpty.reset();
    if (tracker) {
        m_connections.track(tracker, &QuorvelKit::Tracker::visibleChanged, this, &EntryConflictsModel::rebuild);
        if (auto* outbox = tracker->outbox())
            m_connections.track(outbox, &QuorvelKit::Outbox::pendingChanged, this, &EntryConflictsModel::rebuild);
    }
    rebuild();
}

QString EntryConflictsModel::timesText(const TimeEntryResponse& entry) const
{
    if (!m_tracker)
        return {};
    const auto& time = m_tracker->time();
    const QString pattern = time.hour12() ? QStringLiteral("h:mm a") : QStringLiteral("HH:mm");
    const QuorvelAPI::Instant now = m_clock ? m_clock() : m_tracker->now();
    // The day title comes from the start alone, so an entry from 23:00 to 01:00 is titled with the
    // day it began.
    return time.dayTitle(time.dayKey(entry.start), now) + QStringLiteral(", ") + time.formatDate(entry.start, pattern) +
           QStringLiteral("\u2013") + (entry.stop ? time.formatDate(*entry.stop, pattern) : QStringLiteral("running"));
}

QVariantMap EntryConflictsModel::side(const QString& name, const std::optional<TimeEntryResponse>& entry) const
{
    QVariantMap map;
    map.insert(name + QStringLiteral("Deleted"), !entry.has_value());
    // Stays null for a deleted side and for an entry whose project isn't found in the catalog; the
    // row then says it has no project.
    const auto* project = entry && m_tracker ? m_tracker->catalog().project(entry->projectId) : nullptr;
    map.insert(name + QStringLiteral("Description"),
               entry && !entry->description.isEmpty() ? entry->description : QStringLiteral("No description"));
    map.insert(name + QStringLiteral("HasProject"), project != nullptr);
    map.insert(name + QStringLiteral("ProjectName"), project ? project->name : QString());
    map.insert(name + QStringLiteral("ProjectColor"), project ? project->color : QString());
    map.insert(name + QStringLiteral("Times"), entry ? timesText(*entry) : QString());
    return map;
}

void EntryConflictsModel::rebuild()
{
    QVariantList rows;
    if (m_tracker) {
        if (auto* outbox = m_tracker->outbox()) {
            for (const auto& pending : outbox->conflicts()) {
                if (!pending.conflict)
                    continue;
                const QString& id = pending.change.entryId();
                std::optional<TimeEntryResponse> yours = m_tracker->entry(id);
                if (!yours) {
                    // The running entry is looked up separately when the tracker finds no entry
                    // under this id. If neither matches, this side counts as deleted.
                    const auto running = m_tracker->running();
                    if (running && running->id == id)
                        yours = running;
                }
                QVariantMap row{{QStringLiteral("seq"), pending.seq},
                                {QStringLiteral("working"), m_working.contains(pending.seq)}};
                row.insert(side(QStringLiteral("yours"), yours));
                row.insert(side(QStringLiteral("theirs"), pending.conflict));
                rows.append(row);
            }
        }
    }
    const bool changed = rows != m_rows;
    m_rows = std::move(rows);
    const bool isEmpty = m_rows.isEmpty();
    // Needs an earlier rebuild that had rows. Going from two rows to none emits done; going from
    // none to none, or a first look at an empty list, doesn't.
    const bool becameEmpty = m_wasEmpty.has_value() && !*m_wasEmpty && isEmpty;
    m_wasEmpty = isEmpty;
    if (changed)
        emit rowsChanged();
    if (becameEmpty)
        emit done();
}

void EntryConflictsModel::keepMine(qint64 seq)
{
    settle(seq, true);
}

void EntryConflictsModel::keepTheirs(qint64 seq)
{
    settle(seq, false);
}

void EntryConflictsModel::settle(qint64 seq, bool mine)
{
    // A second press on a row that is still being settled is ignored, so one change isn't answered
    // twice at once.
    if (!m_tracker || !m_tracker->outbox() || m_working.contains(seq))
        return;
    m_working.insert(seq);
    // Shows the row as working before the coroutine starts.
    rebuild();
    m_actions->run([self = QPointer<EntryConflictsModel>(this), outbox = QPointer<QuorvelKit::Outbox>(m_tracker->outbox()),
                    seq, mine]() -> QCoro::Task<void> {
        // The row is settled, or free to try again, whatever the outbox answers.
        auto release = qScopeGuard([self, seq] {
            // The model may be destroyed while the outbox is awaited. The guard runs on each way
            // out of the coroutine, an exception included, so it checks the pointer before
            // touching members.
            if (!self) return;
            self->m_working.remove(seq);
            self->rebuild();
        });
        if (!outbox) co_return;
        if (mine)
            co_await outbox->keepMine(seq);
        else
            co_await outbox->keepServer(seq);
    });
}

} // namespace Quorvel

#include "moc_EntryConflictsModel.cpp"
