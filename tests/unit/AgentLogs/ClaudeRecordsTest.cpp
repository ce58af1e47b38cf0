/*
 * Checks how Claude's log lines turn into sessions, events, turns and titles. Most tests go
 * through parseClaude, which parses the same lines in both reading modes, expects equal states and
 * returns one of them for a look at its session. A usable user or assistant record adds an event;
 * a user record that counts as a prompt is also a touch, opens a turn and may name the session. A
 * later tool call in the main line can take that touch and title back, while side-chain records
 * add events and branches without doing so.
 */
#include "AgentLogs/AgentLogParser.h"
#include "unit/AgentLogs/ParserCases.h"

#include <gtest/gtest.h>

namespace ClaudeRecordsTests {

using namespace ParserCases;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentSession;
using QuorvelKit::TextSet;

namespace {

// Both paths must agree; the tests read the result of the usual one.
AgentLogParser parseClaude(const std::vector<std::string>& lines)
{
    const AgentLogParser quick = parseLines(AgentSource::claude, lines, true);
    // EXPECT and not ASSERT, since GoogleTest's fatal checks can only stand in functions that
    // return void.
    EXPECT_EQ(quick, parseLines(AgentSource::claude, lines, false));
    return quick;
}

} // namespace

TEST(ClaudeRecords, PromptNamesTheSessionAndOpensATurn)
{
    // The raw literal keeps the backslash and the n as two characters; the JSON reader makes them
    // a line feed, and that is where the title ends.
    const AgentLogParser p = parseClaude({R"({"type":"user","sessionId":"s1","cwd":"/w","timestamp":"2025-03-01T09:30:00Z","message":{"role":"user","content":"Add a login form\nand a summary"}})"});
    const AgentSession& s = p.sessions.at(s1);
    EXPECT_EQ(s.title, QStringLiteral("Add a login form"));
    EXPECT_EQ(s.cwd, QStringLiteral("/w"));
    EXPECT_EQ(s.events, (std::vector<AgentEvent>{{at("2025-03-01T09:30:00Z"), true}}));
    // The touch is event 0, no call has been seen yet, and the turn remembers the title its prompt
    // gave, which a call to an own tool can take back.
    EXPECT_EQ(p.turns.at(s1), (AgentLogParser::Turn{0, false, QStringLiteral("Add a login form")}));
    EXPECT_EQ(s.parentID, std::nullopt);
}

TEST(ClaudeRecords, WhatMakesAPrompt)
{
    struct Case {
        const char* name;
        std::string line;
        bool prompt;
    };
    // A prompt is a user record in the main line, neither meta nor system-sourced, whose content
    // is a string or an array of typed blocks without a tool result. One block can spoil the
    // others: text followed by a tool_result is no prompt. A flag that is false or null counts as
    // not set, and an empty array still passes.
    const Case cases[] = {
        {"plain", prompt("Hi"), true},
        {"meta", prompt("Hi", R"(,"isMeta":true)"), false},
        {"side chain", prompt("Hi", R"(,"isSidechain":true)"), false},
        {"system source", prompt("Hi", R"(,"promptSource":"system")"), false},
        {"user source", prompt("Hi", R"(,"promptSource":"user")"), true},
        {"flags false", prompt("Hi", R"(,"isMeta":false,"isSidechain":null)"), true},
        {"tool result", claudeLine("user", R"([{"type":"text","text":"a"},{"type":"tool_result","content":"x"}])"), false},
        {"text blocks", claudeLine("user", R"([{"type":"text","text":"a"},{"type":"image"}])"), true},
        {"empty array", claudeLine("user", "[]"), true},
        {"block without type", claudeLine("user", R"([{"text":"a"}])"), false},
        {"no content", R"({"type":"user","sessionId":"s1","cwd":"/w","timestamp":"2025-03-01T09:30:00Z","message":{"role":"user"}})", false},
        {"content number", claudeLine("user", "5"), false},
        {"assistant text", claudeLine("assistant", "\"Hi\""), false},
    };
    for (const Case& c : cases) {
        const AgentLogParser p = parseClaude({c.line});
        // Prompt or not, each case makes the session and one event; the difference lies in
        // isTouch, the turn and the title.
        ASSERT_EQ(p.sessions.count(s1), 1u) << c.name;
        const AgentSession& s = p.sessions.at(s1);
        ASSERT_EQ(s.events.size(), 1u) << c.name;
        EXPECT_EQ(s.events[0].isTouch, c.prompt) << c.name;
        EXPECT_EQ(p.turns.count(s1), c.prompt ? 1u : 0u) << c.name;
        // A record that is no prompt must not name the session, even when it holds text such as
        // "Hi".
        if (!c.prompt) {
            EXPECT_TRUE(s.title.isEmpty()) << c.name;
        }
    }
}

TEST(ClaudeRecords, RecordsThatAddNothing)
{
    const std::string noCwd = R"({"type":"user","sessionId":"s1","timestamp":"2025-03-01T09:30:00Z","message":{"content":"Hi"}})";
    const std::string noSession = R"({"type":"user","cwd":"/w","timestamp":"2025-03-01T09:30:00Z","message":{"content":"Hi"}})";
    // Complete in its fields, but system is not a type that adds events.
    const std::string system = R"({"type":"system","sessionId":"s1","cwd":"/w","timestamp":"2025-03-01T09:30:00Z","gitBranch":"main","message":{"content":"Hi"}})";
    // A known field of the wrong JSON kind voids the whole record, not just the field: the number
    // for gitBranch costs the prompt its session and event as well.
    const std::string wrongKind = prompt("Hi", R"(,"gitBranch":7)");
    // A timestamp that cannot be read weighs as much as a missing folder or session id; the bare
    // date fails here as it does in ParseTimestamp.
    for (const std::string& line : {noCwd, noSession, system, wrongKind, prompt("Hi", "", "not a date"),
                                    prompt("Hi", "", "2025-03-01")}) {
        const AgentLogParser p = parseClaude({line});
        EXPECT_TRUE(p.sessions.empty()) << line;
        EXPECT_TRUE(p.turns.empty()) << line;
    }
}

TEST(ClaudeRecords, FolderAndBranches)
{
    const AgentLogParser p = parseClaude({
        prompt("Hi", R"(,"gitBranch":"main")"),
        claudeLine("assistant", "[]", R"(,"isSidechain":true,"cwd":"/side","gitBranch":"feature")"),
        claudeLine("assistant", "[]", R"(,"gitBranch":"")"),
    });
    const AgentSession& s = p.sessions.at(s1);
    EXPECT_EQ(s.cwd, QStringLiteral("/w")); // the side chain's folder does not replace it
    // Branches are gathered from the side chain too, and an empty name is a member like the
    // others, not a missing value.
    EXPECT_EQ(s.branches, (TextSet{"main", "feature", ""}));
    // The side-chain record counts as an event although its folder was passed over.
    EXPECT_EQ(s.events.size(), 3u);

    // A side chain's folder names a session it creates; a main-line record moves it.
    const AgentLogParser q = parseClaude({
        claudeLine("assistant", "[]", R"(,"isSidechain":true)"),
        R"({"type":"assistant","sessionId":"s1","cwd":"/main","timestamp":"2025-03-01T09:30:00Z"})",
    });
    // The first record already created the session, so this folder can only have come from the
    // second.
    EXPECT_EQ(q.sessions.at(s1).cwd, QStringLiteral("/main"));
}

// A session started from an IDE: the prompt's first block is the IDE's own
// markup, naming a file by its absolute path. The title is the user's first
// words, wherever they stand.
TEST(ClaudeRecords, TitlesAreTheUsersWordsAfterTheAgentsMarkup)
{
    // One content block holding nothing but the agent's markup; the cases below join it with
    // others into an array.
    const std::string opened = R"({"type":"text","text":"<ide_opened_file>The user opened the file /Users/ann/src/app/multitenancy.md in the IDE. This may or may not be related to the current task.</ide_opened_file>"})";
    const std::string selected = R"({"type":"text","text":"<ide_selection>The user selected the lines 1 to 2 from /Users/ann/src/app/a.ts:\nlet a\n</ide_selection>"})";
    struct Case {
        const char* name;
        std::string content;
        QString title;
    };
    // The title search takes the text blocks in order. One that is markup and nothing else passes
    // it on, and an image is skipped; an empty block holds no markup, so it ends the search and
    // the title stays empty although "Later" follows. In the last case the closing tag starts a
    // new block and so belongs to the user's words. It stays, as does the U+202E character that
    // JSON decodes from its escape.
    const Case cases[] = {
        {"opened file, then the prompt", "[" + opened + R"(,{"type":"text","text":"Plan the tenant split\nin two steps"}])",
         "Plan the tenant split"},
        {"opened file and selection", "[" + opened + "," + selected + R"(,{"type":"text","text":"Rename a"}])", "Rename a"},
        {"an image between", "[" + opened + R"(,{"type":"image"},{"type":"text","text":"What is this?"}])", "What is this?"},
        {"markup alone", "[" + opened + "]", ""},
        {"markup and words in one block",
         R"([{"type":"text","text":"<system-reminder>x</system-reminder>\nShip it"}])", "Ship it"},
        {"a string with a slash command", R"("<command-name>/clear</command-name>\n<command-message>clear</command-message>")", ""},
        {"markup as the user's own words", R"([{"type":"text","text":"<b>Bold</b> the header"}])", "<b>Bold</b> the header"},
        {"an empty first block stays the title", R"([{"type":"text","text":""},{"type":"text","text":"Later"}])", ""},
        {"hostile words after markup", "[" + opened + R"(,{"type":"text","text":"</ide_opened_file><script>x</script>\u202e"}])",
         QStringLiteral("</ide_opened_file><script>x</script>\u202e")},
    };
    for (const Case& c : cases) {
        const AgentLogParser p = parseClaude({claudeLine("user", c.content)});
        ASSERT_EQ(p.sessions.count(s1), 1u) << c.name;
        EXPECT_EQ(p.sessions.at(s1).title, c.title) << c.name;
        // A prompt of markup alone is still a touch; having no title does not change that.
        EXPECT_TRUE(p.sessions.at(s1).events.at(0).isTouch) << c.name;
    }

    // Markup alone leaves the session untitled: the next prompt names it.
    const AgentLogParser next = parseClaude(
        {claudeLine("user", "[" + opened + "]"), prompt("Now the tests", "", "2025-03-01T09:31:00Z")});
    EXPECT_EQ(next.sessions.at(s1).title, QStringLiteral("Now the tests"));

    // A state stored by an earlier reader, titled with the markup, lists the
    // words after it, or no title.
    AgentLogParser stored = parseClaude({prompt("x")});
    // Set by hand, because reading a prompt would strip the markup before the title is kept.
    stored.sessions.at(s1).title =
        QStringLiteral("<ide_opened_file>The user opened the file /Users/ann/src/app/multitenancy.md in the IDE");
    // The tag is never closed, so the markup runs to the end and nothing is left. A null and an
    // empty QString compare equal.
    EXPECT_EQ(stored.collectSessions().at(0).title, QString());
    stored.sessions.at(s1).title = QStringLiteral("<ide_selection>a</ide_selection> Fix it");
    EXPECT_EQ(stored.collectSessions().at(0).title, QStringLiteral("Fix it"));
    // No agent element stands at the start, so collecting leaves the title as it is, leading
    // spaces included.
    stored.sessions.at(s1).title = QStringLiteral("  <b>Mine</b>");
    EXPECT_EQ(stored.collectSessions().at(0).title, QStringLiteral("  <b>Mine</b>"));
}

TEST(ClaudeRecords, SecondPromptKeepsTheTitle)
{
    const AgentLogParser p = parseClaude({prompt("First"), prompt("Second", "", "2025-03-01T09:31:00Z")});
    EXPECT_EQ(p.sessions.at(s1).title, QStringLiteral("First"));
    // This prompt is event 1 and named nothing, so its turn holds no title that could be taken
    // back with it.
    EXPECT_EQ(p.turns.at(s1), (AgentLogParser::Turn{1, false, std::nullopt}));
}

TEST(ClaudeRecords, CustomTitles)
{
    const QString hundred = QString(100, u'x');
    const std::string custom = R"({"type":"custom-title","sessionId":"s1","customTitle":")" + hundred.toStdString() + "\"}";
    // The custom title comes before any session exists; it waits under the session id until the
    // prompt creates one.
    AgentLogParser p = parseClaude({custom, prompt("Prompt title")});
    // The cut from 100 to 80 happens when the record is read, not when the sessions are collected.
    EXPECT_EQ(p.customTitles.at(s1), QString(80, u'x'));
    EXPECT_EQ(p.sessions.at(s1).title, QStringLiteral("Prompt title"));
    EXPECT_EQ(p.collectSessions().at(0).title, QString(80, u'x'));

    // A later one wins; emoji made of several code points count as one
    // character each, and a custom title is not split into lines.
    QString family;
    // More families than can fit, so that the cut falls within the run.
    for (int i = 0; i < 81; ++i) family += QStringLiteral("👩‍👩‍👧");
    const std::string later = R"({"type":"custom-title","sessionId":"s1","customTitle":"A\nB )" + family.toStdString() + "\"}";
    p.consume(QByteArray::fromStdString(later));
    // The A, the line feed, the B and the space are 4 characters, which leaves 76 of the 80 for
    // families. QString::left counts UTF-16 units and a family takes 8 of them, hence the factor:
    // 76 × 8 = 608 units.
    const QString expected = QStringLiteral("A\nB ") + family.left(76 * QStringLiteral("👩‍👩‍👧").size());
    EXPECT_EQ(p.customTitles.at(s1), expected);
    EXPECT_EQ(p.collectSessions().at(0).title, expected);

    // Without a title, or without a session, the record does nothing.
    const AgentLogParser none = parseClaude({R"({"type":"custom-title","sessionId":"s1"})", R"({"type":"custom-title","customTitle":"T"})"});
    EXPECT_TRUE(none.customTitles.empty());
}

TEST(ClaudeRecords, ToolCallsOfSideChainsAndUsersAreNotRecorded)
{
    // A call to an own tool, known by the mcp__quorvel__ prefix. A turn that has made only such
    // calls loses its touch.
    const std::string own = R"([{"type":"tool_use","name":"mcp__quorvel__start_timer","input":{}}])";
    const AgentLogParser side = parseClaude({prompt("Plan"), claudeLine("assistant", own, R"(,"isSidechain":true)")});
    // The call came from a side chain, so it does not count for the turn and the prompt stays a
    // touch.
    EXPECT_TRUE(side.sessions.at(s1).events.at(0).isTouch);
    // A tool_use block in a user record is no call either; isMeta keeps that record from being a
    // prompt of its own.
    const AgentLogParser user = parseClaude({prompt("Plan"), claudeLine("user", own, R"(,"isMeta":true)")});
    EXPECT_TRUE(user.sessions.at(s1).events.at(0).isTouch);
    const AgentLogParser main = parseClaude({prompt("Plan"), claudeLine("assistant", own)});
    // Here the call counts. The prompt's event remains but is no longer a touch, and the title it
    // gave is taken back with it.
    EXPECT_FALSE(main.sessions.at(s1).events.at(0).isTouch);
    EXPECT_TRUE(main.sessions.at(s1).title.isEmpty());
}

TEST(ClaudeRecords, FixtureLogs)
{
    const AgentLogParser p = parseLines(AgentSource::claude, fixtureLines(claudeLog));
    const QString id = QStringLiteral("claude:6f1c2d3e-1111-4a2b-9c3d-0123456789ab");
    ASSERT_EQ(p.sessions.size(), 1u);
    const AgentSession& s = p.sessions.at(id);
    EXPECT_EQ(s.cwd, QStringLiteral("/home/u/app")); // back from "/home/u/app/web"
    EXPECT_EQ(s.branches, (TextSet{"main", "feature/login", ""}));
    EXPECT_EQ(s.title, QStringLiteral("Add a login form"));
    QString touches;
    // One letter for each event, in order, so a wrong touch shows by its place in the string.
    for (const AgentEvent& e : s.events) touches += e.isTouch ? u'T' : u'.';
    // prompt, reply, Bash, result, Write, meta; a prompt whose own call is
    // followed by a server tool (a touch again), result, search,
    // system-sourced, server tool, moved; a prompt with only an own call,
    // that call, reply; a prompt with an own call and then Read, its calls.
    EXPECT_EQ(touches, QStringLiteral("T.....T.........T.."));
    // Event 3 is the result of the Bash call; the half second in its timestamp has to survive.
    EXPECT_EQ(s.events.at(3).date, at("2025-03-01T09:30:07.5Z"));
    // A call to a tool that is not an own one settles the turn as a touch and removes it, so after
    // the last prompt's Read none is left open.
    EXPECT_EQ(p.turns.count(id), 0u);
    EXPECT_EQ(p.collectSessions().at(0).title, QStringLiteral("Login form 👩‍💻 work"));

    // The subagent's log gives the same session id as the main log. Read by a parser of its own,
    // it takes the subagent's folder and yields events without a touch.
    const AgentLogParser sub = parseLines(AgentSource::claude, fixtureLines(claudeSubagentLog));
    const AgentSession& side = sub.sessions.at(id);
    EXPECT_EQ(side.cwd, QStringLiteral("/home/u/app/sub"));
    EXPECT_EQ(side.events.size(), 4u);
    EXPECT_TRUE(std::none_of(side.events.begin(), side.events.end(), [](const AgentEvent& e) { return e.isTouch; }));
}

} // namespace ClaudeRecordsTests
