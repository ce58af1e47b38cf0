// Saved changes and undo: the last take (what one click saved), its notice
// and "splitSaved" notification, its undo within 300 seconds on the device
// clock, the undo of one taken review item, and the quick-entry notice.
#include "Services/Desktop/DesktopUndo.h"

#include "Services/Desktop/Desktop.h"

#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/DesktopServices.h"
#include "Workspace/Catalog.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>

#include <algorithm>

namespace Quorvel {

namespace {

// Fallback sentence shared by both undo paths, undoLastTake and undoTakenItem.
const QString undoFailed = QStringLiteral("Couldn't undo.");

// Picks singular or plural: 1 gives "Saved 1 suggestion", 3 gives "Saved 3 suggestions". The
// caller handles an empty take itself, so 0 does not get here.
QString savedText(std::size_t count)
{
    return count == 1 ? QStringLiteral("Saved 1 suggestion")
                      : QStringLiteral("Saved ") + QString::number(count) + QStringLiteral(" suggestions");
}

} // namespace

// Wraps each change without a review item, so undoing this take resets no review outcome.
void DesktopUndo::announceSaved(const std::vector<SavedChange>& changes, const QString& title)
{
    std::vector<TakenChange> pairs;
    pairs.reserve(changes.size());
    for (const SavedChange& change : changes) pairs.push_back({change, std::nullopt});
    announceSaved(std::move(pairs), title);
}

void DesktopUndo::announceSaved(std::vector<TakenChange> changes, const QString& title)
{
    // Replaces the previous take whole, so only the latest click can be undone; the time stored
    // here starts the 300 seconds.
    m_lastTake = Take{std::move(changes), m_desktop.wallTime()};
    // A notification still on screen would speak of the take just replaced.
    m_desktop.removeDelivered(Notifier::Kind::splitSaved);
    // The notice's Undo can be clicked after the controller is gone; the guarded pointer is null
    // then and the click does nothing.
    const QPointer<Desktop> self(&m_desktop);
    m_desktop.m_model->notices()->show(title, Notice::Kind::success, Notice::Action{QStringLiteral("Undo"), [self] {
                                                                                        if (self) self->undoLastTake();
                                                                                    }});
    // The notice above is shown in either case; the system notification is added only while the
    // app is not active.
    if (m_desktop.appActive()) return;
    const QString kind = Notifier::name(Notifier::Kind::splitSaved);
    m_desktop.notifier().center().add(
        {kind, title, QStringLiteral("Undo puts the entry back as it was."), false, kind});
}

void DesktopUndo::undoLastTake()
{
    // Comes before the checks, so the notification goes away even when the undo turns out to be
    // too late.
    m_desktop.removeDelivered(Notifier::Kind::splitSaved);
    const QPointer<QuorvelKit::Tracker> tracker = m_desktop.m_model->tracker();
    if (!tracker || !m_lastTake) return;
    // The limit itself is too late: 299 seconds after the save still undoes, 300 does not.
    if (m_desktop.wallTime().secondsSince(m_lastTake->at) >= undoSeconds) return;
    // Emptied before the task starts, so a second click finds no take and cannot undo the same
    // changes twice.
    Take take = *std::exchange(m_lastTake, std::nullopt);

    runTask(
        [self = QPointer<Desktop>(&m_desktop), changes = std::move(take.changes), tracker]() -> QCoro::Task<void> {
            // Newest first, because a later change may build on an earlier one: changes A, B, C
            // are undone as C, B, A.
            for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
                if (!self) co_return;
                co_await self->applier().undo(it->change, tracker.get());
                // The controller can go away during the await, so it is checked again before its
                // next use.
                if (!self) co_return;
                // Reached only when the undo above did not throw. A failure leaves the loop, so
                // the changes not yet undone stay and their items keep their outcome.
                if (it->item) self->setReviewedOutcome(*it->item, std::nullopt);
            }
            self->m_model->notices()->show(QStringLiteral("Undone"), Notice::Kind::success);
        },
        undoFailed);
}

// Undoes one item with no time limit, then takes its changes out of the last take. The parameters
// are values because the coroutine needs them after it suspends, when a caller's references might
// be gone.
QCoro::Task<void> DesktopUndo::undoTakenItem(QString itemId, SavedChange change)
{
    const QPointer<QuorvelKit::Tracker> tracker = m_desktop.m_model->tracker();
    if (!tracker) co_return;
    const QPointer<Desktop> self(&m_desktop);
    std::exception_ptr failure;
    try {
        co_await m_desktop.m_services.applier->undo(std::move(change), tracker.get());
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller owns this object, so once it is gone no member may be touched. That is why
    // the failure is only stored in the catch and reported after this check.
    if (!self) co_return;
    // On failure the review outcome and the last take stay as they were; taskFinished is emitted
    // all the same.
    if (failure) {
        m_desktop.showError(failure, undoFailed);
        emit m_desktop.taskFinished();
        co_return;
    }
    m_desktop.setReviewedOutcome(itemId, std::nullopt);
    if (m_lastTake) {
        std::vector<TakenChange>& changes = m_lastTake->changes;
        // Otherwise the take's own Undo would reverse this item a second time. With changes from
        // items a, b and b, undoing b leaves one, and the notice reads "Saved 1 suggestion".
        // Changes without an item never match.
        changes.erase(std::remove_if(changes.begin(), changes.end(),
                                     [&itemId](const TakenChange& taken) { return taken.item == itemId; }),
                      changes.end());
        if (!changes.empty()) {
            // Offers Undo for the rest. The take keeps its original time, so showing the notice
            // again does not extend the 300 seconds.
            m_desktop.m_model->notices()->show(savedText(changes.size()), Notice::Kind::success,
                                               Notice::Action{QStringLiteral("Undo"), [self] {
                                                                  if (self) self->undoLastTake();
                                                              }});
        } else {
            m_lastTake.reset();
            m_desktop.removeDelivered(Notifier::Kind::splitSaved);
            m_desktop.m_model->notices()->show(QStringLiteral("Undone"), Notice::Kind::success);
        }
    }
    emit m_desktop.taskFinished();
}

QString DesktopUndo::takenItemTitle(const ReviewItem& item, const QuorvelKit::Catalog& catalog,
                                    const QuorvelKit::UserTime& time)
{
    if (std::holds_alternative<SplitOffer>(item.value)) return QStringLiteral("Split saved");
    if (const auto* offer = std::get_if<DriftOffer>(&item.value)) {
        const QString moment = Desktop::clockTime(offer->drift.moment(), time);
        if (const auto* joined = std::get_if<QuorvelKit::SplitDrift::Drift::Joined>(&offer->drift.value)) {
            const QuorvelAPI::ProjectResponse* project = catalog.project(joined->id);
            // The catalog may not know the id; the title then says "the project".
            return QStringLiteral("Added ") + (project ? project->name : QStringLiteral("the project"))
                + QStringLiteral(" from ") + moment;
        }
        return QStringLiteral("Split ended at ") + moment;
    }
    // The one kind left after the branches above. A new kind of review item needs its own branch,
    // or std::get throws here.
    const UntrackedBlock& block = std::get<UntrackedBlock>(item.value);
    // The stretch's first project names the title; without one, or with one the catalog does not
    // know, it says "an entry".
    const QuorvelAPI::ProjectResponse* project =
        block.stretch.projects.empty() ? nullptr : catalog.project(block.stretch.projects.front());
    return QStringLiteral("Added ") + (project ? project->name : QStringLiteral("an entry")) + u' '
        + Desktop::clockTime(block.stretch.range.start, time) + QStringLiteral("\u2013")
        + Desktop::clockTime(block.stretch.range.end, time);
}

QString DesktopUndo::quickEntryBody()
{
    // The palette's undo shortcut as the platform writes it. Without a GUI
    // application there is no platform theme to ask; Ctrl+Z is Undo then.
    QKeySequence undo;
    // The cast also gives null when no application object exists.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) undo = QKeySequence(QKeySequence::Undo);
    // Also covers a platform that binds no key to Undo.
    if (undo.isEmpty()) undo = QKeySequence(Qt::CTRL | Qt::Key_Z);
    return QStringLiteral("From quick entry. Undo here, or with ") + undo.toString(QKeySequence::NativeText)
        + QStringLiteral(" in the panel.");
}

// Adds the notification whether or not the app is active, and shows no notice, unlike
// announceSaved.
void DesktopUndo::announceQuickEntry(const QString& summary)
{
    const QString kind = Notifier::name(Notifier::Kind::quickEntry);
    m_desktop.notifier().center().add({kind, summary, quickEntryBody(), false, kind});
}

void DesktopUndo::reportFailure(std::exception_ptr error, const QString& fallback, const std::optional<QString>& itemId)
{
    try {
        // Rethrown to sort it by type; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const PartlySaved& partly) {
        keepPartlySaved(partly, fallback, itemId);
    } catch (...) {
        m_desktop.showError(error, fallback);
    }
}

void DesktopUndo::keepPartlySaved(const PartlySaved& partly, const QString& fallback,
                                  const std::optional<QString>& itemId)
{
    // Holds just the part that was saved, so Undo reverses that part. The previous take is
    // dropped.
    m_lastTake = Take{{TakenChange{partly.change, itemId}}, m_desktop.wallTime()};
    // The sentence describes what stopped the save, not the partial save itself.
    QString text = QuorvelKit::errorDescription(partly.cause);
    if (text.isEmpty()) text = fallback;
    const QPointer<Desktop> self(&m_desktop);
    m_desktop.m_model->notices()->show(text, Notice::Kind::error, Notice::Action{QStringLiteral("Undo"), [self] {
                                                                                     if (self) self->undoLastTake();
                                                                                 }});
}

void DesktopUndo::runTask(std::function<QCoro::Task<void>()> task, QString fallback)
{
    // Posted, so the signal follows whatever the runner shows of the end.
    struct Finished {
        QPointer<Desktop> desktop;
        ~Finished()
        {
            if (desktop) QMetaObject::invokeMethod(desktop, &Desktop::taskFinished, Qt::QueuedConnection);
        }
    };
    const QPointer<Desktop> self(&m_desktop);
    // The coroutine reads its captures from this closure, not from its own frame, so the closure
    // must live until the task ends.
    m_actions.run(
        [self, task = std::move(task), fallback]() -> QCoro::Task<void> {
            // Declared outside the try, so its destructor posts taskFinished after a normal end, a
            // handled partial save and an exception alike. Other exceptions pass on to the runner.
            const Finished finished{self};
            try {
                co_await task();
            } catch (const PartlySaved& partly) {
                // With the controller gone the runner's notice says it.
                if (!self) throw;
                // Reached through the guarded pointer, since a captured this could dangle after
                // the await.
                self->m_undo->keepPartlySaved(partly, fallback, std::nullopt);
            }
        },
        m_desktop.m_model->notices(), fallback);
}

} // namespace Quorvel
