#pragma once

#include "Coding/Instant.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitApplier/SavedChange.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace QuorvelKit {
class Catalog;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

class ActionRunner;
class Desktop;

// The desktop's saved changes and their undo: the last take (what one click
// saved), its notice and "splitSaved" notification, its undo within 300
// seconds on the device clock, the undo of one taken review item, the
// quick-entry notice, and the saving tasks of the offers, whose failures it
// reports. Main thread only; made and owned by the controller.
class DesktopUndo {
public:
    using Instant = QuorvelAPI::Instant;
    // One change of the last take, with the review item it came from.
    struct TakenChange {
        SavedChange change;
        std::optional<QString> item;
        friend bool operator==(const TakenChange&, const TakenChange&) = default;
    };
    // The changes one click saved, and when.
    struct Take {
        std::vector<TakenChange> changes;
        Instant at; // on the device clock
        friend bool operator==(const Take&, const Take&) = default;
    };
    static constexpr double undoSeconds = 300;

    explicit DesktopUndo(Desktop& desktop, ActionRunner& actions) : m_desktop(desktop), m_actions(actions) {}

    const std::optional<Take>& lastTake() const { return m_lastTake; }
    void setLastTake(std::optional<Take> take) { m_lastTake = std::move(take); }
    void announceSaved(std::vector<TakenChange> changes, const QString& title);
    void announceSaved(const std::vector<SavedChange>& changes, const QString& title);
    void undoLastTake();
    QCoro::Task<void> undoTakenItem(QString itemId, SavedChange change);
    static QString takenItemTitle(const ReviewItem& item, const QuorvelKit::Catalog& catalog,
                                  const QuorvelKit::UserTime& time);
    void announceQuickEntry(const QString& summary);
    static QString quickEntryBody();

    // Reports a failed save; a change left part saved becomes the last
    // take, and the error notice offers its Undo.
    void reportFailure(std::exception_ptr error, const QString& fallback, const std::optional<QString>& itemId);
    void keepPartlySaved(const PartlySaved& partly, const QString& fallback, const std::optional<QString>& itemId);
    // Starts a saving task that nobody awaits: a failure becomes an error
    // notice (its sentence, else `fallback`), a change left part saved as
    // reportFailure says, and the controller's taskFinished follows on every
    // path.
    void runTask(std::function<QCoro::Task<void>()> task, QString fallback);

private:
    Desktop& m_desktop;
    ActionRunner& m_actions;
    std::optional<Take> m_lastTake;
};

} // namespace Quorvel
