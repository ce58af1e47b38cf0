#include "AgentLogs/AgentLogParser.h"
#include "AgentLogs/RawJSONScanner.h"

#include <array>

namespace QuorvelKit {

namespace {

using Range = std::pair<qint64, qint64>;

// What the scan takes from one object. `settleable` is cleared by any doubt:
// an escaped key, a read key that repeats (a decoder keeps only its last
// occurrence), a taken value of an unexpected kind, or a taken string that
// is not plain and well-formed UTF-8 (the reader refuses ill-formed bytes,
// while a plain string would replace them).
struct Findings {
    bool settleable = true;

    void doubt() { settleable = false; }

    // A repeat of the key numbered `slot`.
    template <size_t N>
    bool repeats(std::array<int, N>& seen, size_t slot)
    {
        if (++seen[slot] > 1) doubt();
        return seen[slot] > 1;
    }
};

// A plain string (taken) or null (ignored); anything else is a doubt.
void takeString(const RawJSONScanner& j, qint64 vs, qint64 ve, Findings& f, std::optional<QString>& out)
{
    out.reset();
    const std::optional<RawJSONKind> kind = j.kind(vs, ve);
    if (kind && kind->type == RawJSONKind::Null) return;
    std::optional<QString> text = j.plainString(vs, ve);
    if (!text || !j.isWellFormedUTF8(vs + 1, ve - 1)) {
        f.doubt();
        return;
    }
    out = std::move(text);
}

void takeBool(const RawJSONScanner& j, qint64 vs, qint64 ve, Findings& f, std::optional<bool>& out)
{
    out.reset();
    const std::optional<RawJSONKind> kind = j.kind(vs, ve);
    if (kind && kind->type == RawJSONKind::Null) return;
    if (!kind || kind->type != RawJSONKind::Bool) {
        f.doubt();
        return;
    }
    out = kind->boolValue;
}

void takeObject(const RawJSONScanner& j, qint64 vs, qint64 ve, Findings& f, std::optional<Range>& out)
{
    out.reset();
    const std::optional<RawJSONKind> kind = j.kind(vs, ve);
    if (kind && kind->type == RawJSONKind::Null) return;
    if (!kind || kind->type != RawJSONKind::Object) {
        f.doubt();
        return;
    }
    out = Range{vs, ve};
}

bool isStringOrNull(const RawJSONScanner& j, qint64 vs, qint64 ve)
{
    const std::optional<RawJSONKind> kind = j.kind(vs, ve);
    return kind && (kind->type == RawJSONKind::String || kind->type == RawJSONKind::Null);
}

bool keyIs(const RawJSONScanner& j, const StringSpan& key, std::string_view word)
{
    return j.matches(key.contentStart, key.closingQuote, word);
}

// A message object: read to its end, plain keys, "content" at most once,
// and the outcome of the two block checks on that content.
struct MessageScan {
    bool plain = false;
    bool contentIsArray = false;
    bool toolResult = false; // an array of well-formed blocks with a tool result
    bool toolCall = false;   // a block that can be a tool call
};

// The payload's first level and its "git" object.
struct PayloadScan : Findings {
    std::optional<QString> type, role;
};

struct TopLevel : Findings {
    std::optional<QString> type, timestamp, sessionId, cwd, gitBranch, promptSource;
    std::optional<bool> isSidechain, isMeta;
    std::optional<Range> message, payload;
    MessageScan messageScan;  // when `message` is an object
    PayloadScan payloadScan;  // when `payload` is an object
};

// The members of one content block that the block checks look at.
struct BlockFields {
    bool isObject = false;
    bool plainKeys = true;
    int typeCount = 0;
    std::optional<StringSpan> type; // the last "type", when a string without escapes
    bool textAcceptable = true;     // every "text" is a string or null
};

bool blockTypeIs(const RawJSONScanner& j, const BlockFields& f, std::string_view literal)
{
    return f.type && j.matches(f.type->contentStart, f.type->closingQuote, literal);
}

// One content block at p, read once.
qint64 readBlockFields(const RawJSONScanner& j, qint64 p, int depth, BlockFields& f)
{
    if (p >= j.size() || j.kind(p, p + 1) != RawJSONKind::object()) return j.validValue(p, depth);
    f.isObject = true;
    return j.walkValidObject(p, depth, [&](const StringSpan& key, qint64 vs) -> qint64 {
        const qint64 ve = j.validValue(vs, depth + 1);
        if (ve < 0) return -1;
        if (key.hasBackslash) {
            f.plainKeys = false;
        } else if (keyIs(j, key, "type")) {
            ++f.typeCount;
            StringSpan span;
            f.type.reset();
            if (j.validString(vs, span) == ve && !span.hasBackslash) f.type = span;
        } else if (keyIs(j, key, "text")) {
            if (!isStringOrNull(j, vs, ve)) f.textAcceptable = false;
        }
        return ve;
    });
}

// The message object at p, its content's blocks checked on the way.
qint64 readMessage(const RawJSONScanner& j, qint64 p, MessageScan& m)
{
    bool plainKeys = true;
    int contents = 0;
    const qint64 end = j.walkValidObject(p, 1, [&](const StringSpan& key, qint64 vs) -> qint64 {
        if (key.hasBackslash) plainKeys = false;
        if (key.hasBackslash || !keyIs(j, key, "content")) return j.validValue(vs, 2);
        ++contents;
        m.contentIsArray = false;
        m.toolResult = m.toolCall = false;
        if (vs >= j.size() || j.kind(vs, vs + 1) != RawJSONKind::array()) return j.validValue(vs, 2);
        m.contentIsArray = true;
        bool wellFormed = true, result = false, call = false;
        const qint64 ve = j.walkValidArray(vs, 2, [&](qint64 es) -> qint64 {
            BlockFields f;
            const qint64 ee = readBlockFields(j, es, 3, f);
            // A repeated "type" may be read either way by a decoder: in doubt,
            // not well-formed. One plain "type" also makes the object non-empty.
            const bool sound = f.isObject && f.plainKeys && f.typeCount == 1 && f.type;
            if (!sound || !f.textAcceptable) wellFormed = false;
            if (blockTypeIs(j, f, "tool_result")) result = true;
            if (!sound || blockTypeIs(j, f, "tool_use") || blockTypeIs(j, f, "server_tool_use")) call = true;
            return ee;
        });
        m.toolResult = wellFormed && result;
        m.toolCall = call;
        return ve;
    });
    m.plain = end >= 0 && plainKeys && contents <= 1;
    return end;
}

// The payload object at p, with its "git" object.
qint64 readPayloadObject(const RawJSONScanner& j, qint64 p, PayloadScan& ps)
{
    std::array<int, 6> seen{};
    return j.walkValidObject(p, 1, [&](const StringSpan& key, qint64 vs) -> qint64 {
        if (key.hasBackslash) {
            ps.doubt();
            return j.validValue(vs, 2);
        }
        static constexpr std::array<std::string_view, 6> names{"type", "role", "id", "cwd", "parent_thread_id", "git"};
        size_t slot = 0;
        while (slot < names.size() && !keyIs(j, key, names[slot])) ++slot;
        if (slot == names.size() || ps.repeats(seen, slot)) return j.validValue(vs, 2);
        if (slot == 5 && vs < j.size() && j.kind(vs, vs + 1) == RawJSONKind::object()) {
            int branches = 0;
            bool plainKeys = true;
            bool branchOK = true;
            const qint64 ge = j.walkValidObject(vs, 2, [&](const StringSpan& gk, qint64 gs) -> qint64 {
                const qint64 gend = j.validValue(gs, 3);
                if (gend < 0) return -1;
                if (gk.hasBackslash) plainKeys = false;
                else if (keyIs(j, gk, "branch")) {
                    ++branches;
                    if (!isStringOrNull(j, gs, gend)) branchOK = false;
                }
                return gend;
            });
            if (!plainKeys || !branchOK || branches > 1) ps.doubt();
            return ge;
        }
        const qint64 ve = j.validValue(vs, 2);
        if (ve < 0) return -1;
        if (slot == 0) {
            takeString(j, vs, ve, ps, ps.type);
        } else if (slot == 1) {
            takeString(j, vs, ve, ps, ps.role);
        } else if (slot < 5) {
            if (!isStringOrNull(j, vs, ve)) ps.doubt();
        } else if (!(j.kind(vs, ve) == RawJSONKind::null())) {
            ps.doubt(); // a "git" that is neither an object nor null
        }
        return ve;
    });
}

// The line as one non-empty object with nothing but white space around it,
// every byte of it read once and checked as the full decoder would.
bool readTopLevel(const RawJSONScanner& j, QByteArrayView line, TopLevel& f)
{
    const qint64 start = j.skipWhitespace(0);
    if (start >= j.size() || line[start] != '{') return false;

    std::array<int, 11> seen{};
    int members = 0;
    const qint64 end = j.walkValidObject(start, 0, [&](const StringSpan& key, qint64 vs) -> qint64 {
        ++members;
        if (key.hasBackslash) {
            f.doubt();
            return j.validValue(vs, 1);
        }
        static constexpr std::array<std::string_view, 11> names{
            "type", "timestamp", "sessionId", "cwd", "gitBranch", "promptSource",
            "isSidechain", "isMeta", "message", "payload", "customTitle"};
        size_t slot = 0;
        while (slot < names.size() && !keyIs(j, key, names[slot])) ++slot;
        if (slot == names.size() || f.repeats(seen, slot)) return j.validValue(vs, 1);
        const bool isObject = vs < j.size() && j.kind(vs, vs + 1) == RawJSONKind::object();
        qint64 ve;
        if (slot == 8 && isObject) ve = readMessage(j, vs, f.messageScan);
        else if (slot == 9 && isObject) ve = readPayloadObject(j, vs, f.payloadScan);
        else ve = j.validValue(vs, 1);
        if (ve < 0) return -1;
        switch (slot) {
        case 0: takeString(j, vs, ve, f, f.type); break;
        case 1: takeString(j, vs, ve, f, f.timestamp); break;
        case 2: takeString(j, vs, ve, f, f.sessionId); break;
        case 3: takeString(j, vs, ve, f, f.cwd); break;
        case 4: takeString(j, vs, ve, f, f.gitBranch); break;
        case 5: takeString(j, vs, ve, f, f.promptSource); break;
        case 6: takeBool(j, vs, ve, f, f.isSidechain); break;
        case 7: takeBool(j, vs, ve, f, f.isMeta); break;
        case 8: takeObject(j, vs, ve, f, f.message); break;
        case 9: takeObject(j, vs, ve, f, f.payload); break;
        default: f.doubt(); break; // "customTitle", whatever its value
        }
        return ve;
    });
    return end >= 0 && j.skipWhitespace(end) == j.size() && members > 0;
}

// The content is an array of well-formed blocks with at least one tool result.
bool passesToolResultCheck(const MessageScan& m) { return m.plain && m.contentIsArray && m.toolResult; }

// No block can be a tool call.
bool passesNoToolCallCheck(const MessageScan& m) { return m.plain && (!m.contentIsArray || !m.toolCall); }

bool settleClaude(AgentLogParser& parser, const TopLevel& f)
{
    const QString& type = *f.type;
    if (type == QLatin1String("custom-title")) return false;
    const bool isUser = type == QLatin1String("user");
    if (!isUser && type != QLatin1String("assistant")) return true;
    if (!f.sessionId || f.payload) return false;
    const std::optional<QuorvelAPI::Instant> date = AgentLogParser::parseTimestamp(f.timestamp);
    if (!date || !f.cwd) return true;

    const bool sidechain = f.isSidechain.value_or(false);
    const bool couldBePrompt = isUser && !sidechain && !f.isMeta.value_or(false)
        && f.promptSource != QLatin1String("system");
    const MessageScan* message = f.message ? &f.messageScan : nullptr;
    if (couldBePrompt) {
        if (!message || !passesToolResultCheck(*message)) return false;
    } else if (message && !message->plain) {
        return false;
    }

    const QString id = QStringLiteral("claude:") + *f.sessionId;
    if (!isUser && !sidechain && message && parser.turns.find(id) != parser.turns.end() && !passesNoToolCallCheck(*message))
        return false;

    AgentSession& session = parser.ensureSession(id, *f.cwd);
    if (!sidechain) session.cwd = *f.cwd;
    if (f.gitBranch) session.branches.insert(*f.gitBranch);
    session.events.push_back(AgentEvent{*date, false});
    return true;
}

bool settleCodex(AgentLogParser& parser, const TopLevel& f)
{
    const QString& type = *f.type;
    if (type == QLatin1String("session_meta")) return false;
    if (!parser.currentID) return true;
    const auto found = parser.sessions.find(*parser.currentID);
    if (found == parser.sessions.end()) return true;
    if (f.message || f.sessionId || f.cwd) return false;

    const PayloadScan& p = f.payloadScan;
    if (f.payload && !p.settleable) return false;

    AgentSession& session = found->second;
    const QString& id = *parser.currentID;
    const bool isEvent = type == QLatin1String("event_msg");
    const bool isItem = type == QLatin1String("response_item");
    if (isEvent && p.type == QLatin1String("user_message") && session.title.isEmpty()) return false;
    bool finishesTitle = false;
    if (isItem && !parser.titleFinished.contains(id)) {
        if (p.role == QLatin1String("user")) return false;
        finishesTitle = p.role == QLatin1String("assistant");
    }
    if (isItem && p.type && p.type->endsWith(QLatin1String("_call")) && parser.turns.find(id) != parser.turns.end()) return false;

    // Everything below is certain: apply.
    if (finishesTitle) parser.titleFinished.insert(id);
    const bool isTouch = isEvent && p.type == QLatin1String("task_started");
    if ((isTouch && !session.parentID) || isItem) {
        if (const std::optional<QuorvelAPI::Instant> date = AgentLogParser::parseTimestamp(f.timestamp)) {
            if (isTouch) parser.startTurn(static_cast<qint64>(session.events.size()), id, std::nullopt);
            session.events.push_back(AgentEvent{*date, isTouch});
        }
    }
    return true;
}

} // namespace

bool AgentLogParser::consumeQuickly(QByteArrayView line)
{
    if (source == AgentSource::copilot) return false;
    const RawJSONScanner j(line.data(), static_cast<qint64>(line.size()));
    TopLevel f;
    if (!readTopLevel(j, line, f) || !f.settleable || !f.type) return false;
    return source == AgentSource::claude ? settleClaude(*this, f) : settleCodex(*this, f);
}

} // namespace QuorvelKit
