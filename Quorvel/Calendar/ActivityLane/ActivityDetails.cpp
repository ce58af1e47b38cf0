#include "Calendar/ActivityLane/ActivityDetails.h"

#include "AgentLogs/AgentLogFormat.h"
#include "Kit/ActivityPalette.h"
#include "Kit/ClockText.h"
#include "Kit/VariantValue.h"
#include "Time/Durations.h"

#include <QStringList>

#include <algorithm>

namespace Quorvel {

namespace ActivityDetails {

using QuorvelKit::AgentSession;

qint64 promptCount(const AgentSession& session, const QuorvelKit::DateInterval& range)
{
    return std::count_if(session.events.begin(), session.events.end(), [&](const QuorvelKit::AgentEvent& event) {
        return event.isTouch && event.date >= range.start && event.date <= range.end;
    });
}

double agentTime(const AgentSession& session, const QuorvelKit::ActivityDay& day, const QuorvelKit::DateInterval& range)
{
    double total = 0;
    for (const QuorvelKit::AgentRun& run : day.runs) {
        if (run.sessionID != session.id) continue;
        if (const auto shared = run.range.intersection(range)) total += shared->duration();
    }
    return total;
}

std::vector<AgentSession> sessions(const Input& input)
{
    QuorvelKit::TextSet ids;
    for (const QuorvelKit::FocusShare& share : input.shares) ids.insert(share.sessionIDs);
    std::vector<std::pair<qint64, AgentSession>> counted;
    for (const AgentSession& session : input.day.sessions)
        if (ids.contains(session.id)) counted.emplace_back(promptCount(session, input.range), session);
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second.title > b.second.title;
    });
    std::vector<AgentSession> result;
    result.reserve(counted.size());
    for (auto& c : counted) result.push_back(std::move(c.second));
    return result;
}

QString rangeText(const Input& input)
{
    return clockText(input.range.start, input.time) + QStringLiteral(" \u2013 ") + clockText(input.range.end, input.time);
}

QString lengthText(const Input& input)
{
    QString text = QuorvelKit::Durations::short_(input.range.duration());
    if (input.switches && *input.switches >= 1)
        text += QStringLiteral(" \u00B7 ") + QString::number(*input.switches) + QStringLiteral(" switches");
    return text;
}

std::optional<QString> branchLine(const QuorvelKit::FocusShare& share, const QuorvelKit::ActivityDay& day)
{
    QStringList branches;
    for (const AgentSession& session : day.sessions) {
        if (!share.sessionIDs.contains(session.id)) continue;
        for (const QString& branch : session.branches)
            if (!branches.contains(branch)) branches.append(branch);
    }
    if (branches.isEmpty()) return std::nullopt;
    std::sort(branches.begin(), branches.end());
    return branches.join(QStringLiteral(", "));
}

std::optional<QString> moreText(std::size_t sessionCount)
{
    if (sessionCount <= shownSessions) return std::nullopt;
    return QString::number(sessionCount - shownSessions) + QStringLiteral(" more sessions");
}

QString sessionDetail(const AgentSession& session, const Input& input)
{
    const qint64 prompts = promptCount(session, input.range);
    const QString agent = QStringLiteral("agent ") + QuorvelKit::Durations::short_(agentTime(session, input.day, input.range));
    if (prompts < 1) return agent;
    return QString::number(prompts) + (prompts == 1 ? QStringLiteral(" prompt") : QStringLiteral(" prompts"))
        + QStringLiteral(" \u00B7 ") + agent;
}

QString sessionTitle(const AgentSession& session)
{
    return session.title.isEmpty() ? QStringLiteral("Untitled session") : session.title;
}

} // namespace ActivityDetails

ActivityDetailsModel::ActivityDetailsModel(QObject* parent) : QObject(parent) {}

void ActivityDetailsModel::setInput(const QVariant& input)
{
    if (const auto* value = variantValue<ActivityDetails::Input>(input)) {
        setInput(ActivityDetails::Input(*value));
        return;
    }
    m_input = QVariant();
    m_heading.clear();
    m_rangeText.clear();
    m_lengthText.clear();
    m_repositories.clear();
    m_sessions.clear();
    m_moreText.clear();
    emit changed();
}

void ActivityDetailsModel::setInput(const ActivityDetails::Input& input)
{
    using namespace ActivityDetails;
    m_input = QVariant::fromValue(input);
    m_heading = input.heading;
    m_rangeText = ActivityDetails::rangeText(input);
    m_lengthText = ActivityDetails::lengthText(input);
    m_repositories.clear();
    for (const QuorvelKit::FocusShare& share : input.shares) {
        m_repositories.append(QVariantMap{
            {QStringLiteral("name"), share.repository.name},
            {QStringLiteral("color"), repositoryColor(share.repository)},
            {QStringLiteral("notRepository"), !share.repository.isRepository},
            {QStringLiteral("branches"),
             share.repository.isRepository ? branchLine(share, input.day).value_or(QString()) : QString()},
            {QStringLiteral("duration"),
             input.shares.size() > 1 ? QuorvelKit::Durations::short_(share.duration) : QString()},
        });
    }
    const std::vector<QuorvelKit::AgentSession> all = ActivityDetails::sessions(input);
    m_sessions.clear();
    for (std::size_t i = 0; i < all.size() && i < shownSessions; ++i) {
        m_sessions.append(QVariantMap{
            {QStringLiteral("agent"), QuorvelKit::AgentSources::shortLabel(all[i].source)},
            {QStringLiteral("title"), sessionTitle(all[i])},
            {QStringLiteral("detail"), sessionDetail(all[i], input)},
        });
    }
    m_moreText = ActivityDetails::moreText(all.size()).value_or(QString());
    emit changed();
}

} // namespace Quorvel

#include "moc_ActivityDetails.cpp"
