// Saved changes and undo: the last take (what one click saved), its notice
// and "splitSaved" notification, its undo within 300 seconds on the device
// clock, the undo of one taken review item, and the quick-entry notice.
#include "Services/Desktop/Desktop.h"

#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/DesktopServices.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>

#include <algorithm>

namespace Quorvel {

namespace {

const QString undoFailed = QStringLiteral("Couldn't undo.");

QString savedText(std::size_t count)
{
    return count == 1 ? QStringLiteral("Saved 1 suggestion")
                      : QStringLiteral("Saved ") + QString::number(count) + QStringLiteral(" suggestions");
}

} // namespace

void Desktop::announceSaved(const std::vector<SavedChange>& changes, const QString& title)
{
    std::vector<TakenChange> pairs;
    pairs.reserve(changes.size());
    for (const SavedChange& change : changes) pairs.push_back({change, std::nullopt});
    announceSaved(std::move(pairs), title);
}

void Desktop::announceSaved(std::vector<TakenChange> changes, const QString& title)
{
    m_lastTake = Take{std::move(changes), wallTime()};
    removeDelivered(Notifier::Kind::splitSaved);
    const QPointer<Desktop> self(this);
    m_model->notices()->show(title, Notice::Kind::success, Notice::Action{QStringLiteral("Undo"), [self] {
                                                                              if (self) self->undoLastTake();
                                                                          }});
    if (appActive()) return;
    const QString kind = Notifier::name(Notifier::Kind::splitSaved);
    notifier().center().add({kind, title, QStringLiteral("Undo puts the entry back as it was."), false, kind});
}

void Desktop::undoLastTake()
{
    removeDelivered(Notifier::Kind::splitSaved);
    const QPointer<QuorvelKit::Tracker> tracker = m_model->tracker();
    if (!tracker || !m_lastTake) return;
    if (wallTime().secondsSince(m_lastTake->at) >= undoSeconds) return;
    Take take = *std::exchange(m_lastTake, std::nullopt);

    runTask(
        [self = QPointer<Desktop>(this), changes = std::move(take.changes), tracker]() -> QCoro::Task<void> {
            for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
                if (!self) co_return;
                co_await self->applier().undo(it->change, tracker.get());
                if (!self) co_return;
                if (it->item) self->setReviewedOutcome(*it->item, std::nullopt);
            }
            self->m_model->notices()->show(QStringLiteral("Undone"), Notice::Kind::success);
        },
        undoFailed);
}

QCoro::Task<void> Desktop::undoTakenItem(QString itemId, SavedChange change)
{
    const QPointer<QuorvelKit::Tracker> tracker = m_model->tracker();
    if (!tracker) co_return;
    const QPointer<Desktop> self(this);
    std::exception_ptr failure;
    try {
        co_await m_services.applier->undo(std::move(change), tracker.get());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        showError(failure, undoFailed);
        emit taskFinished();
        co_return;
    }
    setReviewedOutcome(itemId, std::nullopt);
    if (m_lastTake) {
        std::vector<TakenChange>& changes = m_lastTake->changes;
        changes.erase(std::remove_if(changes.begin(), changes.end(),
                                     [&itemId](const TakenChange& taken) { return taken.item == itemId; }),
                      changes.end());
        if (!changes.empty()) {
            m_model->notices()->show(savedText(changes.size()), Notice::Kind::success,
                                     Notice::Action{QStringLiteral("Undo"), [self] {
                                                        if (self) self->undoLastTake();
                                                    }});
        } else {
            m_lastTake.reset();
            removeDelivered(Notifier::Kind::splitSaved);
            m_model->notices()->show(QStringLiteral("Undone"), Notice::Kind::success);
        }
    }
    emit taskFinished();
}

QString Desktop::takenItemTitle(const ReviewItem& item, const QuorvelKit::Catalog& catalog,
                                const QuorvelKit::UserTime& time)
{
    if (std::holds_alternative<SplitOffer>(item.value)) return QStringLiteral("Split saved");
    if (const auto* offer = std::get_if<DriftOffer>(&item.value)) {
        const QString moment = clockTime(offer->drift.moment(), time);
        if (const auto* joined = std::get_if<QuorvelKit::SplitDrift::Drift::Joined>(&offer->drift.value)) {
            const QuorvelAPI::ProjectResponse* project = catalog.project(joined->id);
            return QStringLiteral("Added ") + (project ? project->name : QStringLiteral("the project"))
                + QStringLiteral(" from ") + moment;
        }
        return QStringLiteral("Split ended at ") + moment;
    }
    const UntrackedBlock& block = std::get<UntrackedBlock>(item.value);
    const QuorvelAPI::ProjectResponse* project =
        block.stretch.projects.empty() ? nullptr : catalog.project(block.stretch.projects.front());
    return QStringLiteral("Added ") + (project ? project->name : QStringLiteral("an entry")) + u' '
        + clockTime(block.stretch.range.start, time) + QStringLiteral("\u2013") + clockTime(block.stretch.range.end, time);
}

QString Desktop::quickEntryBody()
{
    // The palette's undo shortcut as the platform writes it. Without a GUI
    // application there is no platform theme to ask; Ctrl+Z is Undo then.
    QKeySequence undo;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) undo = QKeySequence(QKeySequence::Undo);
    if (undo.isEmpty()) undo = QKeySequence(Qt::CTRL | Qt::Key_Z);
    return QStringLiteral("From quick entry. Undo here, or with ") + undo.toString(QKeySequence::NativeText)
        + QStringLiteral(" in the panel.");
}

void Desktop::announceQuickEntry(const QString& summary)
{
    const QString kind = Notifier::name(Notifier::Kind::quickEntry);
    notifier().center().add({kind, summary, quickEntryBody(), false, kind});
}

} // namespace Quorvel
