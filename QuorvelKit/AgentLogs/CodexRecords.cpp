/*
 * Applies one Codex record to the session that the last "session_meta" line selected through
 * currentID, because the later lines are not matched by an id of their own. Lines before the first
 * such selection are ignored. Titles, events with turns, and tool calls are then handled
 * independently, so one record can feed several of them.
 */
#include "AgentLogs/AgentLogParser.h"

namespace QuorvelKit {

void AgentLogParser::consumeCodex(const Record& r, QByteArrayView line)
{
    const std::optional<AgentLogRecords::Payload>& payload = r.payload;

    if (r.type == QLatin1String("session_meta") && payload && payload->id && payload->cwd) {
        const QString id = QStringLiteral("codex:") + *payload->id;
        currentID = id;
        // A repeated header selects the session again but leaves its directory, parent and
        // branches as they are.
        if (sessions.find(id) != sessions.end()) return;
        std::optional<QString> parent = payload->parent_thread_id;
        // The direct parent id wins; the one nested in the source is a fallback.
        if (!parent && payload->source) parent = payload->source->parentThreadID();
        AgentSession& session = ensureSession(id, *payload->cwd);
        if (parent) session.parentID = QStringLiteral("codex:") + *parent;
        if (payload->git && payload->git->branch) session.branches.insert(*payload->git->branch);
        return;
    }

    if (!currentID) return;
    const auto found = sessions.find(*currentID);
    if (found == sessions.end()) return;
    AgentSession& session = found->second;
    const QString id = *currentID;

    const bool isEvent = r.type == QLatin1String("event_msg");
    const bool isItem = r.type == QLatin1String("response_item");

    if (session.title.isEmpty() && isEvent && payload && payload->type == QLatin1String("user_message")) {
        // The record does not keep payload.message, so the line is decoded a second time, and only
        // while the title is still empty.
        if (const std::optional<AgentLogRecords::PromptRecord> prompt = AgentLogRecords::PromptRecord::decode(line))
            session.title = firstLineTitle(prompt->message);
    }

    if (!titleFinished.contains(id) && isItem && payload) {
        // User items replace the title until the first assistant item closes it. With user items
        // "Rules" and then "Fix it" before that item, the title ends as "Fix it".
        if (payload->role == QLatin1String("user") && payload->content) session.title = payload->content->title;
        else if (payload->role == QLatin1String("assistant")) titleFinished.insert(id);
    }

    const bool isTouch = isEvent && payload && payload->type == QLatin1String("task_started");
    // A started task counts as a touch only in a session without a parent; in a sub-agent's
    // session it adds neither turn nor event. Response items add an event in both.
    if ((isTouch && !session.parentID) || isItem) {
        if (const std::optional<QuorvelAPI::Instant> date = parseTimestamp(r.timestamp)) {
            // The turn must start before the push, since the size at this point is the index of
            // the event that opens it.
            if (isTouch) startTurn(static_cast<qint64>(session.events.size()), id, std::nullopt);
            session.events.push_back(AgentEvent{*date, isTouch});
        }
    }

    // The suffix test accepts "function_call" but not "function_call_output", so a call is not
    // counted again for its result. It does not depend on the timestamp.
    if (isItem && payload && payload->type && payload->type->endsWith(QLatin1String("_call"))) {
        recordToolCall(classifyToolCall(payload->name.value, payload->namespace_.value, payload->type,
                                        payload->input.value),
                       id);
    }
}

} // namespace QuorvelKit
