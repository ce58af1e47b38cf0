/*
 * Sorts an agent's tool calls into own, neutral and other, and lets such a verdict decide whether
 * a turn's event counts as a touch. Calls are judged by name and namespace, but a script run
 * through exec by the tool names found in its text. recordToolCall then works on the turn and
 * session maps: an own call clears the touch, while an other call sets it and drops the turn.
 */
#include "AgentLogs/AgentLogParser.h"

#include <QRegularExpression>

namespace QuorvelKit {

using AgentLogRecords::ToolCall;

namespace {

// The tracker's MCP server name, and the names the agents derive from it.
const QString ownServer = QStringLiteral("quorvel");
// The closing underscores keep a server such as mcp__quorvelx from matching.
const QString ownToolPrefix = QStringLiteral("mcp__quorvel__");
const QString ownNamespace = QStringLiteral("mcp__quorvel");

bool isNeutralName(const QString& name)
{
    return name == QLatin1String("ToolSearch") || name.startsWith(QLatin1String("clock__"));
}

// PCRE2 keeps its backtracking on the heap, so multi-MiB scripts are safe;
// `\s` is Unicode white space.
const QRegularExpression& toolAccessPattern()
{
    // Captures clock__now from both tools.clock__now and tools["clock__now"].
    thread_local const QRegularExpression re(QStringLiteral(R"(tools\s*(?:\.\s*|\[\s*["'`])([A-Za-z0-9_-]+))"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& mcpNamePattern()
{
    thread_local const QRegularExpression re(QStringLiteral(R"(mcp__[A-Za-z0-9_-]+?__[A-Za-z0-9_-]+)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

} // namespace

namespace AgentLogRecords {

ToolCall classifyToolCall(const std::optional<QString>& name, const std::optional<QString>& namespace_,
                          const std::optional<QString>& callType, const std::optional<QString>& input)
{
    // Must come before the name tests, which would class every exec call as other without looking
    // at its script.
    if (callType == QLatin1String("custom_tool_call") && name == QLatin1String("exec") && !namespace_ && input)
        return classifyExecCode(*input);
    if (namespace_ == ownNamespace) return ToolCall::own;
    if (name && name->startsWith(ownToolPrefix)) return ToolCall::own;
    if (name == QLatin1String("ToolSearch")) return ToolCall::neutral;
    if (callType == QLatin1String("tool_search_call")) return ToolCall::neutral;
    if (namespace_ == QLatin1String("clock")) return ToolCall::neutral;
    if (name && name->startsWith(QLatin1String("clock__"))) return ToolCall::neutral;
    return ToolCall::other;
}

ToolCall classifyExecCode(const QString& code)
{
    bool anyOwn = false;
    const auto classify = [&](const QString& name) {
        if (name.startsWith(ownToolPrefix)) anyOwn = true;
        else if (!isNeutralName(name)) return false;
        return true;
    };
    // One foreign name settles the whole script as other, whatever else it calls.
    for (auto it = toolAccessPattern().globalMatch(code); it.hasNext();) {
        if (!classify(it.next().captured(1))) return ToolCall::other;
    }
    // Catches MCP names that don't directly follow tools, such as one held in a string; a name
    // both patterns find is merely judged twice.
    for (auto it = mcpNamePattern().globalMatch(code); it.hasNext();) {
        if (!classify(it.next().captured(0))) return ToolCall::other;
    }
    return anyOwn ? ToolCall::own : ToolCall::neutral;
}

ToolCall copilotToolCall(const std::optional<CopilotData>& data)
{
    if (!data) return ToolCall::other;
    // A server name decides alone; the tool name counts only when there is none.
    if (data->mcpServerName.value) return *data->mcpServerName.value == ownServer ? ToolCall::own : ToolCall::other;
    if (!data->toolName.value) return ToolCall::other;
    if (*data->toolName.value == QLatin1String("report_intent")) return ToolCall::neutral;
    return classifyToolCall(data->toolName.value, std::nullopt, std::nullopt, std::nullopt);
}

} // namespace AgentLogRecords

void AgentLogParser::recordToolCall(ToolCall call, const QString& sessionID)
{
    if (call == ToolCall::neutral) return;
    const auto turn = turns.find(sessionID);
    const auto session = sessions.find(sessionID);
    if (turn == turns.end() || session == sessions.end()) return;
    std::vector<AgentEvent>& events = session->second.events;
    if (turn->second.touch < 0 || turn->second.touch >= static_cast<qint64>(events.size())) return;

    // Copied because erasing the turn invalidates the iterator, while its touch index and title
    // are still needed below.
    const Turn settled = turn->second;
    const bool isOther = call == ToolCall::other;
    // Until a new turn is stored for the session, later calls find no entry, so an own call can't
    // undo this one.
    if (isOther) turns.erase(turn);
    else turn->second.callsOnlyOwn = true;

    AgentEvent& touch = events[static_cast<size_t>(settled.touch)];
    // The event is already in the wanted state, so a repeated own call leaves the title alone too.
    if (touch.isTouch == isOther) return;
    touch.isTouch = isOther;
    if (settled.title) session->second.title = isOther ? *settled.title : QString();
}

} // namespace QuorvelKit
