#pragma once

#include "Coding/Instant.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"
#include "Services/SplitAdvisor/SplitAdvisorKeys.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Services/SplitApplier/SavedChange.h"
#include "Time/DayKey.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Desktop;

// The desktop's change offers: the switch or drift of the running entry,
// checked when agent activity changed, and the split or drift of an entry
// that just ended; and the offers' actions, each checking at once that the
// offer still fits its entry and saving in a task nobody awaits. Main thread
// only; made and owned by the controller.
class DesktopOffers {
public:
    using Instant = QuorvelAPI::Instant;
    using TimeEntryResponse = QuorvelAPI::TimeEntryResponse;

    explicit DesktopOffers(Desktop& desktop) : m_desktop(desktop) {}

    void check(const std::optional<TimeEntryResponse>& running, Instant now);
    void offerChange(QuorvelKit::Tracker& tracker);
    void offerAfterStop(const QString& entryId);
    const std::optional<ChangeOffer>& changeOffer() const { return m_changeOffer; }
    void setChangeOffer(std::optional<ChangeOffer> offer) { m_changeOffer = std::move(offer); }
    std::optional<ChangeOffer> takeChangeOffer() { return std::exchange(m_changeOffer, std::nullopt); }

    void takeSplitOffer(const SplitOffer& offer);
    void editSplitOffer(const SplitOffer& offer);
    void takeDriftOffer(const DriftOffer& offer);
    void editDriftOffer(const DriftOffer& offer);
    void takeEarlierStart(const EarlierStart& offer);

    // A drift's parts from its moment on and the entry cut there.
    struct DriftCut {
        std::vector<QuorvelKit::SplitPart> parts;
        QuorvelKit::EntryRequest first;
        QuorvelKit::EntryRequest second;
    };
    // None when the moment lies outside the entry or a half breaks the
    // workspace's rules.
    std::optional<DriftCut> driftCut(const DriftOffer& offer, const TimeEntryResponse& entry,
                                     const QuorvelKit::Tracker& tracker) const;
    // The one cut of an entry at a drift's moment: the first half saved over
    // the entry, the second as a new entry. A refused second half puts the
    // entry back and throws the refusal; when that fails too, it throws
    // PartlySaved with the cut.
    static QCoro::Task<SavedChange> cutEntry(QPointer<Desktop> desktop, QPointer<QuorvelKit::Tracker> tracker,
                                             TimeEntryResponse entry, QuorvelKit::EntryRequest first,
                                             QuorvelKit::EntryRequest second);

private:
    void postDrift(const DriftOffer& offer, QuorvelKit::Tracker& tracker);
    void refreshOffers(QPointer<QuorvelKit::Tracker> tracker, QuorvelKit::DayKey day);
    // The check is over: the change offer for the running entry, when one fits.
    void refreshEnded(const QPointer<QuorvelKit::Tracker>& tracker);
    QCoro::Task<void> offerAfterStopTask(QString entryId, QPointer<QuorvelKit::Tracker> tracker);

    Desktop& m_desktop;
    std::optional<SplitAdvisorKeys::Context> m_checkedContext;
    qint64 m_checkedRevision = -1;
    std::optional<Instant> m_lastActivityCheck;
    bool m_checkingActivity = false;
    std::optional<ChangeOffer> m_changeOffer;
};

} // namespace Quorvel
