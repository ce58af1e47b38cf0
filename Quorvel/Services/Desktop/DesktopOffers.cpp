// Change offers: while a timer runs, the switch of its work to another
// project or the drift of its split; when an entry ends in the background,
// its split or drift.
#include "Services/Desktop/DesktopOffers.h"

#include "Services/Desktop/Desktop.h"

#include "Kit/ActionModel.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QPointer>

namespace Quorvel {

namespace {

// The least length of a switch of the running entry's work, in seconds.
constexpr double minimumSwitchSeconds = 900;
// How often the activity is reloaded while nothing watches the logs.
constexpr qint64 unwatchedCheckMicros = 150'000'000;

} // namespace

void DesktopOffers::check(const std::optional<TimeEntryResponse>& running, Instant now)
{
    SplitAdvisor& splits = *m_desktop.m_services.splitAdvisor;
    if (!splits.isEnabled()) return;
    // A change offer needs a running entry, so without one the activity is refreshed only when
    // reminders to track are on.
    if (!running && !m_desktop.m_settings->remindToTrack()) return;
    const QPointer<QuorvelKit::Tracker> tracker = m_desktop.m_model->tracker();
    // One refresh at a time: the flag is set below and cleared in refreshEnded, which both the
    // success and the failure path reach.
    if (!tracker || m_checkingActivity) return;

    // Everything besides the logs that affects the result is gathered here. A difference from the
    // last checked context, or no earlier check at all, makes a new check due at once.
    const SplitAdvisorKeys::Context context{true,
                                            m_desktop.m_services.splitAdvisor->sources(),
                                            tracker->time().timeZoneIdentifier(),
                                            std::nullopt,
                                            m_desktop.m_settings->activityRevision(),
                                            splits.ignoring()};
    const ActivityWatcherInterface& watcher = *m_desktop.m_services.activityChanges;
    const qint64 revision = watcher.revision();
    bool due = m_checkedContext != context;
    if (!due) {
        // While the logs are watched, only a new revision counts. Otherwise time decides: after a
        // check at 1,000,000,000 microseconds, one at 1,149,999,999 is not yet due and one at
        // 1,150,000,000 is, 150 seconds later.
        if (watcher.isWatching())
            due = revision != m_checkedRevision;
        else
            due = !m_lastActivityCheck || now.micros - m_lastActivityCheck->micros >= unwatchedCheckMicros;
    }
    if (!due) return;

    // Recorded before the refresh starts, with the revision read above. A change arriving during
    // the refresh thus differs from the recorded revision and makes the next check due.
    m_checkingActivity = true;
    m_checkedContext = context;
    m_checkedRevision = revision;
    m_lastActivityCheck = now;
    refreshOffers(tracker, tracker->time().dayKey(now));
}

// Through the controller's runner: a refresh ends the check, a failed one too.
void DesktopOffers::refreshOffers(QPointer<QuorvelKit::Tracker> tracker, QuorvelKit::DayKey day)
{
    const QPointer<Desktop> self(&m_desktop);
    m_desktop.m_actions->run(
        [this, self, tracker, day]() -> QCoro::Task<void> {
            std::vector<QuorvelKit::DayKey> days{day};
            co_await m_desktop.m_services.splitAdvisor->refresh(std::move(days), tracker.get());
            // This object belongs to the controller, so self also tells whether this is still
            // valid after the await.
            if (self) refreshEnded(tracker);
        },
        [this, tracker](std::exception_ptr failure) {
            // The advisor keeps nothing of a failed refresh; the next due check runs again.
            logFailure("Refreshing the split offers", failure);
            refreshEnded(tracker);
        });
}

void DesktopOffers::refreshEnded(const QPointer<QuorvelKit::Tracker>& tracker)
{
    // Cleared before the offer and the signal, so a check triggered by either is not turned away
    // as still under way.
    m_checkingActivity = false;
    // Held weakly: no offer for a tracker let go meanwhile.
    if (tracker && !tracker->isClosed() && tracker->running()) offerChange(*tracker);
    emit m_desktop.taskFinished();
}

void DesktopOffers::offerChange(QuorvelKit::Tracker& tracker)
{
    // Read again rather than passed from the check, since the entry may have changed during the
    // refresh.
    const std::optional<TimeEntryResponse> running = tracker.running();
    if (!m_desktop.m_settings->notifySwitches() || !running) return;
    SplitAdvisor& splits = *m_desktop.m_services.splitAdvisor;
    std::optional<ChangeOffer> offer =
        splits.changeOffer(*running, tracker, m_desktop.currentTime(), minimumSwitchSeconds);
    if (!offer) return;

    if (const auto* drift = std::get_if<DriftOffer>(&*offer)) {
        postDrift(*drift, tracker);
    } else {
        const auto target = SplitAdvisor::splitOffer(std::get<SplitOffer>(*offer));
        // Without a single target there is no project to name, so nothing is posted, marked or
        // stored.
        if (!target) return;
        const QuorvelKit::Catalog& catalog = tracker.catalog();
        const QString current = catalog.projectName(running->projectId, QStringLiteral("this project"));
        const QString other = catalog.projectName(target->first, QStringLiteral("another project"));
        const QString time = Desktop::clockTime(target->second, tracker.time());
        m_desktop.notifier().post(
            Notifier::Kind::switchOffer, QStringLiteral("Still on ") + current + u'?',
            QStringLiteral("Your agents have been working in ") + other + QStringLiteral(" since ") + time
                + QStringLiteral(". Switch the timer to ") + other + QStringLiteral(" from then?"),
            true,
            Notifier::Buttons{{Notifier::Action::switchProject, QStringLiteral("Switch to ") + other},
                              {Notifier::Action::keep, QStringLiteral("Still on ") + current}});
    }
    // Marked before the move below, which takes the value away. The stored offer replaces an
    // earlier one, and must match the latest notification because handleAction reads the slot when
    // a button is pressed.
    splits.markOffered(*offer);
    m_changeOffer = std::move(offer);
}

void DesktopOffers::postDrift(const DriftOffer& offer, QuorvelKit::Tracker& tracker)
{
    const QuorvelKit::Catalog& catalog = tracker.catalog();
    const QuorvelKit::UserTime& time = tracker.time();
    // Uses the same kind and actions as a project switch; handleAction tells the two apart by the
    // stored type.
    m_desktop.notifier().post(
        Notifier::Kind::switchOffer, SplitAdvisor::driftStatement(offer, catalog, time),
        SplitAdvisor::driftQuestion(offer, catalog), true,
        Notifier::Buttons{{Notifier::Action::switchProject, SplitAdvisor::driftActionTitle(offer, catalog, time)},
                          {Notifier::Action::keep, QStringLiteral("Not Now")}});
}

void DesktopOffers::offerAfterStop(const QString& entryId)
{
    const QPointer<QuorvelKit::Tracker> tracker = m_desktop.m_model->tracker();
    if (!tracker) return;
    // The returned task is dropped on purpose: QCoro tasks start at once and run on without being
    // awaited. The id is passed by value so that it outlives the caller's reference.
    offerAfterStopTask(entryId, tracker);
}

QCoro::Task<void> DesktopOffers::offerAfterStopTask(QString entryId, QPointer<QuorvelKit::Tracker> tracker)
{
    const QPointer<Desktop> self(&m_desktop);
    std::optional<SplitOffer> split;
    try {
        split = co_await m_desktop.m_services.splitAdvisor->computeOffers(entryId, tracker.get());
    } catch (...) {
        // No offers from a failed look.
        logFailure("Looking for offers after a stop", std::current_exception());
    }
    if (!self) co_return;
    // Still signals the end of the task; only a destroyed controller leaves without it.
    if (!tracker || tracker->isClosed()) {
        emit m_desktop.taskFinished();
        co_return;
    }

    // Evaluated after the await, so what counts is whether the app is in front now, not when the
    // entry stopped.
    const bool wanted = !m_desktop.appActive() && m_desktop.m_settings->notifySwitches();
    const std::optional<DriftOffer> drift = m_desktop.splits()->driftOffer();
    // The advisor's drift may belong to another entry, hence the comparison with the one that just
    // ended.
    if (drift && drift->entry.id == entryId && wanted) {
        m_changeOffer = *drift;
        postDrift(*drift, *tracker);
    }
    // Not put in the change slot: answers to a splitOffer notification read the offer from the
    // advisor instead.
    if (split && wanted) {
        const QString subject = split->entry.description.isEmpty()
            ? QStringLiteral("the time")
            : QuorvelKit::ShownText::quoted(split->entry.description);
        const QString summary = m_desktop.m_services.applier->changeSummary(split->suggestion.parts, *split,
                                                                            tracker->catalog(), tracker->time());
        const QString kind = Notifier::name(Notifier::Kind::splitOffer);
        m_desktop.notifier().center().add(
            {kind, QStringLiteral("Split ") + subject + u'?',
             QStringLiteral("Your agents worked on more than one project: ") + summary + u'.', true, kind});
    }
    emit m_desktop.taskFinished();
}

} // namespace Quorvel
