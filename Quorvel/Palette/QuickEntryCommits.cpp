#include "Palette/QuickEntry.h"

#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <QCoroTask>

#include <stdexcept>

namespace Quorvel {

using QuorvelKit::errorDescription;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::Tracker;

namespace {

constexpr qint64 undoWindowMicros = 300'000'000;

// The tracker a change was made with; an undo after it closed fails.
Tracker& held(const QPointer<Tracker>& tracker)
{
    if (!tracker) throw std::runtime_error("The workspace of this change is closed.");
    return *tracker;
}

QCoro::Task<void> deleteEntry(QPointer<Tracker> tracker, QString id) { co_await held(tracker).deleteById(id); }

QCoro::Task<void> undoStart(QPointer<QuickEntry> self, QPointer<Tracker> tracker, QString id,
                            std::optional<QuorvelAPI::TimeEntryResponse> former)
{
    // The new timer goes first, so that no two timers run.
    co_await held(tracker).deleteById(id);
    if (former && self) co_await self->restoreRunning(*former);
}

QCoro::Task<void> undoStop(QPointer<QuickEntry> self, QuorvelAPI::TimeEntryResponse stopped)
{
    if (self) co_await self->restoreRunning(std::move(stopped));
}

QCoro::Task<void> undoUpdate(QPointer<Tracker> tracker, QuorvelAPI::TimeEntryResponse before, EntryRequest restoring)
{
    Tracker& t = held(tracker);
    // Against the entry as the tracker holds it now: the change itself gave
    // it a new version, and the server refuses one made against the old.
    const auto current = t.entry(before.id);
    co_await t.update(current ? *current : before, std::move(restoring));
}

} // namespace

void QuickEntry::finish(const QString& summary, std::function<QCoro::Task<void>()> undo)
{
    setDone(QuickDone{summary, now(), std::move(undo)});
    if (m_context.announce) m_context.announce(summary);
}

QCoro::Task<void> QuickEntry::startTimer(EntryDetails details, Instant start, QString summary)
{
    QPointer<QuickEntry> self(this);
    QPointer<Tracker> tracker = this->tracker();
    if (!tracker) co_return;
    const std::optional<Entry> former = tracker->running();
    const QString id = co_await tracker->startTimer(std::move(details), start);
    if (!self) co_return;
    self->finish(summary, [self, tracker, id, former] { return undoStart(self, tracker, id, former); });
}

QCoro::Task<void> QuickEntry::restoreRunning(Entry entry)
{
    QPointer<Tracker> tracker = this->tracker();
    if (!tracker) co_return;
    EntryDetails details = QuorvelKit::details(entry);
    details.isBillable = entry.isBillable;
    // The copy first: when it cannot start, the entry is still there.
    co_await tracker->startTimer(std::move(details), entry.start);
    co_await held(tracker).deleteById(entry.id);
}

QCoro::Task<void> QuickEntry::createEntry(EntryRequest request, QString summary)
{
    QPointer<QuickEntry> self(this);
    QPointer<Tracker> tracker = this->tracker();
    if (!tracker) co_return;
    const QString id = co_await tracker->createEntry(std::move(request));
    if (!self) co_return;
    self->finish(summary, [tracker, id] { return deleteEntry(tracker, id); });
}

QCoro::Task<void> QuickEntry::update(Entry entry, EntryRequest request, QString summary)
{
    QPointer<QuickEntry> self(this);
    QPointer<Tracker> tracker = this->tracker();
    if (!tracker) co_return;
    const EntryRequest restoring{QuorvelKit::details(entry), entry.start, entry.stop, std::nullopt};
    co_await tracker->update(entry, std::move(request));
    if (!self) co_return;
    self->finish(summary, [tracker, entry, restoring] { return undoUpdate(tracker, entry, restoring); });
}

QCoro::Task<void> QuickEntry::stopTimer(QString summary)
{
    QPointer<QuickEntry> self(this);
    QPointer<Tracker> tracker = this->tracker();
    if (!tracker) co_return;
    const std::optional<Entry> before = tracker->running();
    if (!before) co_return;
    const Tracker::StopOutcome outcome = co_await tracker->stopTimer(now());
    if (!self) co_return;
    if (const auto* needs = std::get_if<Tracker::StopOutcome::NeedsDetails>(&outcome.value)) {
        if (self->m_context.showMainWindow) self->m_context.showMainWindow();
        EntryEditing editing;
        editing.entry = needs->entry;
        editing.stopping = true;
        if (self->m_context.openEditor) self->m_context.openEditor(std::move(editing));
        co_return;
    }
    if (const auto* failed = std::get_if<Tracker::StopOutcome::Failed>(&outcome.value))
        std::rethrow_exception(failed->error);
    const Entry stopped = *before;
    self->finish(summary, [self, stopped] { return undoStop(self, stopped); });
}

QCoro::Task<void> QuickEntry::takeSplitOffer(SplitOffer offer)
{
    QPointer<QuickEntry> self(this);
    QPointer<Tracker> tracker = this->tracker();
    if (!tracker) co_return;
    const QuickEntryContext context = m_context;

    // The entry as it stands now.
    Entry entry = offer.entry;
    if (const auto running = tracker->running(); running && running->id == offer.entry.id) {
        entry = *running;
    } else {
        for (const Entry& e : tracker->entries())
            if (e.id == offer.entry.id) {
                entry = e;
                break;
            }
    }
    SplitOffer current = offer;
    current.entry = entry;
    const QString label =
        context.splitSummary ? context.splitSummary(current, tracker->catalog(), tracker->time()) : QString();
    // Before the saving, whatever comes of it.
    if (context.clearOffers) context.clearOffers(entry.id);
    if (!context.applySplit) co_return;
    const QuickEntryContext::SplitOutcome outcome = co_await context.applySplit(offer.suggestion, entry, tracker);
    if (!self) co_return;
    const auto* saved = std::get_if<SavedChange>(&outcome);
    if (!saved) {
        if (context.editSplitOffer) context.editSplitOffer(offer);
        co_return;
    }
    const SavedChange change = *saved;
    const auto undoSplit = context.undoSplit;
    self->finish(QStringLiteral("Split: ") + label, [undoSplit, change, tracker]() -> QCoro::Task<void> {
        if (!undoSplit) throw std::runtime_error("");
        return undoSplit(change, tracker.data());
    });
}

std::optional<QuickDone> QuickEntry::canUndo(const QuickDone& done) const
{
    if (now().micros - done.at.micros < undoWindowMicros) return done;
    return std::nullopt;
}

std::optional<QuickDone> QuickEntry::undoable() const { return m_done ? canUndo(*m_done) : std::nullopt; }

void QuickEntry::undoLast()
{
    if (!m_done || !canUndo(*m_done)) return;
    // Moved into the task first: a second undo while this one runs finds nothing.
    auto done = std::make_shared<QuickDone>(std::move(*m_done));
    setDone(std::nullopt);
    m_actions->run(
        [self = QPointer<QuickEntry>(this), done]() -> QCoro::Task<void> {
            if (!done->undo) throw std::runtime_error("");
            co_await done->undo();
            if (!self) co_return;
            if (QPointer<Notices> notices = self->m_context.notices)
                notices->show(QStringLiteral("Undone: ") + done->summary, Notice::Kind::success);
            emit self->undoEnded();
        },
        [this](std::exception_ptr failure) {
            const QString shown = failureSentence(failure, QStringLiteral("Couldn't undo."));
            setError(shown);
            if (m_context.notices) m_context.notices->show(shown, Notice::Kind::error);
            emit undoEnded();
        });
}

} // namespace Quorvel
