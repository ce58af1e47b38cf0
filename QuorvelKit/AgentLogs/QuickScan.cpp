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

struct TopLevel : Findings {
    std::optional<QString> type, timestamp, sessionId, cwd, gitBranch, promptSource;
    std::optional<bool> isSidechain, isMeta;
    std::optional<Range> message, payload;
};

// The line as one non-empty object with nothing but white space around it.
bool readTopLevel(const RawJSONScanner& j, QByteArrayView line, TopLevel& f)
{
    const qint64 start = j.skipWhitespace(0);
    if (start >= j.size() || line[start] != '{') return false;
    const std::optional<qint64> end = j.valueEnd(start);
    if (!end || j.skipWhitespace(*end) != j.size()) return false;

    std::array<int, 11> seen{};
    int members = 0;
    const bool walked = j.forEachMember(start, *end, [&](const StringSpan& key, qint64 vs, qint64 ve) {
        ++members;
        if (key.hasBackslash) {
            f.doubt();
            return;
        }
        static constexpr std::array<std::string_view, 11> names{
            "type", "timestamp", "sessionId", "cwd", "gitBranch", "promptSource",
            "isSidechain", "isMeta", "message", "payload", "customTitle"};
        size_t slot = 0;
        while (slot < names.size() && !keyIs(j, key, names[slot])) ++slot;
        if (slot == names.size()) return;
        if (f.repeats(seen, slot)) return;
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
    });
    return walked && members > 0;
}

// A message object: read to its end, plain keys, "content" at most once.
struct MessageScan {
    bool plain = false;
    std::optional<Range> content;
};

MessageScan scanMessage(const RawJSONScanner& j, Range message)
{
    MessageScan m;
    bool plainKeys = true;
    int contents = 0;
    const bool walked = j.forEachMember(message.first, message.second, [&](const StringSpan& key, qint64 vs, qint64 ve) {
        if (key.hasBackslash) plainKeys = false;
        else if (keyIs(j, key, "content")) {
            ++contents;
            m.content = Range{vs, ve};
        }
    });
    m.plain = walked && plainKeys && contents <= 1;
    return m;
}

bool isArray(const RawJSONScanner& j, Range r)
{
    const std::optional<RawJSONKind> kind = j.kind(r.first, r.second);
    return kind && kind->type == RawJSONKind::Array;
}

// The content is an array of well-formed blocks with at least one tool result.
bool passesToolResultCheck(const RawJSONScanner& j, const MessageScan& m)
{
    if (!m.plain || !m.content || !isArray(j, *m.content)) return false;
    bool wellFormed = true;
    bool found = false;
    return j.scanBlocksForToolResult(m.content->first, m.content->second, wellFormed, found) && wellFormed && found;
}

// No block can be a tool call.
bool passesNoToolCallCheck(const RawJSONScanner& j, const MessageScan& m)
{
    if (!m.plain) return false;
    if (!m.content || !isArray(j, *m.content)) return true;
    bool found = false;
    return j.scanBlocksForToolCall(m.content->first, m.content->second, found) && !found;
}

struct PayloadScan : Findings {
    std::optional<QString> type, role;
};

// The payload's first level and its "git" object.
bool scanPayload(const RawJSONScanner& j, Range payload, PayloadScan& p)
{
    std::array<int, 6> seen{};
    const bool walked = j.forEachMember(payload.first, payload.second, [&](const StringSpan& key, qint64 vs, qint64 ve) {
        if (key.hasBackslash) {
            p.doubt();
            return;
        }
        static constexpr std::array<std::string_view, 6> names{"type", "role", "id", "cwd", "parent_thread_id", "git"};
        size_t slot = 0;
        while (slot < names.size() && !keyIs(j, key, names[slot])) ++slot;
        if (slot == names.size() || p.repeats(seen, slot)) return;
        if (slot == 0) {
            takeString(j, vs, ve, p, p.type);
        } else if (slot == 1) {
            takeString(j, vs, ve, p, p.role);
        } else if (slot < 5) {
            if (!isStringOrNull(j, vs, ve)) p.doubt();
        } else {
            const std::optional<RawJSONKind> kind = j.kind(vs, ve);
            if (kind && kind->type == RawJSONKind::Null) return;
            if (!kind || kind->type != RawJSONKind::Object) {
                p.doubt();
                return;
            }
            int branches = 0;
            bool plainKeys = true;
            bool branchOK = true;
            const bool gitWalked = j.forEachMember(vs, ve, [&](const StringSpan& gk, qint64 gs, qint64 ge) {
                if (gk.hasBackslash) plainKeys = false;
                else if (keyIs(j, gk, "branch")) {
                    ++branches;
                    if (!isStringOrNull(j, gs, ge)) branchOK = false;
                }
            });
            if (!gitWalked || !plainKeys || !branchOK || branches > 1) p.doubt();
        }
    });
    return walked && p.settleable;
}

bool settleClaude(AgentLogParser& parser, const RawJSONScanner& j, const TopLevel& f)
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
    std::optional<MessageScan> message;
    if (f.message) message = scanMessage(j, *f.message);
    if (couldBePrompt) {
        if (!message || !passesToolResultCheck(j, *message)) return false;
    } else if (message && !message->plain) {
        return false;
    }

    const QString id = QStringLiteral("claude:") + *f.sessionId;
    if (!isUser && !sidechain && message && parser.turns.find(id) != parser.turns.end() && !passesNoToolCallCheck(j, *message))
        return false;

    AgentSession& session = parser.ensureSession(id, *f.cwd);
    if (!sidechain) session.cwd = *f.cwd;
    if (f.gitBranch) session.branches.insert(*f.gitBranch);
    session.events.push_back(AgentEvent{*date, false});
    return true;
}

bool settleCodex(AgentLogParser& parser, const RawJSONScanner& j, const TopLevel& f)
{
    const QString& type = *f.type;
    if (type == QLatin1String("session_meta")) return false;
    if (!parser.currentID) return true;
    const auto found = parser.sessions.find(*parser.currentID);
    if (found == parser.sessions.end()) return true;
    if (f.message || f.sessionId || f.cwd) return false;

    PayloadScan p;
    if (f.payload && !scanPayload(j, *f.payload, p)) return false;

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
    return source == AgentSource::claude ? settleClaude(*this, j, f) : settleCodex(*this, j, f);
}

} // namespace QuorvelKit
