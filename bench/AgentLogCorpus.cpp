#include "AgentLogCorpus.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

namespace AgentLogCorpus {

namespace {

QByteArray iso(qint64 millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

// Printable filler that needs no escaping and does not repeat quickly.
QByteArray filler(std::mt19937_64& random, qint64 bytes)
{
    static const char words[][10] = {"parse", "buffer", "return", "const", "value", "index", "error", "config",
                                     "thread", "socket", "render", "commit", "branch", "merge", "test", "build"};
    QByteArray out;
    out.reserve(bytes + 16);
    while (out.size() < bytes) {
        out += words[random() % 16];
        out += (random() % 9 == 0) ? ". " : " ";
    }
    out.truncate(bytes);
    return out;
}

enum class Agent { claude, codex, copilot };

struct Session {
    Agent agent;
    QByteArray id;
    QByteArray cwd;
    qint64 clock; // ms
};

qint64 pickSize(std::mt19937_64& random, bool hugeLines)
{
    const quint64 roll = random() % 1000;
    if (hugeLines && roll == 0) return 2 * 1024 * 1024 + static_cast<qint64>(random() % (2 * 1024 * 1024));
    if (roll < 15) return 50 * 1024 + static_cast<qint64>(random() % (450 * 1024)); // big tool results
    return 1024 + static_cast<qint64>(random() % (4 * 1024));                     // 1–5 KiB
}

QByteArray claudeLine(std::mt19937_64& random, Session& s, bool hugeLines, bool sidechain)
{
    s.clock += 500 + static_cast<qint64>(random() % 20000);
    const QByteArray head = R"({"parentUuid":null,"isSidechain":)" + QByteArray(sidechain ? "true" : "false")
                            + R"(,"userType":"external","cwd":")" + s.cwd + R"(","sessionId":")" + s.id
                            + R"(","version":"2.0.1","gitBranch":"main","timestamp":")" + iso(s.clock) + '"';
    const quint64 kind = random() % 100;
    if (kind < 8) { // a prompt
        return head + R"(,"type":"user","message":{"role":"user","content":")" + filler(random, 40 + random() % 400)
               + R"("},"uuid":"u)" + QByteArray::number(s.clock) + "\"}";
    }
    if (kind < 40) { // a tool result
        return head + R"(,"type":"user","message":{"role":"user","content":[{"tool_use_id":"toolu_)"
               + QByteArray::number(s.clock) + R"(","type":"tool_result","content":")" + filler(random, pickSize(random, hugeLines))
               + R"("}]},"uuid":"u)" + QByteArray::number(s.clock) + "\"}";
    }
    if (kind < 60) { // a tool call
        return head + R"(,"type":"assistant","message":{"id":"msg","type":"message","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"tool_use","id":"toolu_)"
               + QByteArray::number(s.clock) + R"(","name":"Bash","input":{"command":")" + filler(random, 60 + random() % 200)
               + R"("}}],"stop_reason":null,"usage":{"input_tokens":10,"output_tokens":5}},"uuid":"a)"
               + QByteArray::number(s.clock) + "\"}";
    }
    return head + R"(,"type":"assistant","message":{"id":"msg","type":"message","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"text","text":")"
           + filler(random, pickSize(random, hugeLines)) + R"("}],"stop_reason":null,"usage":{"input_tokens":10,"output_tokens":5}},"uuid":"a)"
           + QByteArray::number(s.clock) + "\"}";
}

QByteArray codexLine(std::mt19937_64& random, Session& s, bool hugeLines)
{
    s.clock += 500 + static_cast<qint64>(random() % 20000);
    const QByteArray head = R"({"timestamp":")" + iso(s.clock) + '"';
    const quint64 kind = random() % 100;
    if (kind < 6) return head + R"(,"type":"event_msg","payload":{"type":"task_started","model_context_window":272000}})";
    if (kind < 12) {
        return head + R"(,"type":"event_msg","payload":{"type":"user_message","message":")" + filler(random, 40 + random() % 300)
               + R"(","images":[]}})";
    }
    if (kind < 40) {
        return head + R"(,"type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{\"command\":[\"bash\",\"-lc\",\")"
               + filler(random, 60 + random() % 200) + R"(\"]}","call_id":"call_)" + QByteArray::number(s.clock) + "\"}}";
    }
    if (kind < 70) {
        return head + R"(,"type":"response_item","payload":{"type":"function_call_output","call_id":"call_)"
               + QByteArray::number(s.clock) + R"(","output":")" + filler(random, pickSize(random, hugeLines)) + "\"}}";
    }
    if (kind < 80) {
        return head + R"(,"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)"
               + QByteArray::number(random() % 100000) + "}}}}";
    }
    return head + R"(,"type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":")"
           + filler(random, pickSize(random, hugeLines)) + R"("}]}})";
}

QByteArray copilotLine(std::mt19937_64& random, Session& s, bool hugeLines)
{
    s.clock += 500 + static_cast<qint64>(random() % 20000);
    const QByteArray tail = R"(,"id":"e)" + QByteArray::number(s.clock) + R"(","timestamp":")" + iso(s.clock)
                            + R"(","parentId":null})";
    const quint64 kind = random() % 100;
    if (kind < 8) return R"({"type":"user.message","data":{"content":")" + filler(random, 40 + random() % 300) + R"(","attachments":[]})" + tail;
    if (kind < 20) return R"({"type":"assistant.turn_start","data":{"turnId":"0"})" + tail;
    if (kind < 50) {
        return R"({"type":"tool.execution_start","data":{"toolCallId":"tc)" + QByteArray::number(s.clock)
               + R"(","toolName":"bash","arguments":{"command":")" + filler(random, 60 + random() % 200) + R"("}})" + tail;
    }
    if (kind < 75) {
        return R"({"type":"tool.execution_complete","data":{"toolCallId":"tc)" + QByteArray::number(s.clock)
               + R"(","success":true,"result":{"content":")" + filler(random, pickSize(random, hugeLines)) + R"("}})" + tail;
    }
    return R"({"type":"assistant.message","data":{"messageId":"m","content":")" + filler(random, pickSize(random, hugeLines))
           + R"("})" + tail;
}

QByteArray uuid(std::mt19937_64& random)
{
    QByteArray hex = QByteArray::number(static_cast<qulonglong>(random()), 16).rightJustified(16, '0')
                     + QByteArray::number(static_cast<qulonglong>(random()), 16).rightJustified(16, '0');
    return hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20, 12);
}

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
    const qint64 perFile = std::max<qint64>(1, options.totalBytes / std::max(1, options.files));
    QByteArray index;

    for (int i = 0; i < options.files; ++i) {
        const quint64 share = random() % 10;
        const Agent agent = share < 6 ? Agent::claude : share < 9 ? Agent::codex : Agent::copilot;
        Session s{agent, uuid(random), "/home/u/src/project-" + QByteArray::number(i % 37),
                  (firstDaySeconds + static_cast<qint64>(random() % (7 * 86400 - 7200))) * 1000};
        QString path;
        QByteArray body;
        bool sidechain = false;
        switch (agent) {
        case Agent::claude: {
            const QByteArray project = "-home-u-src-project-" + QByteArray::number(i % 37);
            // Every fifth Claude log is a sub-agent's side chain beside its session.
            sidechain = i % 5 == 4;
            path = root + "/claude/projects/" + project + "/" + s.id
                   + (sidechain ? "/subagents/agent-" + QByteArray::number(i) : QByteArray()) + ".jsonl";
            break;
        }
        case Agent::codex: {
            const QByteArray day = QByteArray::number(1 + (s.clock / 1000 - firstDaySeconds) / 86400).rightJustified(2, '0');
            path = root + "/codex/sessions/2025/03/" + day + "/rollout-2025-03-" + day + "T10-00-00-" + s.id + ".jsonl";
            body = R"({"timestamp":")" + iso(s.clock) + R"(","type":"session_meta","payload":{"id":")" + s.id
                   + R"(","timestamp":")" + iso(s.clock) + R"(","cwd":")" + s.cwd
                   + R"(","originator":"codex_cli_rs","cli_version":"0.40.0","git":{"branch":"main"}}})" + '\n';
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
        const qint64 target = perFile / 2 + static_cast<qint64>(random() % static_cast<quint64>(perFile + 1));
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
    std::mt19937_64 random(serial);
    Session s{Agent::claude, "appended", "/home/u/src/appended", (firstDaySeconds + 3 * 86400) * 1000
                                                                  + static_cast<qint64>(serial % 1000) * 1000};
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
    body += head + iso(t + 1000) + R"(","type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":")"
            + filler(random, bytes) + R"("}]}})" + '\n';
    append(path, body);
}

void writeOneLine(const QString& path, qint64 bytes)
{
    std::mt19937_64 random(11);
    append(path, "{\"x\":\"" + filler(random, bytes) + "\"}\n");
}

} // namespace AgentLogCorpus
