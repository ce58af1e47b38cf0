/*
 * Checks how Codex's log lines build up the parser's state. A session_meta record creates a
 * session and makes it current; the items and events after it go to the current session, so the
 * order of lines matters. A task_started event in a top-level session is a touch that opens a
 * turn, and the calls after it decide whether it stays one. The helpers wrap payloads into JSON
 * lines, and parseCodex reads them in both modes and expects equal states. Rows of the separate
 * index, which also carry titles, are decoded one at a time.
 */
#include "AgentLogs/AgentLogParser.h"
#include "unit/AgentLogs/ParserCases.h"

#include <gtest/gtest.h>

namespace CodexRecordsTests {

using namespace ParserCases;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentSession;
using QuorvelKit::TextSet;
using CodexIndexRow = AgentLogParser::CodexIndexRow;

namespace {

// Session ids carry the agent's name in front, so the id x1 in the log becomes codex:x1.
const QString x1 = QStringLiteral("codex:x1");
// An id and a folder are enough to create a session. Tests put this line first, since records
// before it would find no current session.
const std::string sessionMeta = R"({"type":"session_meta","timestamp":"2025-03-01T09:30:00Z","payload":{"id":"x1","cwd":"/w"}})";

// The payload goes in as it is, so it has to be a complete JSON value. The default time lies one
// minute after that of sessionMeta.
std::string item(const std::string& payload, const std::string& time = "2025-03-01T09:31:00Z")
{
    return R"({"type":"response_item","timestamp":")" + time + R"(","payload":)" + payload + "}";
}
std::string event(const std::string& payload, const std::string& time = "2025-03-01T09:31:00Z")
{
    return R"({"type":"event_msg","timestamp":")" + time + R"(","payload":)" + payload + "}";
}
// The text lands inside a JSON string without escaping, so a quote or a line feed has to be passed
// in as a JSON escape.
std::string userItem(const std::string& text)
{
    return item(R"({"type":"message","role":"user","content":[{"type":"input_text","text":")" + text + R"("}]})");
}
const std::string assistantItem = item(R"({"type":"message","role":"assistant","content":[{"type":"output_text","text":"ok"}]})");
const std::string taskStarted = event(R"({"type":"task_started"})");

AgentLogParser parseCodex(const std::vector<std::string>& lines)
{
    const AgentLogParser quick = parseLines(AgentSource::codex, lines, true);
    // A difference between the modes is reported without stopping the test, which goes on with the
    // quick result.
    EXPECT_EQ(quick, parseLines(AgentSource::codex, lines, false));
    return quick;
}

} // namespace

TEST(CodexRecords, SessionMetaWithOnlyIdAndCwd)
{
    const AgentLogParser p = parseCodex({sessionMeta});
    EXPECT_EQ(p.currentID, x1);
    const AgentSession& s = p.sessions.at(x1);
    EXPECT_EQ(s.cwd, QStringLiteral("/w"));
    EXPECT_TRUE(s.title.isEmpty());
    EXPECT_TRUE(s.branches.isEmpty());
    EXPECT_EQ(s.parentID, std::nullopt);
    // The record has a timestamp, yet opening a session is not an event.
    EXPECT_TRUE(s.events.empty());
}

TEST(CodexRecords, Parents)
{
    struct Case {
        const char* name;
        std::string payloadExtra;
        std::optional<QString> parent;
        bool created;
    };
    // Wrong kinds are treated in two ways. Along the nested source path, a text, a null or a
    // number in place of what is expected just means no parent. For the top-level parent_thread_id
    // and for git, a wrong kind voids the whole record, so no session arises. Where both places
    // name a parent, the top-level one wins: p2, not p1.
    const Case cases[] = {
        {"source chain", R"(,"source":{"subagent":{"thread_spawn":{"parent_thread_id":"p1"}}})", QStringLiteral("codex:p1"), true},
        {"top level wins", R"(,"parent_thread_id":"p2","source":{"subagent":{"thread_spawn":{"parent_thread_id":"p1"}}})", QStringLiteral("codex:p2"), true},
        {"string source", R"(,"source":"cli")", std::nullopt, true},
        {"number in chain", R"(,"source":{"subagent":{"thread_spawn":{"parent_thread_id":5}}})", std::nullopt, true},
        {"null in chain", R"(,"source":{"subagent":null})", std::nullopt, true},
        {"parent number", R"(,"parent_thread_id":5)", std::nullopt, false},
        {"git text", R"(,"git":"main")", std::nullopt, false},
        {"git branch", R"(,"git":{"branch":"dev","commit_hash":"abc"})", std::nullopt, true},
    };
    for (const Case& c : cases) {
        // The extra text follows cwd inside the payload, so it has to begin with a comma. The
        // record has no timestamp and needs none to create a session.
        const std::string line = R"({"type":"session_meta","payload":{"id":"x2","cwd":"/v")" + c.payloadExtra + "}}";
        const AgentLogParser p = parseCodex({sessionMeta, line});
        EXPECT_EQ(p.sessions.count(QStringLiteral("codex:x2")), c.created ? 1u : 0u) << c.name;
        // A refused record must leave the current session alone, or later lines would go to the
        // wrong one.
        EXPECT_EQ(p.currentID, c.created ? QStringLiteral("codex:x2") : x1) << c.name;
        if (c.created) {
            EXPECT_EQ(p.sessions.at(QStringLiteral("codex:x2")).parentID, c.parent) << c.name;
        }
    }
    const AgentLogParser git = parseCodex({R"({"type":"session_meta","payload":{"id":"x2","cwd":"/v","git":{"branch":"dev"}}})"});
    EXPECT_EQ(git.sessions.at(QStringLiteral("codex:x2")).branches, TextSet{"dev"});
}

TEST(CodexRecords, RepeatedAndIncompleteSessionRecords)
{
    const std::string other = R"({"type":"session_meta","payload":{"id":"x2","cwd":"/v"}})";
    // The id is already known, so the record only makes x1 current again: the task after it goes
    // to x1 and not x2, while the new folder and branch are ignored.
    const std::string again = R"({"type":"session_meta","payload":{"id":"x1","cwd":"/moved","git":{"branch":"b"}}})";
    const AgentLogParser p = parseCodex({sessionMeta, other, again, taskStarted});
    EXPECT_EQ(p.currentID, x1);
    EXPECT_EQ(p.sessions.at(x1).cwd, QStringLiteral("/w"));
    EXPECT_TRUE(p.sessions.at(x1).branches.isEmpty());
    EXPECT_EQ(p.sessions.at(x1).events.size(), 1u);

    // Without a folder the record neither creates a session nor switches to one, so the task still
    // goes to x1.
    const AgentLogParser noCwd = parseCodex({sessionMeta, R"({"type":"session_meta","payload":{"id":"x3"}})", taskStarted});
    EXPECT_EQ(noCwd.sessions.count(QStringLiteral("codex:x3")), 0u);
    EXPECT_EQ(noCwd.sessions.at(x1).events.size(), 1u);
    // No session record came first, so there is no current session and both lines are dropped.
    EXPECT_TRUE(parseCodex({taskStarted, userItem("Hi")}).sessions.empty());
}

TEST(CodexRecords, Titles)
{
    // User items overwrite one another until the assistant answers: one, two, three. Then the
    // naming is over and "four" is ignored.
    EXPECT_EQ(parseCodex({sessionMeta, userItem("one"), userItem("two"), userItem("three"), assistantItem, userItem("four")})
                  .sessions.at(x1).title,
              QStringLiteral("three"));
    // A user message event names a session only while it has no title.
    const std::string message = event(R"({"type":"user_message","message":"\n\nFix it\nnow"})");
    // Leading line feeds are skipped and the next one ends the title, as in firstLineTitle.
    EXPECT_EQ(parseCodex({sessionMeta, message}).sessions.at(x1).title, QStringLiteral("Fix it"));
    EXPECT_EQ(parseCodex({sessionMeta, userItem("Item"), message}).sessions.at(x1).title, QStringLiteral("Item"));
    EXPECT_TRUE(parseCodex({sessionMeta, event(R"({"type":"user_message","message":"\n\n"})")}).sessions.at(x1).title.isEmpty());
    EXPECT_TRUE(parseCodex({sessionMeta, event(R"({"type":"user_message","message":5})")}).sessions.at(x1).title.isEmpty());
    // An item title replaces the event's until the first assistant item, even with an empty one.
    EXPECT_TRUE(parseCodex({sessionMeta, message, userItem("")}).sessions.at(x1).title.isEmpty());
    // The first assistant item ends the naming even when no user item came before it.
    const AgentLogParser finished = parseCodex({sessionMeta, assistantItem});
    EXPECT_TRUE(finished.titleFinished.contains(x1));
}

TEST(CodexRecords, TouchesAndCalls)
{
    // A touch in a top-level session; none in a child.
    AgentLogParser p = parseCodex({sessionMeta, item(R"({"type":"reasoning"})"), taskStarted});
    // The reasoning item is a plain event. The task is the touch, at index 1, and that is the
    // index the turn records.
    EXPECT_EQ(p.sessions.at(x1).events,
              (std::vector<AgentEvent>{{at("2025-03-01T09:31:00Z"), false}, {at("2025-03-01T09:31:00Z"), true}}));
    EXPECT_EQ(p.turns.at(x1), (AgentLogParser::Turn{1, false, std::nullopt}));
    // A parent_thread_id makes this a child session, where a task adds no event at all and opens
    // no turn.
    const AgentLogParser child = parseCodex({R"({"type":"session_meta","payload":{"id":"c","cwd":"/w","parent_thread_id":"x1"}})", taskStarted});
    EXPECT_TRUE(child.sessions.at(QStringLiteral("codex:c")).events.empty());
    EXPECT_TRUE(child.turns.empty());

    // A call without timestamp adds no event but is recorded.
    const std::string untimed = R"({"type":"response_item","payload":{"type":"function_call","name":"start_timer","namespace":"mcp__quorvel"}})";
    // An own tool may also come as a name and a namespace in separate fields. The call has no time
    // to make an event of, yet it still takes the touch from the task before it.
    p = parseCodex({sessionMeta, taskStarted, untimed});
    EXPECT_EQ(p.sessions.at(x1).events.size(), 1u);
    EXPECT_FALSE(p.sessions.at(x1).events[0].isTouch);
    // The turn stays open with this flag set, as a call to another tool could still give the touch
    // back.
    EXPECT_TRUE(p.turns.at(x1).callsOnlyOwn);

    // "…_call_output" is an event, not a call.
    p = parseCodex({sessionMeta, taskStarted, item(R"({"type":"function_call_output","name":"mcp__quorvel__x"})")});
    EXPECT_EQ(p.sessions.at(x1).events.size(), 2u);
    // The output leaves the turn as it was, although its name carries the prefix of the own tools.
    EXPECT_TRUE(p.sessions.at(x1).events[0].isTouch);
    EXPECT_FALSE(p.turns.at(x1).callsOnlyOwn);

    // An exec script of own tools, then a shell call.
    p = parseCodex({sessionMeta, taskStarted,
               item(R"j({"type":"custom_tool_call","name":"exec","input":"await tools.mcp__quorvel__start_timer({})"})j")});
    // An exec call is judged by the tools its script uses. This script uses just an own tool, so
    // the call counts as an own one.
    EXPECT_FALSE(p.sessions.at(x1).events[0].isTouch);
    p.consume(QByteArray::fromStdString(item(R"({"type":"local_shell_call"})")));
    // The shell call gives the touch back and removes the turn, so calls after it have no turn
    // left to change.
    EXPECT_TRUE(p.sessions.at(x1).events[0].isTouch);
    EXPECT_EQ(p.turns.count(x1), 0u);
}

TEST(CodexRecords, IndexRows)
{
    const std::vector<QByteArray> rows = fixtureLines(codexIndex);
    std::map<QString, QString> titles;
    for (const QByteArray& row : rows) {
        // Rows that do not decode are skipped, and a later row for the same id overwrites the
        // earlier one, so the map ends up with the last title of each session.
        if (const std::optional<CodexIndexRow> r = CodexIndexRow::decode(row)) titles[r->sessionID()] = r->title();
    }
    EXPECT_EQ(titles, (std::map<QString, QString>{
                          {"codex:0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "Fix the build and time it"},
                          {"codex:0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a6c", "Review"},
                      }));
    // A row needs both fields as text: here the id is a number, and the next row has no name.
    EXPECT_FALSE(CodexIndexRow::decode(R"({"id":1,"thread_name":"x"})"));
    EXPECT_FALSE(CodexIndexRow::decode(R"({"id":"a"})"));
    const std::optional<CodexIndexRow> long_ = CodexIndexRow::decode(
        QByteArray(R"({"id":"a","thread_name":"a\nb)") + QByteArray(100, 'c') + "\"}");
    ASSERT_TRUE(long_);
    // The a, the line feed and the b are 3 characters, which leaves 77 of the 80 for the c's. The
    // line feed stays, unlike in a title taken from a prompt.
    EXPECT_EQ(long_->title(), QStringLiteral("a\nb") + QString(77, u'c'));
}

TEST(CodexRecords, FixtureLogs)
{
    // The child log read below names this id as its parent. That is what ties the two sessions
    // together, as each log gets a parser of its own.
    const QString parent = QStringLiteral("codex:0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");
    const AgentLogParser p = parseLines(AgentSource::codex, fixtureLines(codexLog));
    const AgentSession& s = p.sessions.at(parent);
    EXPECT_EQ(s.title, QStringLiteral("Fix the failing build"));
    EXPECT_EQ(s.branches, TextSet{"main"});
    QString touches;
    for (const AgentEvent& e : s.events) touches += e.isTouch ? u'T' : u'.';
    // Two message items; a task whose shell call keeps it a touch; a task of
    // own and neutral calls only (no touch); a task with an own call, then a
    // shell call without timestamp (a touch again).
    EXPECT_EQ(touches, QStringLiteral("..T...........T..."));
    EXPECT_TRUE(p.titleFinished.contains(parent));
    // The last task's shell call settled its turn, even though it had no timestamp and added no
    // event.
    EXPECT_EQ(p.turns.count(parent), 0u);

    const AgentLogParser c = parseLines(AgentSource::codex, fixtureLines(codexChildLog));
    const AgentSession& child = c.sessions.at(QStringLiteral("codex:0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a6c"));
    EXPECT_EQ(child.parentID, parent);
    EXPECT_EQ(child.title, QStringLiteral("Review the diff"));
    EXPECT_EQ(child.events.size(), 3u);
    // Child sessions open no turns, so none can be left after their log.
    EXPECT_TRUE(c.turns.empty());
}

} // namespace CodexRecordsTests
