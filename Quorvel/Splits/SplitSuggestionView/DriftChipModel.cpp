/*
 * Gives the timer bar's chip its texts for a drift offer and forwards the user's answer. The offer
 * arrives as an opaque variant and is unpacked anew on each read or click, so a variant without a
 * DriftOffer gives empty texts and clicks that do nothing. The texts also need a tracker, for its
 * catalog and time, while the answers need the desktop. The setters share one signal, which makes
 * bindings read all the texts again.
 */
#include "Splits/SplitSuggestionView/DriftChipModel.h"

#include "Kit/ClockText.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

DriftChipModel::DriftChipModel(QObject* parent)
    : QObject(parent)
{
}

Desktop* DriftChipModel::desktop() const { return m_desktop.data(); }

void DriftChipModel::setDesktop(Desktop* desktop)
{
    m_desktop = desktop;
    emit changed();
}

QuorvelKit::Tracker* DriftChipModel::tracker() const { return m_tracker.data(); }

void DriftChipModel::setTracker(QuorvelKit::Tracker* tracker)
{
    m_tracker = tracker;
    emit changed();
}

void DriftChipModel::setOffer(const QVariant& offer)
{
    m_offer = offer;
    emit changed();
}

QString DriftChipModel::actionTitle() const
{
    const auto* offer = variantValue<DriftOffer>(m_offer);
    return offer && m_tracker ? SplitAdvisor::driftActionTitle(*offer, m_tracker->catalog(), m_tracker->time()) : QString();
}

QString DriftChipModel::statement() const
{
    const auto* offer = variantValue<DriftOffer>(m_offer);
    return offer && m_tracker ? SplitAdvisor::driftStatement(*offer, m_tracker->catalog(), m_tracker->time()) : QString();
}

QString DriftChipModel::help() const
{
    const auto* offer = variantValue<DriftOffer>(m_offer);
    // Checked before joining, since the fixed ". " would otherwise show by itself when statement()
    // is empty for lack of an offer or tracker.
    if (!offer || !m_tracker) return {};
    return statement() + QStringLiteral(". ") + SplitAdvisor::driftQuestion(*offer, m_tracker->catalog());
}

void DriftChipModel::take()
{
    // Hands over a copy, so the call does not lean on m_offer, which may be replaced while the
    // desktop acts on the answer.
    if (const auto* offer = variantValue<DriftOffer>(m_offer); offer && m_desktop) m_desktop->takeDriftOffer(DriftOffer(*offer));
}

void DriftChipModel::review()
{
    if (const auto* offer = variantValue<DriftOffer>(m_offer); offer && m_desktop) m_desktop->editDriftOffer(DriftOffer(*offer));
}

void DriftChipModel::notNow()
{
    // This answer goes to the split advisor rather than the desktop itself, so splits() has to be
    // there as well.
    if (const auto* offer = variantValue<DriftOffer>(m_offer); offer && m_desktop && m_desktop->splits())
        m_desktop->splits()->answerDrift(DriftOffer(*offer));
}

} // namespace Quorvel

#include "moc_DriftChipModel.cpp"
