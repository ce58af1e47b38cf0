/*
 * Feeds hand-written Copilot event lines to the log parser and checks the sessions, titles and
 * touches that come out. Nearly all cases put sessionStart first, because a line that comes before
 * any start has no session to join, and then look the session up under c1. The hand-written cases
 * go through parseCopilot, which parses them twice, once with quick reading on and once with it
 * off, and expects equal parsers. The last test reads a whole fixture log through parseLines
 * directly.
 */
#include "AgentLogs/AgentLogParser.h"
#include "unit/AgentLogs/ParserCases.h"

#include <gtest/gtest.h>

namespace CopilotEventsTests {

using namespace ParserCases;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentSession;
using QuorvelKit::TextSet;

namespace {

// The parser's key is the source name, a colon and the log's own id, so "sessionId":"c1" in the
// JSON is found here as "copilot:c1".
const QString c1 = QStringLiteral("copilot:c1");
const std::string sessionStart = R"({"type":"session.start","data":{"sessionId":"c1","context":{"cwd":"/w","branch":"main"}},"timestamp":"2025-03-01T09:30:00Z"})";

// `dataMembers` goes inside the data object, while `extra` follows its closing brace and so must
// begin with a comma, as in ,"agentId":"a".
std::string message(const std::string& dataMembers, const std::string& extra = "")
{
    return R"({"type":"user.message","timestamp":"2025-03-01T09:31:00Z","data":{)" + dataMembers + "}" + extra + "}";
}
// The text is pasted into the JSON without escaping. A caller writes "\\n" in C++ to get the JSON
// escape \n, which the parser then decodes to a line feed; a bare quote would end the string
// early.
std::string content(const std::string& text) { return message(R"("content":")" + text + "\""); }

AgentLogParser parseCopilot(const std::vector<std::string>& lines)
{
    AgentLogParser p = parseLines(AgentSource::copilot, lines);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(p, parseLines(AgentSource::copilot, lines, false)); // never scanned
    return p;
}

} // namespace

TEST(CopilotEvents, SessionStartAndContext)
{
    AgentLogParser p = parseCopilot({sessionStart});
    EXPECT_EQ(p.currentID, c1);
    const AgentSession& s = p.sessions.at(c1);
    EXPECT_EQ(s.cwd, QStringLiteral("/w"));
    EXPECT_EQ(s.branches, TextSet{"main"});
    // The start carries a readable time, yet it only makes the session and adds no event.
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.parentID, std::nullopt);

    // Each line runs after sessionStart, so an expected "/w" with {"main"} means the line had no
    // effect. A new cwd replaces the old one, while branches collect: "/v" and "dev" give "/v" and
    // {"main", "dev"}.
    struct Case {
        const char* name;
        std::string line;
        const char* cwd;
        TextSet branches;
    };
    // For session.context_changed the presence of the cwd key matters, not only its value. With no
    // cwd the whole change is dropped, branch included; with a null or numeric cwd the old folder
    // stays but "dev" is still added. The members must also sit directly in data, not in a nested
    // context as for start and resume.
    const Case cases[] = {
        {"second start", R"({"type":"session.start","data":{"sessionId":"c1","context":{"cwd":"/v","branch":"dev"}}})", "/v", {"main", "dev"}},
        {"resume", R"({"type":"session.resume","data":{"context":{"cwd":"/v","branch":"dev"}}})", "/v", {"main", "dev"}},
        {"changed", R"({"type":"session.context_changed","data":{"cwd":"/v","branch":"dev"}})", "/v", {"main", "dev"}},
        {"changed branch only", R"({"type":"session.context_changed","data":{"branch":"dev"}})", "/w", {"main"}},
        {"changed with context", R"({"type":"session.context_changed","data":{"context":{"cwd":"/v","branch":"dev"}}})", "/w", {"main"}},
        {"changed cwd null", R"({"type":"session.context_changed","data":{"cwd":null,"branch":"dev"}})", "/w", {"main", "dev"}},
        {"changed cwd number", R"({"type":"session.context_changed","data":{"cwd":1,"branch":"dev"}})", "/w", {"main", "dev"}},
        {"other session event", R"({"type":"session.info","data":{"context":{"cwd":"/v","branch":"dev"}}})", "/w", {"main"}},
        {"data as text", R"({"type":"session.resume","data":"x"})", "/w", {"main"}},
    };
    for (const Case& c : cases) {
        const AgentLogParser q = parseCopilot({sessionStart, c.line});
        EXPECT_EQ(q.sessions.at(c1).cwd, QString::fromLatin1(c.cwd)) << c.name;
        EXPECT_EQ(q.sessions.at(c1).branches, c.branches) << c.name;
        EXPECT_TRUE(q.sessions.at(c1).events.empty()) << c.name;
    }

    // A resume never selects a session; a start with a bad time still does.
    EXPECT_TRUE(parseCopilot({R"({"type":"session.resume","data":{"sessionId":"c1","context":{"cwd":"/w"}}})", content("Hi")}).sessions.empty());
    const AgentLogParser badTime = parseCopilot({R"({"type":"session.start","timestamp":"soon","data":{"sessionId":"c1"}})"});
    EXPECT_EQ(badTime.currentID, c1);
    // Without a context the session still exists, only with an empty folder.
    EXPECT_EQ(badTime.sessions.at(c1).cwd, QString());
    // An id of the wrong type makes no session, and neither does a wrongly typed agentId next to a
    // good id.
    EXPECT_TRUE(parseCopilot({R"({"type":"session.start","data":{"sessionId":5}})"}).sessions.empty());
    EXPECT_TRUE(parseCopilot({R"({"type":"session.start","data":{"sessionId":"c1"},"agentId":3})"}).sessions.empty());
}

TEST(CopilotEvents, Touches)
{
    struct Case {
        const char* name;
        std::string line;
        bool touch;
        const char* title;
    };
    // A slash command is a slash and a word up to a space, including a no-break space. "/usr/bin/x
    // do" stays a prompt because of the further slashes, and "/" and "/ text" because no word
    // follows the slash. The title is the first line with text, so "\n\nExplain this\nplease"
    // gives "Explain this", and content of line feeds alone is a touch with an empty title. A
    // source given as text rules a prompt out, one given as a number does not.
    const Case cases[] = {
        {"prompt", content("\\n\\nExplain this\\nplease"), true, "Explain this"},
        {"slash command", content("/help"), false, ""},
        {"slash command with text", content("/model gpt-5"), false, ""},
        {"slash command at Unicode space", content("/help\u00A0me"), false, ""},
        {"path", content("/usr/bin/x do"), true, "/usr/bin/x do"},
        {"lone slash", content("/"), true, "/"},
        {"slash and space", content("/ text"), true, "/ text"},
        {"only line feeds", content("\\n\\n"), true, ""},
        {"empty", content(""), false, ""},
        {"no content", message(R"("attachments":[])"), false, ""},
        {"content number", message(R"("content":5)"), false, ""},
        {"sub-agent", message(R"("content":"Hi")", R"(,"agentId":"a")"), false, ""},
        {"autopilot", message(R"("content":"Hi","isAutopilotContinuation":true)"), false, ""},
        {"autopilot false", message(R"("content":"Hi","isAutopilotContinuation":false)"), true, "Hi"},
        {"source", message(R"("content":"Hi","source":"system")"), false, ""},
        {"source number", message(R"("content":"Hi","source":1)"), true, "Hi"},
    };
    for (const Case& c : cases) {
        const AgentLogParser p = parseCopilot({sessionStart, c.line});
        const AgentSession& s = p.sessions.at(c1);
        // Touch or not, the message adds exactly one event. This check is fatal because events[0]
        // is read next.
        ASSERT_EQ(s.events.size(), 1u) << c.name;
        EXPECT_EQ(s.events[0].isTouch, c.touch) << c.name;
        EXPECT_EQ(s.title, QString::fromUtf8(c.title)) << c.name;
        // A turn is held for a touch only, so a slash command or a sub-agent's message leaves no
        // entry in the map.
        EXPECT_EQ(p.turns.count(c1), c.touch ? 1u : 0u) << c.name;
    }

    const AgentLogParser two = parseCopilot({sessionStart, content("First"), content("Second")});
    EXPECT_EQ(two.sessions.at(c1).title, QStringLiteral("First"));
    // The second prompt takes over the session's single turn. Its touch is an index into events:
    // the start adds none, "First" is 0 and "Second" is 1.
    EXPECT_EQ(two.turns.at(c1), (AgentLogParser::Turn{1, false, std::nullopt}));
}

TEST(CopilotEvents, WhichEventsCount)
{
    const AgentLogParser p = parseCopilot({
        sessionStart,
        R"({"type":"assistant.message","timestamp":"2025-03-01T09:31:00Z","data":{"content":"x"}})",
        R"({"type":"tool.execution_complete","timestamp":"2025-03-01T09:31:01Z"})",
        R"({"type":"subagent.started","timestamp":"2025-03-01T09:31:02Z"})",
        R"({"type":"session.info","timestamp":"2025-03-01T09:31:03Z"})",
        R"({"type":"assistantx","timestamp":"2025-03-01T09:31:03Z"})",
        R"({"type":"user.message","timestamp":"yesterday","data":{"content":"Lost"}})",
        R"({"type":"user.message","timestamp":"2025-03-01T09:31:04Z","data":"text"})",
        R"({"type":"user.message","timestamp":5,"data":{"content":"x"}})",
        R"({"timestamp":"2025-03-01T09:31:05Z","data":{"content":"x"}})",
    });
    // Three of the nine lines after the start become events. The "Lost" line is a prompt in all
    // but its unreadable time, and the empty title below shows that such a line is dropped
    // together with its text.
    EXPECT_EQ(p.sessions.at(c1).events.size(), 3u);
    EXPECT_TRUE(p.sessions.at(c1).title.isEmpty());
    EXPECT_TRUE(parseCopilot({content("Before any start")}).sessions.empty());
}

TEST(CopilotEvents, ToolStartsSettleTheTurn)
{
    // The server name "quorvel" is what marks this call as one of the tracker's own tools.
    const std::string own = R"({"type":"tool.execution_start","timestamp":"2025-03-01T09:32:00Z","data":{"toolName":"start_timer","mcpServerName":"quorvel"}})";
    const std::string bash = R"({"type":"tool.execution_start","timestamp":"2025-03-01T09:32:01Z","data":{"toolName":"bash"}})";
    const std::string subBash = R"({"type":"tool.execution_start","agentId":"a","timestamp":"2025-03-01T09:32:01Z","data":{"toolName":"bash"}})";
    const std::string intent = R"({"type":"tool.execution_start","timestamp":"2025-03-01T09:32:01Z","data":{"toolName":"report_intent"}})";
    const std::string noData = R"({"type":"tool.execution_start","timestamp":"2025-03-01T09:32:01Z"})";

    // The prompt loses both touch and title when its turn calls only own tools. report_intent and
    // a sub-agent's bash call do not count as other work, so they cannot save it. The prompt and
    // the three calls still stay in the list, which makes four events.
    AgentLogParser p = parseCopilot({sessionStart, content("Time this"), own, intent, subBash});
    EXPECT_FALSE(p.sessions.at(c1).events[0].isTouch);
    EXPECT_TRUE(p.sessions.at(c1).title.isEmpty());
    EXPECT_EQ(p.sessions.at(c1).events.size(), 4u);
    // One other tool in the same turn is enough to keep the prompt as a touch, even after an own
    // call.
    p = parseCopilot({sessionStart, content("Time this"), own, bash});
    EXPECT_TRUE(p.sessions.at(c1).events[0].isTouch);
    EXPECT_EQ(p.sessions.at(c1).title, QStringLiteral("Time this"));
    // A call without data names no tool, and it counts like another tool's call, so the prompt is
    // kept.
    p = parseCopilot({sessionStart, content("Time this"), own, noData});
    EXPECT_TRUE(p.sessions.at(c1).events[0].isTouch);
}

TEST(CopilotEvents, FixtureLog)
{
    const AgentLogParser p = parseLines(AgentSource::copilot, fixtureLines(copilotLog));
    const QString id = QStringLiteral("copilot:3b2a1c0d-2222-4e5f-8a9b-abcdefabcdef");
    ASSERT_EQ(p.sessions.size(), 1u);
    const AgentSession& s = p.sessions.at(id);
    EXPECT_EQ(s.cwd, QStringLiteral("/home/u/app"));
    EXPECT_EQ(s.branches, (TextSet{"main", "feature/web", "release"}));
    // The title comes from the second prompt, because the first one gave its title up along with
    // its touch.
    EXPECT_EQ(s.title, QStringLiteral("Now fix the web build"));
    QString touches;
    // One letter per event lets a single comparison check number, order and kind. In the expected
    // text the touches stand at indexes 8, 14 and 15 of 16 events.
    for (const AgentEvent& e : s.events) touches += e.isTouch ? u'T' : u'.';
    // The first prompt only called the tracker's tools; "/help"; the second
    // prompt with its bash call; system and autopilot messages; a path; a
    // prompt in another zone.
    EXPECT_EQ(touches, QStringLiteral("........T.....TT"));
    // The last event is the prompt from the other zone. Times are compared as instants, so the
    // offset written in the log does not matter here.
    EXPECT_EQ(s.events.back().date, at("2025-03-01T09:00:01Z"));
}

} // namespace CopilotEventsTests
