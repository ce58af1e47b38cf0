/*
 * Counts proposals with and without an entry id and words the two counts as one phrase. A count of
 * zero adds no phrase, so " and " appears just when both kinds are present.
 */
#include "Proposals/ProposalsSummary.h"

#include "Proposals/AgentProposal.h"

#include <QStringList>

#include <algorithm>

namespace QuorvelKit {

QString proposalsSummary(const std::vector<AgentProposal>& proposals)
{
    const qint64 newEntries = std::count_if(proposals.begin(), proposals.end(),
                                            [](const AgentProposal& p) { return !p.entryId.has_value(); });
    // Each proposal is one kind or the other, so the rest are changes; five proposals with two new
    // entries leave three.
    const qint64 changes = qint64(proposals.size()) - newEntries;
    QStringList phrases;
    if (newEntries == 1) phrases.append(QStringLiteral("1 new entry"));
    else if (newEntries > 1) phrases.append(QString::number(newEntries) + QStringLiteral(" new entries"));
    if (changes == 1) phrases.append(QStringLiteral("1 change"));
    else if (changes > 1) phrases.append(QString::number(changes) + QStringLiteral(" changes"));
    if (phrases.isEmpty()) return QStringLiteral("Nothing waiting");
    return phrases.join(QStringLiteral(" and "));
}

} // namespace QuorvelKit
