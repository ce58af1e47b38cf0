#include "AgentLogs/AgentLogRecords.h"

#include "Support/UnicodeCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <type_traits>

namespace QuorvelKit::AgentLogRecords {

namespace {

// Strict records fail on a value of another kind; lenient readers read it as
// absent.
enum class Reading { strict, lenient };

// An optional member of kind T (QString, bool or QJsonObject). Null and
// missing are absent. False only when a strict read meets another kind.
template <typename T>
bool member(const QJsonObject& o, QLatin1String key, Reading reading, std::optional<T>& out)
{
    out.reset();
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined()) return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (v.isString()) out = v.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.isBool()) out = v.toBool();
    } else {
        static_assert(std::is_same_v<T, QJsonObject>);
        if (v.isObject()) out = v.toObject();
    }
    return out.has_value() || reading == Reading::lenient;
}

Loose loose(const QJsonObject& o, QLatin1String key)
{
    Loose l;
    member(o, key, Reading::lenient, l.value);
    return l;
}

std::optional<Block> readBlock(const QJsonValue& v)
{
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    Block b;
    std::optional<QString> type;
    if (!member(o, QLatin1String("type"), Reading::strict, type) || !type) return std::nullopt;
    b.type = *type;
    if (!member(o, QLatin1String("text"), Reading::strict, b.text)) return std::nullopt;
    b.name = loose(o, QLatin1String("name"));
    return b;
}

// A present value as content; null and missing give none.
std::optional<Content> readContent(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    Content c;
    if (v.isString()) {
        c.isPrompt = true;
        c.title = firstLineTitle(v.toString());
        return c;
    }
    if (!v.isArray()) return c;
    const QJsonArray array = v.toArray();
    std::vector<Block> blocks;
    blocks.reserve(static_cast<size_t>(array.size()));
    for (const QJsonValue& element : array) {
        std::optional<Block> b = readBlock(element);
        if (!b) return c;
        blocks.push_back(std::move(*b));
    }
    c.isPrompt = true;
    bool titled = false;
    for (const Block& b : blocks) {
        if (b.type == QLatin1String("tool_result")) c.isPrompt = false;
        if (!titled && b.text) {
            c.title = firstLineTitle(*b.text);
            titled = true;
        }
        if (b.type == QLatin1String("tool_use"))
            c.calls.push_back(classifyToolCall(b.name.value, std::nullopt, std::nullopt, std::nullopt));
        else if (b.type == QLatin1String("server_tool_use"))
            c.calls.push_back(ToolCall::other);
    }
    return c;
}

std::optional<Source> readSource(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    Source s;
    if (!v.isObject()) return s;
    std::optional<QJsonObject> subagent;
    member(v.toObject(), QLatin1String("subagent"), Reading::lenient, subagent);
    if (!subagent) return s;
    s.subagent = Subagent{};
    std::optional<QJsonObject> spawn;
    member(*subagent, QLatin1String("thread_spawn"), Reading::lenient, spawn);
    if (!spawn) return s;
    s.subagent->thread_spawn = Spawn{};
    member(*spawn, QLatin1String("parent_thread_id"), Reading::lenient, s.subagent->thread_spawn->parent_thread_id);
    return s;
}

std::optional<Payload> readPayload(const QJsonObject& o)
{
    Payload p;
    std::optional<QJsonObject> git;
    if (!member(o, QLatin1String("id"), Reading::strict, p.id)
        || !member(o, QLatin1String("cwd"), Reading::strict, p.cwd)
        || !member(o, QLatin1String("parent_thread_id"), Reading::strict, p.parent_thread_id)
        || !member(o, QLatin1String("type"), Reading::strict, p.type)
        || !member(o, QLatin1String("role"), Reading::strict, p.role)
        || !member(o, QLatin1String("git"), Reading::strict, git))
        return std::nullopt;
    if (git) {
        p.git = Git{};
        if (!member(*git, QLatin1String("branch"), Reading::strict, p.git->branch)) return std::nullopt;
    }
    p.content = readContent(o.value(QLatin1String("content")));
    p.source = readSource(o.value(QLatin1String("source")));
    p.name = loose(o, QLatin1String("name"));
    p.namespace_ = loose(o, QLatin1String("namespace"));
    p.input = loose(o, QLatin1String("input"));
    return p;
}

CopilotContext readContext(const QJsonObject& o)
{
    CopilotContext c;
    member(o, QLatin1String("cwd"), Reading::lenient, c.cwd);
    member(o, QLatin1String("branch"), Reading::lenient, c.branch);
    return c;
}

} // namespace

std::optional<QJsonObject> readObject(QByteArrayView line)
{
    if (line.isEmpty()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

std::optional<QString> Source::parentThreadID() const
{
    if (!subagent || !subagent->thread_spawn) return std::nullopt;
    return subagent->thread_spawn->parent_thread_id;
}

std::optional<Record> Record::decode(QByteArrayView line)
{
    const std::optional<QJsonObject> o = readObject(line);
    if (!o) return std::nullopt;
    Record r;
    std::optional<QString> type;
    std::optional<QJsonObject> message;
    std::optional<QJsonObject> payload;
    if (!member(*o, QLatin1String("type"), Reading::strict, type) || !type
        || !member(*o, QLatin1String("timestamp"), Reading::strict, r.timestamp)
        || !member(*o, QLatin1String("sessionId"), Reading::strict, r.sessionId)
        || !member(*o, QLatin1String("cwd"), Reading::strict, r.cwd)
        || !member(*o, QLatin1String("gitBranch"), Reading::strict, r.gitBranch)
        || !member(*o, QLatin1String("isSidechain"), Reading::strict, r.isSidechain)
        || !member(*o, QLatin1String("isMeta"), Reading::strict, r.isMeta)
        || !member(*o, QLatin1String("promptSource"), Reading::strict, r.promptSource)
        || !member(*o, QLatin1String("customTitle"), Reading::strict, r.customTitle)
        || !member(*o, QLatin1String("message"), Reading::strict, message)
        || !member(*o, QLatin1String("payload"), Reading::strict, payload))
        return std::nullopt;
    r.type = *type;
    if (message) r.message = Message{readContent(message->value(QLatin1String("content")))};
    if (payload) {
        r.payload = readPayload(*payload);
        if (!r.payload) return std::nullopt;
    }
    return r;
}

std::optional<PromptRecord> PromptRecord::decode(QByteArrayView line)
{
    const std::optional<QJsonObject> o = readObject(line);
    if (!o) return std::nullopt;
    const QJsonValue payload = o->value(QLatin1String("payload"));
    if (!payload.isObject()) return std::nullopt;
    const QJsonValue message = payload.toObject().value(QLatin1String("message"));
    if (!message.isString()) return std::nullopt;
    return PromptRecord{message.toString()};
}

std::optional<CodexIndexRow> CodexIndexRow::decode(QByteArrayView line)
{
    const std::optional<QJsonObject> o = readObject(line);
    if (!o) return std::nullopt;
    const QJsonValue id = o->value(QLatin1String("id"));
    const QJsonValue name = o->value(QLatin1String("thread_name"));
    if (!id.isString() || !name.isString()) return std::nullopt;
    return CodexIndexRow{id.toString(), name.toString()};
}

QString CodexIndexRow::sessionID() const { return QStringLiteral("codex:") + id; }

QString CodexIndexRow::title() const { return firstCharacters(thread_name, maxTitleCharacters); }

std::optional<CopilotEvent> CopilotEvent::decode(QByteArrayView line)
{
    const std::optional<QJsonObject> o = readObject(line);
    if (!o) return std::nullopt;
    CopilotEvent e;
    std::optional<QJsonObject> data;
    if (!member(*o, QLatin1String("type"), Reading::strict, e.type)
        || !member(*o, QLatin1String("timestamp"), Reading::strict, e.timestamp)
        || !member(*o, QLatin1String("agentId"), Reading::strict, e.agentId)
        || !member(*o, QLatin1String("data"), Reading::strict, data))
        return std::nullopt;
    if (!data) return e;
    CopilotData d;
    d.sessionId = loose(*data, QLatin1String("sessionId"));
    std::optional<QJsonObject> context;
    member(*data, QLatin1String("context"), Reading::lenient, context);
    if (context) d.context = readContext(*context);
    if (data->contains(QLatin1String("cwd"))) d.directory = readContext(*data);
    d.content = loose(*data, QLatin1String("content"));
    d.source = loose(*data, QLatin1String("source"));
    member(*data, QLatin1String("isAutopilotContinuation"), Reading::lenient, d.isAutopilotContinuation);
    d.toolName = loose(*data, QLatin1String("toolName"));
    d.mcpServerName = loose(*data, QLatin1String("mcpServerName"));
    e.data = std::move(d);
    return e;
}

QString firstCharacters(const QString& text, qsizetype count)
{
    if (count <= 0) return QString();
    const qsizetype n = text.size();
    if (n <= count) return text; // never more clusters than units
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        qsizetype i = 0;
        for (qsizetype k = 0; k < count && i < n; ++k)
            i += (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        return text.left(i);
    }
    qsizetype end = 0;
    qsizetype taken = 0;
    UnicodeCharacters::forEachCluster(text, [&](qsizetype, qsizetype clusterEnd) {
        end = clusterEnd;
        return ++taken < count;
    });
    return text.left(end);
}

QString firstLineTitle(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool lineEnd = i == n || (text[i] == u'\n' && !(i > 0 && text[i - 1] == u'\r'));
        if (!lineEnd) continue;
        if (i > start) return firstCharacters(text.mid(start, i - start), maxTitleCharacters);
        start = i + 1;
    }
    return QString();
}

} // namespace QuorvelKit::AgentLogRecords
