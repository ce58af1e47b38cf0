/*
 * Turns the offer held by the desktop's SplitAdvisor into card text and button actions. Nothing of
 * the offer is cached: each getter reads it from the advisor again, after hasOffer() has shown
 * that there is one to dereference. The advisor's two change signals and the setters for desktop,
 * tracker and kind lead to offerUpdated(), which tells QML to read again and then brings the
 * withdrawal timer in line through countDown(). The buttons hand the current offer back to the
 * advisor or the desktop.
 */
#include "Splits/SplitSuggestionView/OfferCardModel.h"

#include "Kit/SplitActionTitle.h"
#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Support/Async.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

namespace Quorvel {

OfferCardModel::OfferCardModel(QObject* parent)
    : QObject(parent)
{
}

Desktop* OfferCardModel::desktop() const { return m_desktop.data(); }

// Connections to the old advisor are dropped before the pointer changes, so its signals no longer
// reach this card. Both signals are tracked whatever the kind is, so setKind() needs no
// reconnecting. A desktop without splits() is kept, but hasOffer() is then false.
void OfferCardModel::setDesktop(Desktop* desktop)
{
    if (desktop == m_desktop) return;
    m_desktopConnections.reset();
    m_desktop = desktop;
    if (m_desktop && m_desktop->splits()) {
        m_desktopConnections.track(m_desktop->splits(), &SplitAdvisor::offerChanged, this,
                                   &OfferCardModel::offerUpdated);
        m_desktopConnections.track(m_desktop->splits(), &SplitAdvisor::driftOfferChanged, this,
                                   &OfferCardModel::offerUpdated);
    }
    emit inputsChanged();
    offerUpdated();
}

QuorvelKit::Tracker* OfferCardModel::tracker() const { return m_tracker.data(); }

// The title, detail, takeTitle and time properties depend on the tracker but notify through
// offerChanged, so inputsChanged alone would leave them stale in QML.
void OfferCardModel::setTracker(QuorvelKit::Tracker* tracker)
{
    m_tracker = tracker;
    emit inputsChanged();
    offerUpdated();
}

void OfferCardModel::setKind(const QString& kind)
{
    if (kind == m_kind) return;
    m_kind = kind;
    emit inputsChanged();
    offerUpdated();
}

// The offer itself does not change here, so only the timer is adjusted: hiding cancels the count,
// showing starts it.
void OfferCardModel::setShown(bool shown)
{
    if (shown == m_shown) return;
    m_shown = shown;
    emit inputsChanged();
    countDown();
}

// Guards every dereference of the offers in this class. Any kind other than "drift" is treated as
// a split.
bool OfferCardModel::hasOffer() const
{
    if (!m_desktop || !m_desktop->splits()) return false;
    return m_kind == QStringLiteral("drift") ? m_desktop->splits()->driftOffer().has_value()
                                             : m_desktop->splits()->offer().has_value();
}

// Empty means no offer; countDown() relies on that and also uses the id as the key of its timer.
QString OfferCardModel::entryId() const
{
    if (!hasOffer()) return {};
    return m_kind == QStringLiteral("drift") ? m_desktop->splits()->driftOffer()->id() : m_desktop->splits()->offer()->id();
}

// An empty description gives "This time went to more than one project"; otherwise the quoted
// description takes the place of "This time".
QString OfferCardModel::splitTitle(const QString& description)
{
    const QString subject = description.isEmpty() ? QStringLiteral("This time")
                                                  : QuorvelKit::ShownText::quoted(description);
    return subject + QStringLiteral(" went to more than one project");
}

QString OfferCardModel::title() const
{
    if (!hasOffer() || !m_tracker) return {};
    if (m_kind == QStringLiteral("drift"))
        return SplitAdvisor::driftStatement(*m_desktop->splits()->driftOffer(), m_tracker->catalog(), m_tracker->time());
    return splitTitle(m_desktop->splits()->offer()->entry.description);
}

QString OfferCardModel::detail() const
{
    if (!hasOffer() || !m_tracker) return {};
    if (m_kind == QStringLiteral("drift"))
        return SplitAdvisor::driftQuestion(*m_desktop->splits()->driftOffer(), m_tracker->catalog());
    const SplitOffer& offer = *m_desktop->splits()->offer();
    return SplitApplier::changeSummary(offer.suggestion, offer.entry, m_tracker->catalog(), m_tracker->time());
}

QString OfferCardModel::keepTitle() const
{
    return m_kind == QStringLiteral("drift") ? QStringLiteral("Not Now") : QStringLiteral("Keep as Is");
}

QString OfferCardModel::keepHelp() const
{
    return m_kind == QStringLiteral("drift")
               ? QStringLiteral("Leave the entry as it is; nothing more is offered until its split changes")
               : QStringLiteral("Leave the entry on one project and stop suggesting a split for it");
}

QString OfferCardModel::reviewHelp() const
{
    return m_kind == QStringLiteral("drift") ? QStringLiteral("Open the entry to change its split or times first")
                                             : QStringLiteral("Open the entry with the split, to change it first");
}

QString OfferCardModel::takeTitle() const
{
    if (!hasOffer() || !m_tracker) return {};
    if (m_kind == QStringLiteral("drift"))
        return SplitAdvisor::driftActionTitle(*m_desktop->splits()->driftOffer(), m_tracker->catalog(),
                                              m_tracker->time());
    return splitActionTitle(m_desktop->splits()->offer()->suggestion, m_tracker->time());
}

// Null for a drift offer: only the split offer is read for a suggestion here.
QVariant OfferCardModel::suggestion() const
{
    if (!hasOffer() || m_kind == QStringLiteral("drift")) return {};
    return QVariant::fromValue(m_desktop->splits()->offer()->suggestion);
}

QVariant OfferCardModel::time() const { return m_tracker ? QVariant::fromValue(m_tracker->time()) : QVariant(); }

void OfferCardModel::keep()
{
    if (!hasOffer()) return;
    SplitAdvisor* splits = m_desktop->splits();
    if (m_kind == QStringLiteral("drift")) {
        splits->answerDrift(*splits->driftOffer());
    } else {
        // Copied so that the ids stay valid if dismissing clears the offer that holds them.
        const QuorvelAPI::TimeEntryResponse entry = splits->offer()->entry;
        splits->dismissSuggestion(entry.id, entry.workspaceId);
    }
}

// Hands the desktop its own copy of the offer, so the argument does not refer into the advisor,
// whose offer may change during the call. take() does the same.
void OfferCardModel::review()
{
    if (!hasOffer()) return;
    SplitAdvisor* splits = m_desktop->splits();
    if (m_kind == QStringLiteral("drift")) m_desktop->editDriftOffer(DriftOffer(*splits->driftOffer()));
    else m_desktop->editSplitOffer(SplitOffer(*splits->offer()));
}

void OfferCardModel::take()
{
    if (!hasOffer()) return;
    SplitAdvisor* splits = m_desktop->splits();
    if (m_kind == QStringLiteral("drift")) m_desktop->takeDriftOffer(DriftOffer(*splits->driftOffer()));
    else m_desktop->takeSplitOffer(SplitOffer(*splits->offer()));
}

void OfferCardModel::offerUpdated()
{
    emit offerChanged();
    countDown();
}

// Runs on every offer change and on every change of visibility. With nothing to show or the card
// hidden, the count is cancelled rather than paused.
void OfferCardModel::countDown()
{
    const QString id = entryId();
    if (!m_shown || id.isEmpty()) {
        m_withdraw.cancel();
        return;
    }
    // The same entry keeps its running count; another starts anew.
    QPointer<OfferCardModel> self(this);
    // Copied into the task, so setWithdrawDelay() affects later counts, not one already running.
    // The default is 45,000 ms, or 45 seconds.
    const std::chrono::milliseconds delay = m_delay;
    m_withdraw.run(id, [self, delay, id](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
        co_await QuorvelKit::sleep(delay, token);
        // The model, its desktop or the advisor may have gone during the sleep, so each is checked
        // again before use. The id is the one the count began with, not whatever is on offer now.
        if (token.isCancelled() || !self || !self->m_desktop || !self->m_desktop->splits()) co_return;
        self->m_desktop->splits()->clearOffers(id);
    });
}

} // namespace Quorvel

#include "moc_OfferCardModel.cpp"
