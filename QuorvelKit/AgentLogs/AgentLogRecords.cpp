/*
 * Turns single JSON log lines into typed records, rows, events and short titles. The decoders that
 * have a Shape table first run a line through readEssentials, which copies the listed members into
 * a small buffer, and then pass the parsed object to fromObject, where strict members can reject
 * the line and lenient ones fall back to absent. Message content is reduced at once to a title, a
 * prompt flag and tool calls. Tables and readers must stay in step: a member read in fromObject
 * but not listed in its table is lost whenever the cut succeeds.
 */
#include "AgentLogs/AgentLogRecords.h"

#include "AgentLogs/RawJSONScanner.h"
#include "Support/UnicodeCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <memory>
#include <string_view>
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
    // Cleared first, so an absent, null or refused member leaves nothing behind from an earlier
    // use of `out`.
    out.reset();
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined()) return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (v.isString()) out = v.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.isBool()) out = v.toBool();
    } else {
        // A new kind T stops the build here instead of being silently read as an object.
        static_assert(std::is_same_v<T, QJsonObject>);
        if (v.isObject()) out = v.toObject();
    }
    // For "cwd": 5 a strict read returns false and a lenient one true, both with `out` empty. A
    // true result therefore does not mean that a value was found; callers that need one test `out`
    // as well.
    return out.has_value() || reading == Reading::lenient;
}

// A string gives its text; a number, object or other kind gives an empty value, the same as a
// missing member, so callers cannot tell the two apart.
Loose loose(const QJsonObject& o, QLatin1String key)
{
    Loose l;
    member(o, key, Reading::lenient, l.value);
    return l;
}

// None for an element that is not an object, has no string "type" (null counts as missing), or has
// a "text" of another kind. A "name" of the wrong kind is tolerated. One none makes readContent
// give up the digest of the whole array.
std::optional<Block> readContentBlock(const QJsonValue& v)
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

// The names of the elements the agents put into a user's message.
constexpr std::u16string_view agentElements[] = {
    u"ide_opened_file",      u"ide_selection",        u"ide_diagnostics",      u"system-reminder",
    u"command-name",         u"command-message",      u"command-args",         u"command-contents",
    u"local-command-stdout", u"local-command-stderr", u"local-command-caveat", u"bash-input",
    u"bash-stdout",          u"bash-stderr",          u"user-prompt-submit-hook", u"user-memory-input",
    u"environment_context",  u"user_instructions",    u"user_shell_command",   u"turn_aborted",
};

// Where the agents' element that opens at `from` ends: after its closing tag
// (the same name opened inside it closes first), or at the end of the text
// when it stays open; -1 when none opens there.
qsizetype agentElementEnd(QStringView text, qsizetype from)
{
    // The bounds test comes first because afterAgentMarkup passes text.size() once it has skipped
    // to the end.
    if (from >= text.size() || text[from] != u'<') return -1;
    for (const std::u16string_view element : agentElements) {
        const QStringView name(element.data(), qsizetype(element.size()));
        if (!text.sliced(from + 1).startsWith(name)) continue;
        const qsizetype afterName = from + 1 + name.size();
        // The name must end here, so "<command-names>" does not count as "command-name". A text
        // cut off right after the name does count as an opening, and then runs to the end for want
        // of a closing tag.
        if (afterName < text.size() && text[afterName] != u'>' && !text[afterName].isSpace()) continue;
        const QString open = QLatin1Char('<') + name.toString();
        const QString close = QStringLiteral("</") + name.toString() + QLatin1Char('>');
        // Openings and closings are each searched once, left to right: a
        // long hostile text costs one pass.
        int depth = 1;
        // `at` is where the next closing tag is looked for and `opening` is the next candidate for
        // a nested opening. Both only move forward. In
        // "<bash-input>a<bash-input>b</bash-input></bash-input>c" the inner opening raises depth
        // to 2, the two closings bring it to 0, and the result is the position of "c".
        qsizetype at = afterName;
        qsizetype opening = text.indexOf(open, afterName);
        while (depth > 0) {
            const qsizetype closing = text.indexOf(close, at);
            if (closing < 0) return text.size();
            for (; opening >= 0 && opening < closing; opening = text.indexOf(open, opening + open.size())) {
                const qsizetype next = opening + open.size();
                // `open` has no closing bracket, so it also matches longer names that begin the
                // same way; those must not raise the depth, since their closing tags would not
                // lower it.
                if (next >= text.size() || text[next] == u'>' || text[next].isSpace()) ++depth;
            }
            --depth;
            at = closing + close.size();
        }
        return at;
    }
    return -1;
}

// Whether the text holds the agents' elements and nothing else but white space.
bool onlyAgentMarkup(QStringView text)
{
    // The size comparison requires that at least one element was removed. Without it, an empty or
    // blank text would count as markup.
    const QStringView rest = afterAgentMarkup(text);
    return rest.size() < text.size() && rest.trimmed().isEmpty();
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
    // A number, bool or object ends here with the default digest, which still differs from none:
    // the content was present.
    if (!v.isArray()) return c;
    const QJsonArray array = v.toArray();
    std::vector<Block> blocks;
    blocks.reserve(static_cast<size_t>(array.size()));
    for (const QJsonValue& element : array) {
        std::optional<Block> b = readContentBlock(element);
        // All blocks are read before anything is derived from them, so one bad block leaves no
        // half-filled title or call list.
        if (!b) return c;
        blocks.push_back(std::move(*b));
    }
    // An array starts out as a prompt, even an empty one, and a single "tool_result" block
    // anywhere in it takes that back. Title and calls are still gathered in that case.
    c.isPrompt = true;
    bool titled = false;
    for (const Block& b : blocks) {
        if (b.type == QLatin1String("tool_result")) c.isPrompt = false;
        // A block of the agents' own markup alone (an IDE's opened file or
        // selection before the prompt) holds none of the user's words.
        if (!titled && b.text && !onlyAgentMarkup(*b.text)) {
            // The first text block that is not pure markup settles the title, even when its title
            // turns out empty; later blocks do not replace it.
            c.title = firstLineTitle(*b.text);
            titled = true;
        }
        // Content blocks carry just a name for the classifier, so namespace, call type and input
        // are passed as absent. Server tools skip the classifier and count as real work.
        if (b.type == QLatin1String("tool_use"))
            c.calls.push_back(classifyToolCall(b.name.value, std::nullopt, std::nullopt, std::nullopt));
        else if (b.type == QLatin1String("server_tool_use"))
            c.calls.push_back(ToolCall::other);
    }
    return c;
}

// Fills the chain as deep as the JSON goes and stops at the first level that is missing or not an
// object. A plain string gives a Source without a sub-agent, while null or missing gives no
// Source.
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

// The strict members decide whether the payload is accepted; None here makes Record::fromObject
// drop the whole line. The members after them cannot fail it, so an unexpected "content" or
// "source" costs that value alone.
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
        // "git": {"branch": 7} rejects the payload, whereas "git": {} is accepted with no branch.
        if (!member(*git, QLatin1String("branch"), Reading::strict, p.git->branch)) return std::nullopt;
    }
    p.content = readContent(o.value(QLatin1String("content")));
    p.source = readSource(o.value(QLatin1String("source")));
    p.name = loose(o, QLatin1String("name"));
    p.namespace_ = loose(o, QLatin1String("namespace"));
    p.input = loose(o, QLatin1String("input"));
    return p;
}

// Used both for a nested "context" object and for the event's data object itself, which may carry
// the same two members directly.
CopilotContext readContext(const QJsonObject& o)
{
    CopilotContext c;
    member(o, QLatin1String("cwd"), Reading::lenient, c.cwd);
    member(o, QLatin1String("branch"), Reading::lenient, c.branch);
    return c;
}

// The members of an object that a reader looks at. A member with a shape of
// its own is cut down the same way when it is an object (`object`) or an
// array of objects (`elements`); any other value is kept whole.
struct Shape;
// With both pointers null the value is copied unchanged. The pointers and the member arrays are
// not owned, so they must refer to objects that outlive the shape, as the constants below do.
struct KeptMember {
    std::string_view key;
    const Shape* object = nullptr;
    const Shape* elements = nullptr;
};
struct Shape {
    const KeptMember* members;
    size_t count;

    // A linear search that compares the key's raw bytes, so an escaped spelling of a listed key is
    // not found; cutDown handles such keys separately.
    const KeptMember* find(std::string_view key) const
    {
        for (size_t i = 0; i < count; ++i)
            if (members[i].key == key) return &members[i];
        return nullptr;
    }
};

// Takes the count from the array itself, so adding a member to a table needs no second edit.
template <size_t N>
constexpr Shape shapeOf(const KeptMember (&members)[N])
{
    return Shape{members, N};
}

constexpr KeptMember blockMembers[]{{"type"}, {"text"}, {"name"}};
constexpr Shape blockShape = shapeOf(blockMembers);
// "content" has an element shape but no object shape: array elements are cut to the block members,
// while a string content is copied whole.
constexpr KeptMember messageMembers[]{{"content", nullptr, &blockShape}};
constexpr Shape messageShape = shapeOf(messageMembers);
// The payload's "message" is left out because Payload has no field for it; PromptRecord decodes
// the line again with its own shape to get it.
constexpr KeptMember payloadMembers[]{{"id"}, {"cwd"}, {"parent_thread_id"}, {"type"}, {"role"}, {"git"},
                                      {"content", nullptr, &blockShape}, {"source"}, {"name"}, {"namespace"},
                                      {"input"}};
constexpr Shape payloadShape = shapeOf(payloadMembers);
constexpr KeptMember recordMembers[]{{"type"}, {"timestamp"}, {"sessionId"}, {"cwd"}, {"gitBranch"},
                                     {"isSidechain"}, {"isMeta"}, {"promptSource"}, {"customTitle"},
                                     {"message", &messageShape}, {"payload", &payloadShape}};
constexpr Shape recordShape = shapeOf(recordMembers);
constexpr KeptMember promptPayloadMembers[]{{"message"}};
constexpr Shape promptPayloadShape = shapeOf(promptPayloadMembers);
constexpr KeptMember promptMembers[]{{"payload", &promptPayloadShape}};
constexpr Shape promptShape = shapeOf(promptMembers);
constexpr KeptMember copilotDataMembers[]{{"sessionId"}, {"context"}, {"cwd"}, {"branch"}, {"content"}, {"source"},
                                          {"isAutopilotContinuation"}, {"toolName"}, {"mcpServerName"}};
constexpr Shape copilotDataShape = shapeOf(copilotDataMembers);
constexpr KeptMember copilotMembers[]{{"type"}, {"timestamp"}, {"agentId"}, {"data", &copilotDataShape}};
constexpr Shape copilotShape = shapeOf(copilotMembers);

// Appends the value at p to `out`, cut down to the shapes; its end, or -1
// when the scanner's strict reading refuses it.
qint64 cutDown(const RawJSONScanner& j, const char* data, qint64 p, int depth, const Shape* object,
               const Shape* elements, QByteArray& out)
{
    // A value whose kind does not fit the given shape falls through to the plain copy at the end,
    // so the strict readers still see the wrong kind and can reject it.
    const std::optional<RawJSONKind> kind = p < j.size() ? j.kind(p, p + 1) : std::nullopt;
    if (object && kind == RawJSONKind::object()) {
        out += '{';
        bool first = true;
        const qint64 end = j.walkValidObject(p, depth, [&](const StringSpan& key, qint64 vs) -> qint64 {
            // A key with an escape may decode to a read one: kept whole.
            const KeptMember* kept = key.hasBackslash ? nullptr
                : object->find(std::string_view(data + key.contentStart, size_t(key.closingQuote - key.contentStart)));
            // An unlisted value is dropped but still validated, so broken JSON inside it refuses
            // the line. Returning before the comma is written keeps the output well formed:
            // {"type":"user","x":1,"cwd":"/a"} becomes {"type":"user","cwd":"/a"}.
            if (!kept && !key.hasBackslash) return j.validValue(vs, depth + 1);
            if (!first) out += ',';
            first = false;
            // Starts one byte early and takes two more to include the quotes. For {"type": the
            // content starts at 2 and the closing quote is at 6, so 6 bytes are copied from offset
            // 1.
            out.append(data + key.contentStart - 1, key.closingQuote - key.contentStart + 2);
            out += ':';
            if (kept) return cutDown(j, data, vs, depth + 1, kept->object, kept->elements, out);
            const qint64 ve = j.validValue(vs, depth + 1);
            if (ve >= 0) out.append(data + vs, ve - vs);
            return ve;
        });
        out += '}';
        return end;
    }
    if (elements && kind == RawJSONKind::array()) {
        out += '[';
        bool first = true;
        const qint64 end = j.walkValidArray(p, depth, [&](qint64 es) -> qint64 {
            if (!first) out += ',';
            first = false;
            // The element shape becomes the object shape one level down. Elements that are not
            // objects are copied whole, not dropped, so readContentBlock still meets them and
            // refuses the array.
            return cutDown(j, data, es, depth + 1, elements, nullptr, out);
        });
        out += ']';
        return end;
    }
    const qint64 end = j.validValue(p, depth);
    // On a refusal `out` may already hold part of the value, so a negative result means that the
    // buffer must be thrown away.
    if (end >= 0) out.append(data + p, end - p);
    return end;
}

// The line's object with only the members of `shape`, when the scanner's
// strict reading accepts the whole line. What it accepts the decoder
// accepts as well, and the decoder reads the kept members, repeats and
// order included, as it would in the whole line: the readers see the same
// values while the decoder skips what they never look at.
std::optional<QJsonObject> readEssentials(QByteArrayView line, const Shape& shape)
{
    const RawJSONScanner j(line.data(), static_cast<qint64>(line.size()));
    const qint64 start = j.skipWhitespace(0);
    QByteArray cut;
    // The capacity starts at no more than 4096 bytes, since a very long line may shrink to little;
    // the buffer grows when more is kept.
    cut.reserve(std::min<qsizetype>(line.size(), 4096));
    const qint64 end = start < j.size() && line[start] == '{' ? cutDown(j, line.data(), start, 0, &shape, nullptr, cut) : -1;
    // A refused line, or one with anything but white space after the object, goes to the decoder
    // uncut. The scanner can therefore be stricter than the decoder without causing a line to be
    // lost.
    if (end < 0 || j.skipWhitespace(end) != j.size()) return readObject(line);
    return readObject(cut);
}

} // namespace

std::optional<QJsonObject> readObject(QByteArrayView line)
{
    if (line.isEmpty()) return std::nullopt;
    QJsonParseError error;
    // fromRawData wraps the caller's bytes without copying them, so `line` has to stay valid until
    // the parse is done. A top-level array parses but is turned down by the object test.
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
    const std::optional<QJsonObject> o = readEssentials(line, recordShape);
    return o ? fromObject(*o) : std::nullopt;
}

// Strict members are read first and any wrong kind ends the read. "type" is also required to be
// present, so a null type fails here although member() accepts it as absent.
std::optional<Record> Record::fromObject(const QJsonObject& object)
{
    const QJsonObject* o = &object;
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
    // A message object without "content" still gives a Message, with its content absent; consumers
    // have to test both levels.
    if (message) r.message = Message{readContent(message->value(QLatin1String("content")))};
    if (payload) {
        r.payload = readPayload(*payload);
        if (!r.payload) return std::nullopt;
    }
    return r;
}

std::optional<PromptRecord> PromptRecord::decode(QByteArrayView line)
{
    const std::optional<QJsonObject> o = readEssentials(line, promptShape);
    return o ? fromObject(*o) : std::nullopt;
}

// Stricter than member(): null or missing fails too, because a record without its text is of no
// use to the caller.
std::optional<PromptRecord> PromptRecord::fromObject(const QJsonObject& object)
{
    const QJsonObject* o = &object;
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

// The prefix matches the ids that consumeCodex builds, so a row of the index can be matched to its
// session.
QString CodexIndexRow::sessionID() const { return QStringLiteral("codex:") + id; }

QString CodexIndexRow::title() const { return firstCharacters(thread_name, maxTitleCharacters); }

std::optional<CopilotEvent> CopilotEvent::decode(QByteArrayView line)
{
    const std::optional<QJsonObject> o = readEssentials(line, copilotShape);
    return o ? fromObject(*o) : std::nullopt;
}

// A missing "type" is accepted here, and consumeCopilot drops such an event. The members inside
// "data" are read leniently, so an odd value there costs that member and not the event.
std::optional<CopilotEvent> CopilotEvent::fromObject(const QJsonObject& object)
{
    const QJsonObject* o = &object;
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
    // The presence of the key decides, not its kind: "cwd": null still gives a directory with an
    // absent cwd, while a data object with just "branch" gives none.
    if (data->contains(QLatin1String("cwd"))) d.directory = readContext(*data);
    d.content = loose(*data, QLatin1String("content"));
    d.source = loose(*data, QLatin1String("source"));
    member(*data, QLatin1String("isAutopilotContinuation"), Reading::lenient, d.isAutopilotContinuation);
    d.toolName = loose(*data, QLatin1String("toolName"));
    d.mcpServerName = loose(*data, QLatin1String("mcpServerName"));
    e.data = std::move(d);
    return e;
}

QStringView afterAgentMarkup(QStringView text)
{
    qsizetype after = 0;
    for (;;) {
        // White space is skipped on a trial basis: `after` moves only when an element follows. A
        // text without elements so keeps its leading white space, and so does the text behind the
        // last element. Every element found ends past its start, so the loop finishes.
        qsizetype from = after;
        while (from < text.size() && text[from].isSpace()) ++from;
        const qsizetype end = agentElementEnd(text, from);
        if (end < 0) return text.sliced(after);
        after = end;
    }
}

QString firstLineTitle(const QString& whole)
{
    QStringView words = afterAgentMarkup(whole);
    // Leading white space is removed only if markup was, so "<command-name>x</command-name> Fix"
    // gives "Fix" while a plain "  Fix" keeps its spaces.
    if (words.size() < whole.size())
        while (!words.isEmpty() && words.front().isSpace()) words = words.sliced(1);
    const QStringView text = words;
    const qsizetype n = text.size();
    qsizetype start = 0;
    // Runs to n inclusive so that a last line without a line feed also ends. In "\n\nFix\nmore"
    // the two empty lines move start to 2, and the line feed at 5 yields "Fix".
    for (qsizetype i = 0; i <= n; ++i) {
        const bool lineEnd = i == n || (text[i] == u'\n' && !(i > 0 && text[i - 1] == u'\r'));
        if (!lineEnd) continue;
        if (i > start) return firstCharacters(text.sliced(start, i - start).toString(), maxTitleCharacters);
        start = i + 1;
    }
    return QString();
}

} // namespace QuorvelKit::AgentLogRecords
