// The answers to the app's notifications: one dispatch, first on the
// pressed action, then on the notification's kind.
#include "Services/Desktop/Desktop.h"

#include "Entries/EntryDetails.h"
#include "Kit/ActionModel.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/DesktopOffers.h"
#include "Services/Desktop/DesktopPomodoro.h"
#include "Services/Desktop/DesktopReview.h"
#include "Services/Desktop/DesktopServices.h"
#include "Workspace/Tracker.h"

#include <QPointer>

#include <utility>

namespace Quorvel {

namespace {

// Not awaited: the app model reports what comes of it.
void startTimerTask(QPointer<AppModel> model, QuorvelKit::EntryDetails details)
{
    // The model is held weakly and checked when the task runs; if it is gone by then, the press
    // has no effect.
    runInBackground("Starting the timer from a notification", [model, details]() -> QCoro::Task<void> {
        if (model) co_await model->startTimer(details);
    });
}

// The stop time is handed in by the caller at the press, so a delay before the task runs does not
// lengthen the entry.
void stopTimerTask(QPointer<AppModel> model, QuorvelAPI::Instant at)
{
    runInBackground("Stopping the timer from a notification", [model, at]() -> QCoro::Task<void> {
        if (model) co_await model->stopTimer(at);
    });
}

} // namespace

void Desktop::handleAction(std::optional<Notifier::Action> action, Notifier::Kind kind)
{
    using Action = Notifier::Action;
    using Kind = Notifier::Kind;
    SplitAdvisor& splits = *m_services.splitAdvisor;

    // Without a pressed action the kind alone decides which window, section or editor to open.
    // Offers are opened for editing here, not saved.
    if (!action) {
        switch (kind) {
        case Kind::reminder:
        case Kind::breakOver:
            showMainWindow();
            m_model->setSection(AppSection::timer);
            m_model->setWantsDescriptionFocus(true);
            return;
        case Kind::focusDone:
        case Kind::splitSaved:
        case Kind::quickEntry:
            bringForward();
            return;
        case Kind::splitOffer:
            // Kept in a local, because editSplitOffer clears the entry's offers before it has
            // finished reading the one passed in.
            if (const std::optional<SplitOffer> offer = splits.offer())
                editSplitOffer(*offer);
            else
                bringForward();
            return;
        case Kind::switchOffer: {
            // Taking the offer empties the slot, so answering the same notification again finds
            // none and just brings the app forward.
            const std::optional<ChangeOffer> offer = m_offers->takeChangeOffer();
            if (!offer) {
                bringForward();
            } else if (const auto* drift = std::get_if<DriftOffer>(&*offer)) {
                editDriftOffer(*drift);
            } else {
                editSplitOffer(std::get<SplitOffer>(*offer));
            }
            return;
        }
        case Kind::proposals:
            openProposals();
            return;
        case Kind::dayReview:
            if (m_review->offered())
                openDayReview({*m_review->offered()});
            else
                bringForward();
            return;
        }
        return;
    }

    switch (*action) {
    case Action::startTimer:
        startTimerTask(m_model, QuorvelKit::EntryDetails::empty());
        return;
    case Action::stopTimer:
        stopTimerTask(m_model, currentTime());
        return;
    case Action::continueEntry: {
        // The paused entry is read and cleared before the timer starts. A second press therefore
        // starts an empty timer instead of continuing the same entry twice.
        const std::optional<TimeEntryResponse> paused = m_pomodoro->pausedEntry();
        m_pomodoro->setPausedEntry(std::nullopt);
        QuorvelKit::EntryDetails details = QuorvelKit::EntryDetails::empty();
        if (paused) {
            details = QuorvelKit::details(*paused);
            // The billable flag is set from the paused entry itself, so the continued work keeps
            // it.
            details.isBillable = paused->isBillable;
        }
        startTimerTask(m_model, std::move(details));
        return;
    }
    case Action::startFrom:
        startFrom();
        return;
    case Action::split:
        if (const std::optional<SplitOffer> offer = splits.offer()) takeSplitOffer(*offer);
        return;
    case Action::switchProject: {
        // Drifts and project switches are both posted as switchOffer with this same action, so the
        // type held in the slot tells which one to save.
        const std::optional<ChangeOffer> offer = m_offers->takeChangeOffer();
        if (!offer) return;
        if (const auto* drift = std::get_if<DriftOffer>(&*offer))
            takeDriftOffer(*drift);
        else
            takeSplitOffer(std::get<SplitOffer>(*offer));
        return;
    }
    case Action::keep:
        switch (kind) {
        // Returns before the reset at the end: declining a reminder says nothing about a pending
        // change offer, which stays.
        case Kind::reminder:
            return;
        case Kind::switchOffer:
            if (m_offers->changeOffer())
                if (const auto* drift = std::get_if<DriftOffer>(&*m_offers->changeOffer())) {
                    // Copied first, because drift points into the slot that the next line empties.
                    // A split offer in the slot needs no answer and is only dropped.
                    const DriftOffer answered = *drift;
                    m_offers->setChangeOffer(std::nullopt);
                    splits.answerDrift(answered);
                }
            break;
        case Kind::splitOffer:
            if (const std::optional<SplitOffer> offer = splits.offer())
                splits.dismissSuggestion(offer->entry.id, offer->entry.workspaceId);
            break;
        default:
            break;
        }
        // Reached for every kind but the reminder, so keeping things as they are also withdraws a
        // pending change offer.
        m_offers->setChangeOffer(std::nullopt);
        return;
    case Action::undo:
        // Saved splits and quick entries have separate undo paths; a kind other than splitSaved
        // goes to the quick entry's.
        if (kind == Kind::splitSaved)
            undoLastTake();
        else
            quickEntry().undoLast();
        return;
    case Action::review:
        if (kind != Kind::dayReview) {
            openProposals();
            return;
        }
        // Without an offered day the review opens for today, as counted in the tracker's time
        // settings. With no tracker either, nothing opens.
        if (m_review->offered()) {
            openDayReview({*m_review->offered()});
        } else if (const QuorvelKit::Tracker* tracker = m_model->tracker()) {
            openDayReview({tracker->time().dayKey(currentTime())});
        }
        return;
    }
}

} // namespace Quorvel
