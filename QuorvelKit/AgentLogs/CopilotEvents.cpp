/*
 * Applies one Copilot event to the session that "session.start" selected through currentID; events
 * before a selection are dropped. Context events update the directory and branches and go no
 * further, while message, assistant, tool and sub-agent events with a valid time are appended to
 * the session. A user message that passes the touch test also starts a turn, and tool starts
 * outside a sub-agent are recorded as calls.
 */
#include "AgentLogs/AgentLogParser.h"

#include <QStringView>

namespace QuorvelKit {

namespace {

// "/word" where the word runs to the first Unicode white space and is not
// empty and holds no further "/".
bool isSlashCommand(const QString& content)
{
    if (!content.startsWith(u'/')) return false;
    qsizetype length = 0;
    const QStringView rest = QStringView(content).mid(1);
    for (qsizetype i = 0; i < rest.size();) {
        char32_t cp = rest[i].unicode();
        qsizetype units = 1;
        // A surrogate pair is joined so that the white space test sees the whole character; an
        // unpaired half is tested as it stands.
        if (rest[i].isHighSurrogate() && i + 1 < rest.size() && rest[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(rest[i], rest[i + 1]);
            units = 2;
        }
        if (QChar::isSpace(cp)) break;
        if (cp == U'/') return false;
        length += units;
        i += units;
    }
    return length > 0;
}

} // namespace

void AgentLogParser::consumeCopilot(QByteArrayView line)
{
    const std::optional<AgentLogRecords::CopilotEvent> event = AgentLogRecords::CopilotEvent::decode(line);
    if (!event || !event->type) return;
    const QString& type = *event->type;
    const std::optional<AgentLogRecords::CopilotData>& data = event->data;

    if (type == QLatin1String("session.start") && data && data->sessionId.value) {
        const QString id = QStringLiteral("copilot:") + *data->sessionId.value;
        currentID = id;
        // Without a context the session starts with an empty directory, which a later context
        // event can fill in.
        const QString cwd = data->context && data->context->cwd ? *data->context->cwd : QString();
        ensureSession(id, cwd);
    }

    if (!currentID) return;
    const auto found = sessions.find(*currentID);
    if (found == sessions.end()) return;
    AgentSession& session = found->second;
    const QString id = *currentID;

    if (data
        && (type == QLatin1String("session.start") || type == QLatin1String("session.resume")
            || type == QLatin1String("session.context_changed"))) {
        // A context change carries its directory in the data object itself; start and resume carry
        // it in a nested "context".
        const std::optional<AgentLogRecords::CopilotContext>& context =
            type == QLatin1String("session.context_changed") ? data->directory : data->context;
        if (context) {
            if (context->cwd) session.cwd = *context->cwd;
            if (context->branch) session.branches.insert(*context->branch);
        }
    }

    const bool isMessage = type == QLatin1String("user.message");
    if (!isMessage && !type.startsWith(QLatin1String("assistant.")) && !type.startsWith(QLatin1String("tool."))
        && !type.startsWith(QLatin1String("subagent.")))
        return;
    const std::optional<QuorvelAPI::Instant> date = parseTimestamp(event->timestamp);
    if (!date) return;

    const QString content = data && data->content.value ? *data->content.value : QString();
    // A message from an agent, with a source text, marked as an autopilot continuation, empty, or
    // a slash command is no touch, but is still stored as an event. An absent continuation flag
    // compares unequal to true and so does not rule a touch out.
    const bool isTouch = isMessage && !event->agentId
        && (!data || (!data->source.value && data->isAutopilotContinuation != true)) && !content.isEmpty()
        && !isSlashCommand(content);
    if (isTouch) {
        std::optional<QString> turnTitle;
        if (session.title.isEmpty()) {
            session.title = firstLineTitle(content);
            turnTitle = session.title;
        }
        // Called before the push so that the size equals the index of the coming event. The turn
        // gets a title only if the session had none yet.
        startTurn(static_cast<qint64>(session.events.size()), id, std::move(turnTitle));
    }
    session.events.push_back(AgentEvent{*date, isTouch});

    // Calls made inside a sub-agent carry an agentId; they leave an event but are not recorded as
    // the session's tool calls.
    if (type == QLatin1String("tool.execution_start") && !event->agentId) recordToolCall(copilotToolCall(data), id);
}

} // namespace QuorvelKit
