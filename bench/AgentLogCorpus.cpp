/*
 * Generates synthetic agent logs as JSON lines. write() picks an agent for each file, creates a
 * Session and lets that agent's line builder fill the file, while line(), writeOpenTurn() and
 * writeOneLine() make small special cases. One random engine is passed by reference through all
 * helpers, so adding or removing a single draw changes everything generated after it. The JSON is
 * joined from text fragments without an encoder, so whatever is inserted must already be escaped.
 */
#include "AgentLogCorpus.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

namespace AgentLogCorpus {

namespace {

// Gives UTC text with milliseconds: 1740787200000 becomes 2025-03-01T00:00:00.000Z.
QByteArray iso(qint64 millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

// Printable filler that needs no escaping and does not repeat quickly: for
// names and titles.
QByteArray filler(std::mt19937_64& random, qint64 bytes)
{
    static const char words[][10] = {"parse", "buffer", "return", "const", "value", "index", "error", "config",
                                     "thread", "socket", "render", "commit", "branch", "merge", "test", "build"};
    QByteArray out;
    // The loop can pass `bytes` by at most seven, a six-letter word plus ". " added at one byte
    // short, so the extra 16 avoid a reallocation.
    out.reserve(bytes + 16);
    while (out.size() < bytes) {
        out += words[random() % 16];
        out += (random() % 9 == 0) ? ". " : " ";
    }
    // Cutting anywhere is harmless because the text is plain ASCII without escapes, and it makes
    // the length exactly `bytes`.
    out.truncate(bytes);
    return out;
}

// The content of a JSON string with the texture of what agents log: prose
// and code with escaped quotes and backslashes, "\n" and "\t" escapes, some
// "\uXXXX" escapes, and multi-byte UTF-8 (box drawing, arrows, accented and
// CJK text, emoji) for about a tenth of the bytes. About `bytes` long; an
// escape is never cut.
QByteArray textured(std::mt19937_64& random, qint64 bytes)
{
    static const char* const words[] = {"parse", "buffer", "return", "const", "value", "index", "error", "config",
                                        "thread", "socket", "render", "commit", "branch", "merge", "test", "build",
                                        "the", "a", "of", "std::vector", "self", "nullptr", "src/main.cpp", "=", "->"};
    // These are escapes as they must appear in the JSON, so "\\\"" adds a backslash and a quote.
    // Five of the twelve entries are that one, which makes it the commonest. The emoji's two
    // surrogates form one entry so that they cannot be separated.
    static const char* const escapes[] = {"\\\"", "\\\"", "\\\"", "\\\"", "\\\"", "\\\\", "\\t", "\\u00e9", "\\u2019",
                                          "\\u001b[0m", "\\ud83d\\ude80", "\\/"};
    // Unlike the escapes above, these add the characters themselves as multi-byte text.
    static const char* const wide[] = {"\u2500\u2500", "\u2502 ", "\u2192 ", "\u2713 ", "\u00e9t\u00e9 ",
                                       "Stra\u00dfe ", "\u65e5\u672c\u8a9e ", "\u2014", "\U0001F680 ", "\u23bf  ",
                                       "na\u00efve ", "\u201cok\u201d "};
    QByteArray out;
    out.reserve(bytes + 32);
    while (out.size() < bytes) {
        // Out of 1000 rolls, 150 give wide text, 100 a line break, 50 another escape and 700 a
        // word. These are shares of items, not of bytes.
        const quint64 roll = random() % 1000;
        if (roll < 150) {
            out += wide[random() % 12];
        } else if (roll < 250) {
            out += "\\n";
            if (random() % 3 == 0) out += "    ";
        } else if (roll < 300) {
            out += escapes[random() % 12];
        } else {
            out += words[random() % 25];
            out += (random() % 9 == 0) ? ". " : " ";
        }
    }
    // There is no truncate as in filler(): a cut could split an escape or a UTF-8 sequence and
    // spoil the line. The result may therefore run a few bytes over.
    return out;
}

enum class Agent { claude, codex, copilot };

// The state that one log's lines share. The builders move `clock` forward on each call, and `id`
// and `cwd` go into the JSON unescaped, so they must hold no quotes or backslashes.
struct Session {
    Agent agent;
    QByteArray id;
    QByteArray cwd;
    qint64 clock; // ms
};

// Draws the length of a message or tool output: mostly small, rarely large.
qint64 pickSize(std::mt19937_64& random, bool hugeLines)
{
    const quint64 roll = random() % 1000;
    // This test must come first, since a roll of 0 also passes the next one. It gives 2 to 4 MiB
    // once in a thousand; without hugeLines the same roll yields 50 to 500 KiB.
    if (hugeLines && roll == 0) return 2 * 1024 * 1024 + static_cast<qint64>(random() % (2 * 1024 * 1024));
    if (roll < 15) return 50 * 1024 + static_cast<qint64>(random() % (450 * 1024)); // big tool results
    return 1024 + static_cast<qint64>(random() % (4 * 1024));                     // 1–5 KiB
}

// Kinds in about the shares of real sessions: mostly tool calls and their
// results (each result also whole in "toolUseResult"), some text, thinking,
// file snapshots and system lines, few prompts.
QByteArray claudeLine(std::mt19937_64& random, Session& s, bool hugeLines, bool sidechain)
{
    // The step is 500 to 20499 ms, so time strictly rises within a session and the clock can also
    // serve as a distinct suffix for the ids below.
    s.clock += 500 + static_cast<qint64>(random() % 20000);
    const QByteArray uuid = "\"uuid\":\"u" + QByteArray::number(s.clock) + '"';
    // Leaves the object open; each branch that starts with `head` adds its own members and the
    // closing brace.
    const QByteArray head = R"({"parentUuid":"p)" + QByteArray::number(s.clock - 1) + R"(","isSidechain":)"
                            + QByteArray(sidechain ? "true" : "false") + R"(,"userType":"external","cwd":")" + s.cwd
                            + R"(","sessionId":")" + s.id + R"(","version":"2.0.1","gitBranch":"main")";
    const QByteArray time = R"("timestamp":")" + iso(s.clock) + '"';
    // Starts with a comma and its last brace closes the message, so it must follow directly after
    // the content array.
    const QByteArray usage = R"(,"stop_reason":null,"usage":{"input_tokens":10,"cache_read_input_tokens":41230,"output_tokens":5}})";
    // The limits are cumulative: 4% prompts, 40% tool results, 30% tool calls, 6% thinking, 4%
    // snapshots, 2% system lines and the remaining 14% assistant text.
    const quint64 kind = random() % 100;
    if (kind < 4) { // a prompt
        return head + R"(,"type":"user","message":{"role":"user","content":")" + textured(random, 40 + random() % 600)
               + R"("},)" + uuid + ',' + time + "}";
    }
    if (kind < 44) { // a tool result
        // Kept in a variable because the same text goes in twice; a 3 MiB output makes a line of
        // over 6 MiB.
        const QByteArray output = textured(random, pickSize(random, hugeLines));
        return head + R"(,"type":"user","message":{"role":"user","content":[{"tool_use_id":"toolu_)"
               + QByteArray::number(s.clock) + R"(","type":"tool_result","content":")" + output
               + R"(","is_error":false}]},)" + uuid + ',' + time + R"(,"toolUseResult":{"stdout":")" + output
               + R"(","stderr":"","interrupted":false,"isImage":false}})";
    }
    if (kind < 74) { // a tool call
        // In assistant lines the outer "type" follows the message, so the first "type" met is the
        // message's own.
        return head + R"(,"message":{"id":"msg_)" + QByteArray::number(s.clock)
               + R"(","type":"message","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"tool_use","id":"toolu_)"
               + QByteArray::number(s.clock) + R"(","name":"Bash","input":{"command":")" + textured(random, 60 + random() % 300)
               + R"(","description":"Run the tests"}}])" + usage + R"(,"requestId":"req_1","type":"assistant",)" + uuid
               + ',' + time + "}";
    }
    if (kind < 80) { // thinking
        return head + R"(,"message":{"id":"msg","type":"message","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"thinking","thinking":")"
               + textured(random, 200 + random() % 2000) + R"(","signature":")" + filler(random, 300)
               + R"("}])" + usage + R"(,"type":"assistant",)" + uuid + ',' + time + "}";
    }
    if (kind < 84) { // a file snapshot
        // This kind does not use `head`: it has no session id or cwd, and its times sit inside the
        // snapshot.
        return R"({"type":"file-history-snapshot","messageId":"m)" + QByteArray::number(s.clock)
               + R"(","snapshot":{"messageId":"m","trackedFileBackups":{"src/main.cpp":{"backupFileName":"a@v2","version":2,"backupTime":")"
               + iso(s.clock) + R"("}},"timestamp":")" + iso(s.clock) + R"("},"isSnapshotUpdate":false})";
    }
    if (kind < 86) { // a system line
        return head + R"(,"type":"system","subtype":"compact_boundary","content":"Conversation compacted","isMeta":false,)"
               + uuid + ',' + time + R"(,"level":"info"})";
    }
    return head + R"(,"message":{"id":"msg","type":"message","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"text","text":")"
           + textured(random, pickSize(random, hugeLines)) + R"("}])" + usage + R"(,"type":"assistant",)" + uuid + ','
           + time + "}";
}

// Builds one Codex line. Session id and cwd are not repeated here; they appear only in the
// session_meta line that write() puts first.
QByteArray codexLine(std::mt19937_64& random, Session& s, bool hugeLines)
{
    s.clock += 500 + static_cast<qint64>(random() % 20000);
    const QByteArray head = R"({"timestamp":")" + iso(s.clock) + '"';
    // Cumulative limits again: 6% task starts, 6% prompts, 28% calls, 30% outputs, 10% token
    // counts and 20% assistant messages.
    const quint64 kind = random() % 100;
    if (kind < 6) return head + R"(,"type":"event_msg","payload":{"type":"task_started","model_context_window":272000}})";
    if (kind < 12) {
        return head + R"(,"type":"event_msg","payload":{"type":"user_message","message":")" + textured(random, 40 + random() % 300)
               + R"(","images":[]}})";
    }
    if (kind < 40) {
        // The arguments are JSON inside a JSON string, hence the escaped quotes. filler() suits
        // this place because text from textured() is escaped for one level only.
        return head + R"(,"type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{\"command\":[\"bash\",\"-lc\",\")"
               + filler(random, 60 + random() % 200) + R"(\"]}","call_id":"call_)" + QByteArray::number(s.clock) + "\"}}";
    }
    if (kind < 70) {
        return head + R"(,"type":"response_item","payload":{"type":"function_call_output","call_id":"call_)"
               + QByteArray::number(s.clock) + R"(","output":")" + textured(random, pickSize(random, hugeLines)) + "\"}}";
    }
    if (kind < 80) {
        return head + R"(,"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)"
               + QByteArray::number(random() % 100000) + "}}}}";
    }
    return head + R"(,"type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":")"
           + textured(random, pickSize(random, hugeLines)) + R"("}]}})";
}

QByteArray copilotLine(std::mt19937_64& random, Session& s, bool hugeLines)
{
    s.clock += 500 + static_cast<qint64>(random() % 20000);
    // Closes the line, so each branch must have closed its "data" object before adding it. The
    // timestamp thus comes after the payload, however long that is.
    const QByteArray tail = R"(,"id":"e)" + QByteArray::number(s.clock) + R"(","timestamp":")" + iso(s.clock)
                            + R"(","parentId":null})";
    const quint64 kind = random() % 100;
    if (kind < 8) return R"({"type":"user.message","data":{"content":")" + textured(random, 40 + random() % 300) + R"(","attachments":[]})" + tail;
    if (kind < 20) return R"({"type":"assistant.turn_start","data":{"turnId":"0"})" + tail;
    if (kind < 50) {
        return R"({"type":"tool.execution_start","data":{"toolCallId":"tc)" + QByteArray::number(s.clock)
               + R"(","toolName":"bash","arguments":{"command":")" + textured(random, 60 + random() % 200) + R"("}})" + tail;
    }
    if (kind < 75) {
        return R"({"type":"tool.execution_complete","data":{"toolCallId":"tc)" + QByteArray::number(s.clock)
               + R"(","success":true,"result":{"content":")" + textured(random, pickSize(random, hugeLines)) + R"("}})" + tail;
    }
    return R"({"type":"assistant.message","data":{"messageId":"m","content":")" + textured(random, pickSize(random, hugeLines))
           + R"("})" + tail;
}

QByteArray uuid(std::mt19937_64& random)
{
    // Two 64-bit draws give 32 hex digits. The padding matters because a small draw prints fewer
    // than 16 digits, which would shorten the groups cut out below.
    QByteArray hex = QByteArray::number(static_cast<qulonglong>(random()), 16).rightJustified(16, '0')
                     + QByteArray::number(static_cast<qulonglong>(random()), 16).rightJustified(16, '0');
    return hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20, 12);
}

// Creates the folder and extends the file if it exists. Running write() twice with the same
// options on one root therefore lengthens the same logs, so start from an empty root.
void append(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::Append)) f.write(bytes);
}

} // namespace

Written write(const QString& root, const Options& options)
{
    std::mt19937_64 random(options.seed);
    Written written{root, {}, 0, 0};
    // The defaults give 314572800 / 2000 = 157286 bytes. The inner max prevents division by zero,
    // and the outer one keeps the result at 1 or more when there are more files than bytes.
    const qint64 perFile = std::max<qint64>(1, options.totalBytes / std::max(1, options.files));
    QByteArray index;

    for (int i = 0; i < options.files; ++i) {
        // Drawn even with claudeHome, which ignores it. Otherwise 0 to 5 choose Claude, 6 to 8
        // Codex and 9 Copilot.
        const quint64 share = random() % 10;
        const Agent agent = options.claudeHome ? Agent::claude
                            : share < 6        ? Agent::claude
                            : share < 9        ? Agent::codex
                                               : Agent::copilot;
        // The index modulo 37 spreads the logs over at most 37 projects. Starts are whole seconds,
        // at least two hours before the seventh day ends. Braces evaluate left to right, so the id
        // is drawn before the time.
        Session s{agent, uuid(random), "/home/u/src/project-" + QByteArray::number(i % 37),
                  (firstDaySeconds + static_cast<qint64>(random() % (7 * 86400 - 7200))) * 1000};
        QString path;
        QByteArray body;
        bool sidechain = false;
        switch (agent) {
        case Agent::claude: {
            // The folder name is the session's cwd with each slash turned into a dash, so the two
            // must change together.
            const QByteArray project = "-home-u-src-project-" + QByteArray::number(i % 37);
            // Every fifth Claude log is a sub-agent's side chain beside its session.
            sidechain = i % 5 == 4;
            path = root + (options.claudeHome ? "/.claude/projects/" : "/claude/projects/") + project + "/" + s.id
                   + (sidechain ? "/subagents/agent-" + QByteArray::number(i) : QByteArray()) + ".jsonl";
            break;
        }
        case Agent::codex: {
            // An offset of 200000 s gives 200000 / 86400 = 2, so day "03". Year and month are
            // fixed text in the path and must agree with firstDaySeconds.
            const QByteArray day = QByteArray::number(1 + (s.clock / 1000 - firstDaySeconds) / 86400).rightJustified(2, '0');
            path = root + "/codex/sessions/2025/03/" + day + "/rollout-2025-03-" + day + "T10-00-00-" + s.id + ".jsonl";
            body = R"({"timestamp":")" + iso(s.clock) + R"(","type":"session_meta","payload":{"id":")" + s.id
                   + R"(","timestamp":")" + iso(s.clock) + R"(","cwd":")" + s.cwd
                   + R"(","originator":"codex_cli_rs","cli_version":"0.40.0","git":{"branch":"main"}}})" + '\n';
            // Gathered here and written once after the loop; the index is not counted in the
            // returned files, lines or bytes.
            index += R"({"id":")" + s.id + R"(","thread_name":")" + filler(random, 20 + random() % 60) + "\"}\n";
            break;
        }
        case Agent::copilot:
            path = root + "/copilot/session-state/" + s.id + "/events.jsonl";
            body = R"({"type":"session.start","data":{"sessionId":")" + s.id
                   + R"(","version":1,"producer":"copilot-agent","context":{"cwd":")" + s.cwd
                   + R"(","branch":"main"}},"id":"e0","timestamp":")" + iso(s.clock) + R"(","parentId":null})" + '\n';
            break;
        }
        // Ranges from half to one and a half times perFile, for the defaults 78643 to 235929, and
        // so averages about perFile.
        const qint64 target = perFile / 2 + static_cast<qint64>(random() % static_cast<quint64>(perFile + 1));
        // Codex and Copilot bodies already hold their opening line; a Claude log has none and
        // starts at zero.
        qint64 lines = body.isEmpty() ? 0 : 1;
        while (body.size() < target) {
            QByteArray l = agent == Agent::claude  ? claudeLine(random, s, options.hugeLines, sidechain)
                           : agent == Agent::codex ? codexLine(random, s, options.hugeLines)
                                                   : copilotLine(random, s, options.hugeLines);
            body += l + '\n';
            ++lines;
            if (body.size() > (1 << 24)) {
                append(path, body);
                written.bytes += body.size();
                body.clear();
            }
        }
        append(path, body);
        written.bytes += body.size();
        written.lines += lines;
        written.files.push_back(path);
    }
    if (!index.isEmpty()) append(root + "/codex/session_index.jsonl", index);
    return written;
}

QByteArray line(const QString& path, quint64 serial)
{
    // Seeding with the serial makes the result depend only on the arguments, not on earlier calls.
    std::mt19937_64 random(serial);
    // The base is midnight on 4 March plus serial modulo 1000 seconds, so serials 5 and 1005 share
    // a base time.
    Session s{Agent::claude, "appended", "/home/u/src/appended", (firstDaySeconds + 3 * 86400) * 1000
                                                                  + static_cast<qint64>(serial % 1000) * 1000};
    // The path alone selects the format, and Claude is the fallback, so a root containing
    // "/codex/" would turn every line into a Codex one.
    if (path.contains(u"/codex/")) return codexLine(random, s, false) + '\n';
    if (path.contains(u"/copilot/")) return copilotLine(random, s, false) + '\n';
    return claudeLine(random, s, false, false) + '\n';
}

void writeOpenTurn(const QString& path, qint64 bytes)
{
    std::mt19937_64 random(7);
    const qint64 t = (firstDaySeconds + 3600) * 1000;
    const QByteArray head = R"({"parentUuid":null,"isSidechain":false,"cwd":"/home/u/src/x","sessionId":"open","gitBranch":"main","timestamp":")";
    QByteArray body = head + iso(t) + R"(","type":"user","message":{"role":"user","content":"start"}})" + '\n';
    // The reply comes one second after the prompt. Its text is exactly `bytes` long, so the whole
    // line is somewhat longer.
    body += head + iso(t + 1000) + R"(","type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":")"
            + filler(random, bytes) + R"("}]}})" + '\n';
    append(path, body);
}

void writeOneLine(const QString& path, qint64 bytes)
{
    std::mt19937_64 random(11);
    // The wrapper and newline add nine bytes to the requested length.
    append(path, "{\"x\":\"" + filler(random, bytes) + "\"}\n");
}

} // namespace AgentLogCorpus
