// Statements of split entries, their drift, the change offer of the running
// entry, and the texts that put a drift to the user.
#include "Kit/ClockText.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "Entries/SplitPart.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <algorithm>

namespace Quorvel {

namespace {

QString projectName(const QuorvelKit::Catalog& catalog, const QString& id, const QString& fallback)
{
    const QuorvelAPI::ProjectResponse* project = catalog.project(id);
    return project ? project->name : fallback;
}

// The projects of the entry's parts, each once, in part order.
std::vector<QString> partProjects(const QuorvelAPI::TimeEntryResponse& entry)
{
    std::vector<QString> ids;
    for (const QuorvelKit::SplitPart& part : QuorvelKit::splitParts(entry))
        if (part.projectId && std::find(ids.begin(), ids.end(), *part.projectId) == ids.end())
            ids.push_back(*part.projectId);
    return ids;
}

} // namespace

std::optional<SplitAdvisor::Statement> SplitAdvisor::checkRunningEntry(const QuorvelAPI::TimeEntryResponse& entry,
                                                                      Instant now)
{
    const QString parts = partsKey(QuorvelKit::splitParts(entry));
    const auto stored = m_statements.find(entry.id);
    if (stored != m_statements.end() && stored->second.parts == parts) return stored->second;
    if (entry.stop) return std::nullopt;
    // A split changed while running, or a timer found running at launch, is
    // judged from now; a timer started since launch from its start.
    const Instant since = stored != m_statements.end() || entry.start < m_launched ? now : entry.start;
    const Statement statement{parts, std::max(entry.start, std::min(now, since)), false, false};
    recordStatement(entry.id, statement);
    return statement;
}

void SplitAdvisor::recordStatement(const QString& entryId, Statement statement)
{
    m_statements.insert_or_assign(entryId, std::move(statement));
    if (m_statements.size() > size_t(maxStatements)) {
        std::vector<std::pair<Instant, QString>> ranked;
        for (const auto& [id, held] : m_statements) ranked.emplace_back(held.at, id);
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = maxStatements; i < ranked.size(); ++i) m_statements.erase(ranked[i].second);
    }
    saveStatements();
}

std::optional<DriftOffer> SplitAdvisor::drift(const QuorvelAPI::TimeEntryResponse& entry,
                                              const QuorvelKit::UserTime& time, const Projects& projects, Instant now)
{
    checkContext(time);
    if (!isEnabled() || !QuorvelKit::isSplit(entry) || m_dismissed.count(entry.id)) return std::nullopt;
    const std::optional<Statement> statement = checkRunningEntry(entry, now);
    if (!statement || statement->answered) return std::nullopt;
    const QuorvelKit::RepositoryLinks::Matcher& matcher = refreshInputs(time, projects);
    const DriftKey key{entry.start, entry.stop, entry.stop ? 0 : SplitAdvisorKeys::referenceMinute(now),
                       statement->parts, statement->at};
    std::optional<QuorvelKit::SplitDrift::Drift> found;
    if (const auto cached = m_drifts.find(entry.id); cached != m_drifts.end() && cached->second.key == key) {
        found = cached->second.drift;
    } else {
        const Instant end = entry.stop.value_or(now);
        const std::vector<ActivityDay> days = daysOf(entry.start, end, time);
        if (!days.empty()) {
            const QuorvelKit::SplitSuggestion::Placement place = [&matcher](const QuorvelKit::AttentionSegment& segment) {
                return matcher.place(segment.repository, segment.branches);
            };
            std::vector<QString> partIds;
            for (const QuorvelKit::SplitPart& part : QuorvelKit::splitParts(entry))
                if (part.projectId) partIds.push_back(*part.projectId);
            found = QuorvelKit::SplitDrift::drift(partIds, entry.start, statement->at, end, days, place);
        }
        m_drifts.insert_or_assign(entry.id, Drifted{key, found});
    }
    if (!found) return std::nullopt;
    return DriftOffer{entry, *found, statement->parts};
}

std::optional<ChangeOffer> SplitAdvisor::changeOffer(const QuorvelAPI::TimeEntryResponse& entry,
                                                     QuorvelKit::Tracker& tracker, Instant now, double minimum)
{
    const QuorvelKit::UserTime time = tracker.time();
    const Projects& projects = tracker.catalog().projects();
    if (QuorvelKit::isSplit(entry)) {
        std::optional<DriftOffer> offer = drift(entry, time, projects, now);
        if (!offer) return std::nullopt;
        if (const auto stored = m_statements.find(entry.id); stored != m_statements.end() && stored->second.notified)
            return std::nullopt;
        return std::optional<ChangeOffer>{std::in_place, std::in_place_type<DriftOffer>, std::move(*offer)};
    }
    if (m_offeredSwitches.count(entry.id)) return std::nullopt;
    std::optional<QuorvelKit::SplitSuggestion> suggested = suggestion(entry, time, projects, now);
    if (!suggested) return std::nullopt;
    const auto stretches = suggested->timeStretches();
    if (!stretches || stretches->size() != 2) return std::nullopt;
    if (!entry.projectId) return std::nullopt;
    const auto& first = (*stretches)[0];
    const auto& second = (*stretches)[1];
    if (first.projectId != *entry.projectId || second.projectId == *entry.projectId) return std::nullopt;
    if (now.secondsSince(second.range.start) < minimum) return std::nullopt;
    // Built in its place: no variant is made to be moved and dropped.
    return std::optional<ChangeOffer>{std::in_place, std::in_place_type<SplitOffer>,
                                      SplitOffer{entry, std::move(*suggested)}};
}

void SplitAdvisor::markOffered(const ChangeOffer& offer)
{
    if (const auto* drift = std::get_if<DriftOffer>(&offer)) {
        const auto stored = m_statements.find(drift->entry.id);
        if (stored == m_statements.end() || stored->second.parts != drift->statement) return;
        stored->second.notified = true;
        saveStatements();
        return;
    }
    m_offeredSwitches.insert(std::get<SplitOffer>(offer).entry.id);
}

void SplitAdvisor::answerDrift(const DriftOffer& offer)
{
    clearOffers(offer.entry.id);
    const auto stored = m_statements.find(offer.entry.id);
    if (stored == m_statements.end() || stored->second.parts != offer.statement) return;
    stored->second.answered = true;
    saveStatements();
    ++m_answers;
    emit answersChanged();
}

// ---- Texts ----

QString SplitAdvisor::driftStatement(const DriftOffer& offer, const QuorvelKit::Catalog& catalog,
                                     const QuorvelKit::UserTime& time)
{
    const QString clock = clockText(offer.drift.moment(), time);
    if (const auto* joined = std::get_if<QuorvelKit::SplitDrift::Drift::Joined>(&offer.drift.value))
        return QStringLiteral("Agents have been in ") + projectName(catalog, joined->id, QStringLiteral("another project"))
            + QStringLiteral(" since ") + clock;
    const auto& quiet = std::get<QuorvelKit::SplitDrift::Drift::Quiet>(offer.drift.value);
    return projectNamesText(quiet.ids, catalog) + (quiet.ids.size() == 1 ? QStringLiteral(" has") : QStringLiteral(" have"))
        + QStringLiteral(" been quiet since ") + clock;
}

QString SplitAdvisor::driftQuestion(const DriftOffer& offer, const QuorvelKit::Catalog& catalog)
{
    if (const auto* joined = std::get_if<QuorvelKit::SplitDrift::Drift::Joined>(&offer.drift.value))
        return QStringLiteral("Add ") + projectName(catalog, joined->id, QStringLiteral("the project"))
            + QStringLiteral(" to the split from then?");
    const auto& quiet = std::get<QuorvelKit::SplitDrift::Drift::Quiet>(offer.drift.value);
    std::vector<QString> going;
    for (const QString& id : partProjects(offer.entry))
        if (std::find(quiet.ids.begin(), quiet.ids.end(), id) == quiet.ids.end()) going.push_back(id);
    return QStringLiteral("End the split then and continue on ") + projectNamesText(going, catalog) + u'?';
}

QString SplitAdvisor::driftActionTitle(const DriftOffer& offer, const QuorvelKit::Catalog& catalog,
                                       const QuorvelKit::UserTime& time)
{
    const QString clock = clockText(offer.drift.moment(), time);
    if (const auto* joined = std::get_if<QuorvelKit::SplitDrift::Drift::Joined>(&offer.drift.value))
        return QStringLiteral("Add ") + projectName(catalog, joined->id, QStringLiteral("Project"))
            + QStringLiteral(" from ") + clock;
    return QStringLiteral("End Split at ") + clock;
}

} // namespace Quorvel
