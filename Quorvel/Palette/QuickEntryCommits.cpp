#include "Palette/QuickEntry.h"

#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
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
    announce(summary);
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
        EntryEditing editing;
        editing.entry = needs->entry;
        editing.stopping = true;
        self->openEditor(std::move(editing));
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
    const QString label = splitSummary(current, tracker->catalog(), tracker->time());
    QPointer<Desktop> desktop = m_desktop;
    if (!desktop) throw std::runtime_error("");
    // Before the saving, whatever comes of it.
    if (SplitAdvisor* advisor = desktop->splits()) advisor->clearOffers(entry.id);
    const SplitApplierInterface::Outcome outcome =
        co_await desktop->applier().apply(offer.suggestion, entry, tracker.data());
    if (!self) co_return;
    const auto* saved = std::get_if<SavedChange>(&outcome);
    if (!saved) {
        self->editSplitOffer(offer);
        co_return;
    }
    const SavedChange change = *saved;
    self->finish(QStringLiteral("Split: ") + label, [desktop, change, tracker]() -> QCoro::Task<void> {
        if (!desktop) return SavedChange::undo(change, tracker.data());
        return desktop->applier().undo(change, tracker.data());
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
            if (QPointer<Notices> notices = self->m_app ? self->m_app->notices() : nullptr)
                notices->show(QStringLiteral("Undone: ") + done->summary, Notice::Kind::success);
            emit self->undoEnded();
        },
        [this](std::exception_ptr failure) {
            const QString shown = failureSentence(failure, QStringLiteral("Couldn't undo."));
            setError(shown);
            if (m_app && m_app->notices()) m_app->notices()->show(shown, Notice::Kind::error);
            emit undoEnded();
        });
}

// ---- What the palette asks of the app ----

void QuickEntry::openEditor(EntryEditing editing)
{
    if (m_desktop) m_desktop->showMainWindow();
    if (m_app) m_app->setEditing(std::move(editing));
}

void QuickEntry::announce(const QString& summary)
{
    if (m_desktop) m_desktop->announceQuickEntry(summary);
}

void QuickEntry::editSplitOffer(const SplitOffer& offer)
{
    if (m_desktop) m_desktop->editSplitOffer(offer);
}

void QuickEntry::dismissSuggestion(const QString& entryId, const QString& workspaceId)
{
    if (SplitAdvisor* advisor = this->advisor()) advisor->dismissSuggestion(entryId, workspaceId);
}

std::optional<QuorvelKit::SplitSuggestion> QuickEntry::splitSuggestion(
    const Entry& entry, const QuorvelKit::UserTime& time, const std::vector<QuorvelAPI::ProjectResponse>& projects,
    Instant now) const
{
    if (!m_desktop) return std::nullopt;
    return m_desktop->splits()->suggestion(entry, time, projects, now);
}

std::optional<SplitOffer> QuickEntry::splitOffer() const
{
    const SplitAdvisor* advisor = this->advisor();
    return advisor ? advisor->offer() : std::nullopt;
}

QString QuickEntry::splitSummary(const SplitOffer& offer, const QuorvelKit::Catalog& catalog,
                                 const QuorvelKit::UserTime& time) const
{
    return m_desktop ? m_desktop->applier().changeSummary(offer.suggestion.parts, offer, catalog, time) : QString();
}

QUrl QuickEntry::webURL(const QString& path) const { return m_app ? m_app->webURL(path) : QUrl(); }

} // namespace Quorvel
