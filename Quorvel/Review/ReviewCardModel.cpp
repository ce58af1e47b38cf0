/*
 * Offers the review of one recent day on a card. It looks back over the three days before today,
 * nearest first, and picks the first that has review items, unless the split advisor is off or
 * that day was put aside. Nothing of this is cached: the getters work it out again from the
 * desktop and the tracker, so `changed` must follow whatever alters the answer. The setters rewire
 * the signals and then refresh, which announces at once and again after a load.
 */
#include "Review/ReviewCardModel.h"

#include "Kit/ActionModel.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/UserDefaults.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

ReviewCardModel::ReviewCardModel(QObject* parent)
    : QObject(parent)
{
}

ReviewCardModel::~ReviewCardModel() = default;

QuorvelKit::Tracker* ReviewCardModel::tracker() const { return m_tracker.data(); }

void ReviewCardModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    follow();
    emit inputChanged();
    refresh();
}

void ReviewCardModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_tracker = tracker;
    follow();
    emit inputChanged();
    refresh();
}

void ReviewCardModel::follow()
{
    // Old connections go first, so a replaced desktop or tracker stops causing refreshes and no
    // signal is connected twice.
    m_connections.reset();
    const auto again = [this] { refresh(); };
    if (m_desktop) {
        m_connections.track(m_desktop, &Desktop::reviewedChanged, this, again);
        if (SplitAdvisor* splits = m_desktop->splits()) {
            m_connections.track(splits, &SplitAdvisor::inputsChanged, this, again);
            m_connections.track(splits, &SplitAdvisor::putOffChanged, this, again);
            m_connections.track(splits, &SplitAdvisor::enabledChanged, this, again);
        }
    }
    if (m_tracker) {
        m_connections.track(m_tracker, &QuorvelKit::Tracker::visibleChanged, this, again);
        m_connections.track(m_tracker, &QuorvelKit::Tracker::settingsChanged, this, again);
    }
}

void ReviewCardModel::refresh()
{
    // The three days load once per today; a new day loads again.
    if (m_desktop && m_tracker) {
        const std::vector<QuorvelKit::DayKey> days = candidateDays();
        // The model can be destroyed while the load is suspended, so the coroutine holds a guarded
        // pointer and tests it before each use.
        QPointer<ReviewCardModel> self(this);
        m_load.run(today().description(), [self, days](QuorvelKit::CancelToken) -> QCoro::Task<void> {
            if (!self || !self->m_desktop) co_return;
            QPointer<Desktop> desktop = self->m_desktop;
            try {
                co_await desktop->loadDays(days, desktop->model().tracker());
            } catch (...) {
                // The card shows what is loaded.
                logFailure("Loading the review card's days", std::current_exception());
            }
            // Reached after a failed load too, since the catch block swallows the exception.
            if (self) emit self->changed();
        });
    }
    // Does not wait for the load, so the card can already show days loaded earlier.
    emit changed();
}

bool ReviewCardModel::enabled() const { return m_desktop && m_desktop->splits() && m_desktop->splits()->isEnabled(); }

QuorvelKit::DayKey ReviewCardModel::today() const
{
    if (!m_desktop || !m_tracker) return {};
    return m_tracker->time().dayKey(m_desktop->model().now());
}

std::vector<QuorvelKit::DayKey> ReviewCardModel::candidateDays() const
{
    if (!m_tracker) return {};
    const QuorvelKit::DayKey now = today();
    const QuorvelKit::UserTime& time = m_tracker->time();
    // The order matters, because `pending` stops at the first day with items. With today the 10th
    // this gives the 9th, 8th and 7th.
    return {time.addingDays(-1, now), time.addingDays(-2, now), time.addingDays(-3, now)};
}

std::optional<ReviewCardModel::Pending> ReviewCardModel::pending() const
{
    if (!m_desktop || !m_tracker) return std::nullopt;
    for (const QuorvelKit::DayKey& day : candidateDays()) {
        const auto items = m_desktop->reviewItems({day}, *m_tracker);
        // If yesterday has no items and the day before has 4, the result is that day with 4, and
        // the third day is never queried.
        if (!items.empty()) return Pending{day, qint64(items.size())};
    }
    return std::nullopt;
}

QString ReviewCardModel::dismissed() const
{
    if (!m_desktop || !m_desktop->model().defaults()) return {};
    const QVariant stored = m_desktop->model().defaults()->value(QString::fromLatin1(dismissedKey));
    // A missing value or one of another type counts as no dismissal.
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

std::optional<ReviewCardModel::Pending> ReviewCardModel::shown() const
{
    if (!enabled()) return std::nullopt;
    const std::optional<Pending> found = pending();
    // Only the nearest day with items is compared. If that day was dismissed the card hides, even
    // when an older day still has items.
    if (!found || found->day.description() == dismissed()) return std::nullopt;
    return found;
}

QString ReviewCardModel::title() const
{
    const std::optional<Pending> found = shown();
    if (!found || !m_tracker) return {};
    // `m_desktop` needs no test here: `shown` returns a day only when `enabled` found a desktop.
    return m_tracker->time().dayTitle(found->day, m_desktop->model().now()) + QStringLiteral(": ")
        + QString::number(found->count) + QStringLiteral(" to review");
}

QString ReviewCardModel::summary() const
{
    const std::optional<Pending> found = shown();
    if (!found || !m_tracker) return {};
    return m_desktop->dayReviewService().summaryText(m_desktop->reviewItems({found->day}, *m_tracker));
}

void ReviewCardModel::notNow()
{
    const std::optional<Pending> found = shown();
    if (!found || !m_desktop->model().defaults()) return;
    // One key holds one day, so this replaces any earlier dismissal. `changed` is raised by hand
    // because `follow` does not watch the defaults.
    m_desktop->model().defaults()->setValue(QString::fromLatin1(dismissedKey), found->day.description());
    emit changed();
}

void ReviewCardModel::review()
{
    if (const std::optional<Pending> found = shown()) m_desktop->openDayReview({found->day});
}

} // namespace Quorvel

namespace Quorvel {

Desktop* ReviewCardModel::desktop() const { return m_desktop.data(); }

} // namespace Quorvel

#include "moc_ReviewCardModel.cpp"
