/*
 * Supplies the log parser tests with input and with readable failure text. Lines come either from
 * a fixture file through fixtureLines or from the small JSON builders, and both kinds end in
 * parseLines, which hands them to one parser in order. Order matters, since the parser carries
 * sessions, turns and the current session from line to line.
 */
#pragma once

// Shared helpers of the log parser tests: fixture logs, lines built from
// JSON text, and readable failure output.

#include "AgentLogs/AgentLogParser.h"
#include "support/Paths.h"

#include <QByteArray>
#include <QString>

#include <ostream>
#include <string>
#include <vector>

namespace QuorvelKit {

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the parser's own
// namespace. Event dates and branches are not printed, so a failed comparison can show two
// identical texts.
inline void PrintTo(const AgentLogParser& p, std::ostream* os)
{
    *os << "parser(" << AgentSources::name(p.source).toStdString() << ")";
    for (const AgentSession& s : p.sortedSessions()) {
        *os << "\n  " << s.id.toStdString() << " cwd=" << s.cwd.toStdString() << " title=" << s.title.toStdString()
            << " events=";
        for (const AgentEvent& e : s.events) *os << (e.isTouch ? "T" : ".");
        if (s.parentID) *os << " parent=" << s.parentID->toStdString();
    }
    for (const auto& [id, t] : p.turns)
        *os << "\n  turn " << id.toStdString() << " @" << t.touch << (t.callsOnlyOwn ? " own" : "")
            << (t.title ? " title=" + t.title->toStdString() : std::string());
    if (p.currentID) *os << "\n  current " << p.currentID->toStdString();
}

} // namespace QuorvelKit

namespace ParserCases {

using QuorvelKit::AgentLogParser;
using QuorvelKit::AgentSource;

inline const QString claudeLog =
    QStringLiteral("agentlogs/claude/projects/-home-u-app/6f1c2d3e-1111-4a2b-9c3d-0123456789ab.jsonl");
inline const QString claudeSubagentLog = QStringLiteral(
    "agentlogs/claude/projects/-home-u-app/6f1c2d3e-1111-4a2b-9c3d-0123456789ab/subagents/agent-a1.jsonl");
inline const QString codexLog = QStringLiteral(
    "agentlogs/codex/sessions/2025/03/01/rollout-2025-03-01T09-30-00-0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b.jsonl");
inline const QString codexChildLog = QStringLiteral(
    "agentlogs/codex/sessions/2025/03/01/rollout-2025-03-01T09-31-00-0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a6c.jsonl");
inline const QString codexIndex = QStringLiteral("agentlogs/codex/session_index.jsonl");
inline const QString copilotLog =
    QStringLiteral("agentlogs/copilot/session-state/3b2a1c0d-2222-4e5f-8a9b-abcdefabcdef/events.jsonl");

// The source is kept beside the path so that a test can pick the logs of one source and construct
// the matching parser.
struct FixtureLog {
    QString path;
    AgentSource source;
};

inline const std::vector<FixtureLog> allLogs{
    {claudeLog, AgentSource::claude},         {claudeSubagentLog, AgentSource::claude},
    {codexLog, AgentSource::codex},           {codexChildLog, AgentSource::codex},
    {copilotLog, AgentSource::copilot},
};

// The lines of a fixture file, without their line feeds.
inline std::vector<QByteArray> fixtureLines(const QString& path)
{
    const QByteArray text = QuorvelTest::readFixture(path);
    std::vector<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) lines.push_back(line);
    // Text that ends in a line feed splits into one piece too many: "a\nb\n" gives "a", "b" and
    // "". Only that last empty piece goes; blank lines inside the file stay, and an empty file
    // gives no lines.
    if (!lines.empty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

inline AgentLogParser parseLines(AgentSource source, const std::vector<QByteArray>& lines, bool quickly = true)
{
    AgentLogParser parser(source);
    // Set before the first line is consumed, so that with false the whole state comes from full
    // decoding.
    parser.readsQuickly = quickly;
    for (const QByteArray& line : lines) parser.consume(line);
    return parser;
}

inline AgentLogParser parseLines(AgentSource source, const std::vector<std::string>& lines, bool quickly = true)
{
    std::vector<QByteArray> bytes;
    // The size is passed along so that a zero byte inside a line does not cut it short.
    for (const std::string& l : lines) bytes.emplace_back(l.data(), static_cast<qsizetype>(l.size()));
    return parseLines(source, bytes, quickly);
}

// `iso` must be a time the parser can read, because the optional result is dereferenced without a
// check.
inline QuorvelAPI::Instant at(const char* iso) { return *AgentLogParser::parseTimestamp(QString::fromLatin1(iso)); }

// Claude Code lines of session "s1" in "/w"; `extra` is inserted as
// further members (begin it with a comma).
inline std::string claudeLine(const std::string& type, const std::string& content, const std::string& extra = "",
                              const std::string& time = "2025-03-01T09:30:00Z")
{
    // The type also serves as the message's role. `content` is pasted as raw JSON, so a plain
    // string must bring its own quotes, and an array such as [] goes in as it is.
    return R"({"type":")" + type + R"(","sessionId":"s1","cwd":"/w","timestamp":")" + time + "\"" + extra
        + R"(,"message":{"role":")" + type + R"(","content":)" + content + "}}";
}
inline std::string prompt(const std::string& text, const std::string& extra = "",
                          const std::string& time = "2025-03-01T09:30:00Z")
{
    // Adds the quotes that claudeLine expects, but escapes nothing inside the text.
    return claudeLine("user", "\"" + text + "\"", extra, time);
}
inline std::string toolUse(const std::string& name, const std::string& time = "2025-03-01T09:30:01Z")
{
    // The default time is one second after that of prompt(), so a call placed after a prompt is
    // also later in time.
    return claudeLine("assistant", R"([{"type":"tool_use","id":"t","name":")" + name + R"(","input":{}}])", "", time);
}

inline const QString s1 = QStringLiteral("claude:s1");

} // namespace ParserCases
