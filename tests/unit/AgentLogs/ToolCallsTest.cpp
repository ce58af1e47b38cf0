/*
 * Checks how tool calls in agent logs are sorted into own, other and neutral, and what this does
 * to a parsed session. The first tests classify names, namespaces, record types, script text and
 * Copilot data directly. The later ones parse whole logs, where a prompt opens a turn and the
 * calls after it decide whether the prompt still counts as a touch and gives the session its
 * title. Sessions and turns are looked up under the same session key.
 */
#include "AgentLogs/AgentLogParser.h"
#include "unit/AgentLogs/ParserCases.h"

#include <gtest/gtest.h>

namespace ToolCallsTests {

using namespace ParserCases;
using ToolCall = AgentLogParser::ToolCall;
using QuorvelKit::AgentLogRecords::CopilotData;
using QuorvelKit::AgentLogRecords::Loose;

namespace {

// Used for failure messages; whatever is neither own nor neutral reads as other.
const char* toolCallName(ToolCall c) { return c == ToolCall::own ? "own" : c == ToolCall::neutral ? "neutral" : "other"; }

// A null pointer stands for an absent field; an empty string would still be a present one.
std::optional<QString> optionalText(const char* s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; }

} // namespace

TEST(ToolCalls, Classify)
{
    struct Case {
        const char* name;
        const char* ns;
        const char* type;
        const char* input;
        ToolCall expected;
    };
    // The prefix must match through its second double underscore, so mcp__quorvelx__start is
    // other, and case counts, so toolsearch is too. A missing name is other. For an exec custom
    // call the script decides only while no namespace is given: with mcp__quorvel the row is own
    // although its script calls shell. Within a script one other call outweighs an own one.
    const Case cases[] = {
        {"mcp__quorvel__start_timer", nullptr, nullptr, nullptr, ToolCall::own},
        {"mcp__quorvelx__start", nullptr, nullptr, nullptr, ToolCall::other},
        {"mcp__clock__now", nullptr, nullptr, nullptr, ToolCall::other},
        {"clock__now", nullptr, nullptr, nullptr, ToolCall::neutral},
        {"ToolSearch", nullptr, nullptr, nullptr, ToolCall::neutral},
        {"toolsearch", nullptr, nullptr, nullptr, ToolCall::other},
        {"Bash", nullptr, nullptr, nullptr, ToolCall::other},
        {nullptr, nullptr, nullptr, nullptr, ToolCall::other},
        // Codex
        {"start_timer", "mcp__quorvel", "function_call", nullptr, ToolCall::own},
        {"now", "clock", "function_call", nullptr, ToolCall::neutral},
        {"search", nullptr, "tool_search_call", nullptr, ToolCall::neutral},
        {"mcp__quorvel__x", nullptr, "tool_search_call", nullptr, ToolCall::own},
        {"exec", nullptr, "custom_tool_call", "tools.mcp__quorvel__start_timer({})", ToolCall::own},
        {"exec", nullptr, "custom_tool_call", "tools['shell']('ls')", ToolCall::other},
        {"exec", nullptr, "custom_tool_call", "tools.mcp__quorvel__start_timer({}); tools['shell']('ls')", ToolCall::other},
        {"exec", nullptr, "custom_tool_call", "print(1)", ToolCall::neutral},
        {"exec", "tools", "custom_tool_call", "tools.mcp__quorvel__start_timer({})", ToolCall::other},
        {"exec", "mcp__quorvel", "custom_tool_call", "tools['shell']('ls')", ToolCall::own},
        {"exec", "clock", "custom_tool_call", "tools['shell']('ls')", ToolCall::neutral},
        {"exec", nullptr, "function_call", "tools['shell']('ls')", ToolCall::other},
    };
    for (const Case& c : cases) {
        const ToolCall got = AgentLogParser::classifyToolCall(optionalText(c.name), optionalText(c.ns), optionalText(c.type), optionalText(c.input));
        EXPECT_EQ(got, c.expected) << (c.name ? c.name : "-") << " / " << (c.ns ? c.ns : "-") << " / "
                                   << (c.input ? c.input : "-") << ": " << toolCallName(got);
    }
}

TEST(ToolCalls, ExecScripts)
{
    struct Case {
        const char* code;
        ToolCall expected;
    };
    // White space may surround the dot and the name, and the name may also stand in brackets with
    // quotes or backticks. An mcp__ name counts even in a bare string, so a script that merely
    // holds 'mcp__notes__add' is other. A script that names no tool is neutral.
    const Case cases[] = {
        {"await tools . mcp__quorvel__start_timer({})", ToolCall::own},
        {"tools[ \"mcp__quorvel__stop\" ]()", ToolCall::own},
        {"tools[`ToolSearch`]({}); tools.clock__now()", ToolCall::neutral},
        {"x = 'mcp__quorvel__start_timer'", ToolCall::own},           // found by the second expression
        {"x = 'mcp__notes__add'", ToolCall::other},
        {"tools\u3000.shell()", ToolCall::other},                     // Unicode white space counts
        {"tools(1)", ToolCall::neutral},
        {"", ToolCall::neutral},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgentLogParser::classifyExecCode(QString::fromUtf8(c.code)), c.expected) << c.code;

    // A multi-MiB script neither overflows the stack nor loses its one call.
    QString big = QString(4 << 20, u' ') + QStringLiteral("tools.mcp__quorvel__start_timer()");
    // About four million blanks come before the call, so the search has to get through all of
    // them.
    EXPECT_EQ(AgentLogParser::classifyExecCode(big), ToolCall::own);
    big = QStringLiteral("tools.") + QString(3 << 20, u'a');
    // Here the tool name itself is over three million letters long; it matches no known name and
    // must come out as other.
    EXPECT_EQ(AgentLogParser::classifyExecCode(big), ToolCall::other);
}

TEST(ToolCalls, Copilot)
{
    const auto data = [](const char* tool, const char* server) {
        CopilotData d;
        d.toolName = Loose{optionalText(tool)};
        d.mcpServerName = Loose{optionalText(server)};
        return std::optional<CopilotData>(d);
    };
    // A given server decides before the tool name: bash on quorvel is own, and now on clock is
    // other, although clock__now is neutral in the other logs. Only without a server does the tool
    // name count, and with neither the call is other.
    EXPECT_EQ(AgentLogParser::copilotToolCall(data("bash", "quorvel")), ToolCall::own);
    EXPECT_EQ(AgentLogParser::copilotToolCall(data("start_timer", "notes")), ToolCall::other);
    EXPECT_EQ(AgentLogParser::copilotToolCall(data("now", "clock")), ToolCall::other);
    EXPECT_EQ(AgentLogParser::copilotToolCall(data("report_intent", nullptr)), ToolCall::neutral);
    EXPECT_EQ(AgentLogParser::copilotToolCall(data("ToolSearch", nullptr)), ToolCall::neutral);
    EXPECT_EQ(AgentLogParser::copilotToolCall(data(nullptr, nullptr)), ToolCall::other);
    EXPECT_EQ(AgentLogParser::copilotToolCall(std::nullopt), ToolCall::other);
}

TEST(ToolCalls, TurnSequences)
{
    struct Case {
        const char* name;
        std::vector<std::string> calls;
        bool touch;
        const char* title;
        bool turnOpen;
    };
    // An own call takes the touch and the title away, and a neutral one changes nothing. An other
    // call keeps or restores both and closes the turn, so its place among the own calls makes no
    // difference: both mixed rows end with Plan and no open turn.
    const Case cases[] = {
        {"no calls", {}, true, "Plan", true},
        {"own only", {"mcp__quorvel__start_timer"}, false, "", true},
        {"own, neutral", {"mcp__quorvel__start_timer", "ToolSearch"}, false, "", true},
        {"own then other", {"mcp__quorvel__start_timer", "Bash"}, true, "Plan", false},
        {"other then own", {"Bash", "mcp__quorvel__start_timer"}, true, "Plan", false},
        {"neutral only", {"clock__now"}, true, "Plan", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines{prompt("Plan")};
        for (const std::string& call : c.calls) lines.push_back(toolUse(call));
        // Each log is parsed with the flag on and off, and both ways must end in the same state.
        for (const bool quickly : {true, false}) {
            const AgentLogParser p = parseLines(AgentSource::claude, lines, quickly);
            // Event 0 is the prompt's own event.
            EXPECT_EQ(p.sessions.at(s1).events.at(0).isTouch, c.touch) << c.name;
            EXPECT_EQ(p.sessions.at(s1).title, QString::fromLatin1(c.title)) << c.name;
            // A closed turn has no entry, so count asks where at would throw.
            EXPECT_EQ(p.turns.count(s1) == 1, c.turnOpen) << c.name;
        }
    }

    // After own calls emptied the title, a later prompt names the session.
    const AgentLogParser renamed = parseLines(
        AgentSource::claude,
        std::vector<std::string>{prompt("Plan"), toolUse("mcp__quorvel__start_timer"), prompt("Build", "", "2025-03-01T09:31:00Z")});
    // The session and its open turn must both carry the new title.
    EXPECT_EQ(renamed.sessions.at(s1).title, QStringLiteral("Build"));
    EXPECT_EQ(renamed.turns.at(s1).title, QStringLiteral("Build"));

    // A prompt that did not name the session gives no title back and takes none.
    const AgentLogParser second = parseLines(
        AgentSource::claude,
        std::vector<std::string>{prompt("Plan"), prompt("Build", "", "2025-03-01T09:31:00Z"), toolUse("mcp__quorvel__x")});
    EXPECT_EQ(second.sessions.at(s1).title, QStringLiteral("Plan"));
    // The own call acts on the latest prompt, so event 1 loses its touch while the title from
    // event 0 stays.
    EXPECT_FALSE(second.sessions.at(s1).events.at(1).isTouch);
}

TEST(ToolCalls, TouchIndexOutsideTheEventsChangesNothing)
{
    AgentLogParser p = parseLines(AgentSource::claude, std::vector<std::string>{prompt("Plan")});
    // The single prompt left one event, so 0 is the only index in range; 1 is the first one past
    // it.
    for (const qint64 bad : {qint64(1), qint64(7), qint64(-1)}) {
        AgentLogParser q = p;
        q.turns.at(s1).touch = bad;
        // Taken after the index is changed, so that the comparison shows only what recordToolCall
        // does.
        const AgentLogParser before = q;
        q.recordToolCall(ToolCall::own, s1);
        q.recordToolCall(ToolCall::other, s1);
        EXPECT_EQ(q, before) << bad;
    }
    const AgentLogParser before = p;
    // No session has this key, and recording a call must not add one.
    p.recordToolCall(ToolCall::other, QStringLiteral("claude:unknown"));
    EXPECT_EQ(p, before);
}

} // namespace ToolCallsTests
