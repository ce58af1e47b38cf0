/*
 * Builds the sentence that tells who proposed what in the open workspace, and opens the review on
 * request. Both setters lead through follow, which renews the signal connections and then calls
 * update; the tracked signals call update too. update takes the pending proposals from the inbox
 * and stores one headline, from which the shown state and the message derive, so an empty headline
 * means no banner.
 */
#include "AgentProposals/ProposalBannerModel.h"

#include "Kit/StyledText.h"
#include "Proposals/AgentProposal.h"
#include "Proposals/ProposalsSummary.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Support/Assign.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QSet>

namespace Quorvel {

using QuorvelKit::AgentProposal;

ProposalBannerModel::ProposalBannerModel(QObject* parent)
    : QObject(parent)
{
}

ProposalBannerModel::~ProposalBannerModel() = default;

AppModel* ProposalBannerModel::model() const { return m_model; }

Desktop* ProposalBannerModel::desktop() const { return m_desktop; }

void ProposalBannerModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    m_model = model;
    // follow runs before the signal, so whoever reads the headline on inputsChanged gets the one
    // for the new model.
    follow();
    emit inputsChanged();
}

void ProposalBannerModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    follow();
    emit inputsChanged();
}

void ProposalBannerModel::follow()
{
    // Drops the connections to the previous objects first, or a replaced model or desktop would go
    // on triggering updates.
    m_connections.reset();
    if (m_model) {
        m_connections.track(m_model, &AppModel::trackerChanged, this, &ProposalBannerModel::update);
        // Qt clears QPointers before it emits destroyed, so update then sees a null model and
        // empties the headline.
        m_connections.track(m_model, &QObject::destroyed, this, &ProposalBannerModel::update);
    }
    if (m_desktop && m_desktop->proposals()) {
        m_connections.track(m_desktop->proposals(), &ProposalInbox::allChanged, this, &ProposalBannerModel::update);
        m_connections.track(m_desktop, &QObject::destroyed, this, &ProposalBannerModel::update);
    }
    update();
}

void ProposalBannerModel::update()
{
    QuorvelKit::Tracker* tracker = m_model ? m_model->tracker() : nullptr;
    ProposalInbox* inbox = m_desktop ? m_desktop->proposals() : nullptr;
    const std::vector<AgentProposal> pending =
        tracker && inbox ? inbox->pendingInWorkspace(*tracker) : std::vector<AgentProposal>();
    QuorvelKit::assign(this, m_headline, headlineFor(pending), &ProposalBannerModel::changed);
}

QString ProposalBannerModel::subject(const std::vector<AgentProposal>& proposals)
{
    QSet<QString> names;
    // A missing name goes in as an empty string, so one named client plus one unnamed makes two
    // names and reads as "Your agents".
    for (const AgentProposal& p : proposals) names.insert(p.client.value_or(QString()));
    if (names.size() >= 2) return QStringLiteral("Your agents");
    // An empty name names no one: it reads as no name at all.
    if (proposals.empty() || proposals.front().client.value_or(QString()).isEmpty()) return QStringLiteral("An agent");
    // The client names itself: isolated, it cannot reorder the sentence around it.
    return QuorvelKit::ShownText::isolated(*proposals.front().client);
}

QString ProposalBannerModel::message() const
{
    // Without this the detail sentence would stand alone while nothing is pending.
    if (m_headline.isEmpty()) return {};
    return QStringLiteral("<b>") + styledTextPiece(m_headline) + QStringLiteral("</b>") + styledTextPiece(detail());
}

QString ProposalBannerModel::headlineFor(const std::vector<AgentProposal>& proposals)
{
    if (proposals.empty()) return QString();
    return subject(proposals) + QStringLiteral(" proposed ") + QuorvelKit::proposalsSummary(proposals)
         + QLatin1Char('.');
}

void ProposalBannerModel::review()
{
    if (m_desktop && m_desktop->proposals()) m_desktop->proposals()->setReviewing(true);
}

} // namespace Quorvel

#include "moc_ProposalBannerModel.cpp"
