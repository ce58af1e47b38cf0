/*
 * Words the chip that offers to move the timer's start back to when agents began working, and
 * passes the click to the desktop. Two private lookups steer the wording: projectToSet names a
 * project the click would also set, and otherProject one that is merely mentioned. Both return an
 * empty string for "none", and the public texts branch on that. The offer is unpacked from its
 * variant on each read, and the setters share one signal so that the texts refresh together.
 */
#include "Splits/SplitSuggestionView/EarlierStartChipModel.h"

#include "Kit/ClockText.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

EarlierStartChipModel::EarlierStartChipModel(QObject* parent)
    : QObject(parent)
{
}

Desktop* EarlierStartChipModel::desktop() const { return m_desktop.data(); }

void EarlierStartChipModel::setDesktop(Desktop* desktop)
{
    m_desktop = desktop;
    emit changed();
}

QuorvelKit::Tracker* EarlierStartChipModel::tracker() const { return m_tracker.data(); }

void EarlierStartChipModel::setTracker(QuorvelKit::Tracker* tracker)
{
    m_tracker = tracker;
    emit changed();
}

void EarlierStartChipModel::setOffer(const QVariant& offer)
{
    m_offer = offer;
    emit changed();
}

QString EarlierStartChipModel::clock() const
{
    const auto* offer = variantValue<EarlierStart>(m_offer);
    return offer && m_tracker ? clockText(offer->start, m_tracker->time()) : QString();
}

QString EarlierStartChipModel::projectToSet() const
{
    const auto* offer = variantValue<EarlierStart>(m_offer);
    // A project is set only on an entry that has none and is not split, so the offer never
    // promises to replace a choice already made.
    if (!offer || !m_tracker || !offer->projectId || offer->entry.projectId || QuorvelKit::isSplit(offer->entry))
        return {};
    const QuorvelAPI::ProjectResponse* project = m_tracker->catalog().project(offer->projectId);
    // An id the catalog does not hold also yields an empty string, and the texts then fall back to
    // the wording without a project.
    return project ? project->name : QString();
}

QString EarlierStartChipModel::otherProject() const
{
    const auto* offer = variantValue<EarlierStart>(m_offer);
    if (!offer || !m_tracker) return {};
    const std::optional<QString> id = offer->otherProjectId();
    const QuorvelAPI::ProjectResponse* project = id ? m_tracker->catalog().project(id) : nullptr;
    return project ? project->name : QString();
}

QString EarlierStartChipModel::title() const
{
    if (!variantValue<EarlierStart>(m_offer) || !m_tracker) return {};
    const QString p = projectToSet();
    // With Acme to set and a start at 09:40 this reads "Start Acme at 09:40?"; without a project
    // it is "Start at 09:40?".
    if (!p.isEmpty()) return QStringLiteral("Start ") + p + QStringLiteral(" at ") + clock() + u'?';
    return QStringLiteral("Start at ") + clock() + u'?';
}

QString EarlierStartChipModel::agentsText() const
{
    // Needs no check of its own for the offer or the tracker: otherProject() is empty without
    // either, so clock() has a time to show whenever it is reached.
    const QString o = otherProject();
    return o.isEmpty() ? QString() : QStringLiteral("Agents were in ") + o + QStringLiteral(" since ") + clock();
}

QString EarlierStartChipModel::help() const
{
    if (!variantValue<EarlierStart>(m_offer) || !m_tracker) return {};
    const QString t = clock();
    const QString p = projectToSet();
    if (!p.isEmpty())
        return QStringLiteral("Agents were working in ") + p + QStringLiteral(" from ") + t
               + QStringLiteral(" with nothing tracked. Click to start the timer at ") + t + QStringLiteral(" on ") + p
               + u'.';
    const QString o = otherProject();
    // The optional middle piece brings its own trailing space, so both forms are spaced correctly:
    // "working in Beta from 09:40" and "working from 09:40".
    return QStringLiteral("Agents were working ") + (o.isEmpty() ? QString() : QStringLiteral("in ") + o + u' ')
           + QStringLiteral("from ") + t + QStringLiteral(" with nothing tracked. Click to start the timer at ") + t
           + QStringLiteral("; its project stays as it is.");
}

// chopped() must not be asked for more characters than the text has, so an empty title drops 0 and
// any other drops its final question mark.
QString EarlierStartChipModel::accessibleLabel() const { return title().chopped(title().isEmpty() ? 0 : 1); }

void EarlierStartChipModel::take()
{
    // The desktop gets its own copy of the offer, which stays valid if m_offer is replaced during
    // the call.
    if (const auto* offer = variantValue<EarlierStart>(m_offer); offer && m_desktop)
        m_desktop->takeEarlierStart(EarlierStart(*offer));
}


} // namespace Quorvel

#include "moc_EarlierStartChipModel.cpp"
