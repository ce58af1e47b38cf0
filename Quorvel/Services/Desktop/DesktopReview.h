#pragma once

#include "Coding/Instant.h"
#include "Records/TimeEntryResponse.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitApplier/SavedChange.h"
#include "Time/DayKey.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>
#include <vector>

namespace QuorvelKit {
struct ActivityRepository;
class Tracker;
} // namespace QuorvelKit

namespace Quorvel {

class Desktop;

// The day review in the desktop: its items, opening it, taking, changing,
// putting off and undoing its items, ignoring and unlinking repositories,
// and the once-a-day offer after the reminder hours. The open review's days
// and outcomes are the controller's observed fields. Main thread only; made
// and owned by the controller.
class DesktopReview {
public:
    using Instant = QuorvelAPI::Instant;
    using TimeEntryResponse = QuorvelAPI::TimeEntryResponse;
    // What saving a review item in one click came to: saved, or the editor
    // is needed.
    struct NeedsDetails {
        friend bool operator==(const NeedsDetails&, const NeedsDetails&) = default;
    };
    using Saved = std::variant<SavedChange, NeedsDetails>;

    explicit DesktopReview(Desktop& desktop) : m_desktop(desktop) {}

    QCoro::Task<void> loadDays(std::vector<QuorvelKit::DayKey> days, QPointer<QuorvelKit::Tracker> tracker);
    std::vector<ReviewItem> items(const std::vector<QuorvelKit::DayKey>& days,
                                  const QuorvelKit::Tracker& tracker) const;
    void open(const std::vector<QuorvelKit::DayKey>& days);
    // None when the item no longer fits its entry; throws the save's error.
    QCoro::Task<std::optional<Saved>> save(ReviewItem item);
    QCoro::Task<void> take(ReviewItem item);
    QCoro::Task<qint64> takeAll(std::vector<ReviewItem> items);
    void changeInEditor(const ReviewItem& item);
    void putOff(const ReviewItem& item);
    void undoOutcome(const QString& itemId);
    void ignoreRepository(const QuorvelKit::ActivityRepository& repository);
    void unlinkRepository(const QuorvelKit::ActivityRepository& repository);
    void check(Instant now);
    const std::optional<QuorvelKit::DayKey>& offered() const { return m_dayReviewOffered; }
    void setOffered(std::optional<QuorvelKit::DayKey> day) { m_dayReviewOffered = std::move(day); }

private:
    QCoro::Task<void> offerDay(QuorvelKit::DayKey day, QPointer<QuorvelKit::Tracker> tracker);

    Desktop& m_desktop;
    std::optional<Instant> m_dayReviewChecked;
    std::optional<QuorvelKit::DayKey> m_dayReviewOffered;
};

} // namespace Quorvel
