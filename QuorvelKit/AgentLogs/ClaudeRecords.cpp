/*
 * Applies one decoded "user" or "assistant" record to the session named by its own sessionId, so
 * lines of different sessions may be mixed. Custom titles are stored apart under the same
 * "claude:" id and need no existing session. For other accepted records the session is updated
 * first, a prompt then starts a turn, the event is appended, and tool calls come last.
 */
#include "AgentLogs/AgentLogParser.h"

namespace QuorvelKit {

void AgentLogParser::consumeClaude(const Record& r)
{
    if (!r.sessionId) return;
    const QString id = QStringLiteral("claude:") + *r.sessionId;

    if (r.type == QLatin1String("custom-title")) {
        if (r.customTitle)
            customTitles.insert_or_assign(id, AgentLogRecords::firstCharacters(*r.customTitle,
                                                                               AgentLogRecords::maxTitleCharacters));
        return;
    }
    const bool isUser = r.type == QLatin1String("user");
    if (!isUser && r.type != QLatin1String("assistant")) return;
    // Checked before ensureSession, so a record without a usable time or directory creates no
    // session.
    const std::optional<QuorvelAPI::Instant> date = parseTimestamp(r.timestamp);
    if (!date || !r.cwd) return;

    const bool sidechain = r.isSidechain.value_or(false);
    // An absent promptSource compares unequal to "system" and passes, so the source rules out a
    // prompt just when it says so.
    const bool isPrompt = isUser && !sidechain && !r.isMeta.value_or(false) && r.promptSource != QLatin1String("system")
        && r.message && r.message->content && r.message->content->isPrompt;

    AgentSession& session = ensureSession(id, *r.cwd);
    // A sidechain record still adds its branch and an event, but does not move the session's
    // directory, start a turn or record tool calls.
    if (!sidechain) session.cwd = *r.cwd;
    if (r.gitBranch) session.branches.insert(*r.gitBranch);
    if (isPrompt) {
        std::optional<QString> turnTitle;
        if (session.title.isEmpty()) {
            session.title = r.message->content->title;
            turnTitle = session.title;
        }
        // The event is appended right after this, so the current size is its index: with 4 events
        // stored, the turn starts at 4. An empty title leaves the session untitled, and the next
        // prompt tries again.
        startTurn(static_cast<qint64>(session.events.size()), id, std::move(turnTitle));
    }
    session.events.push_back(AgentEvent{*date, isPrompt});

    if (!isUser && !sidechain && r.message && r.message->content) {
        for (const ToolCall call : r.message->content->calls) recordToolCall(call, id);
    }
}

} // namespace QuorvelKit
