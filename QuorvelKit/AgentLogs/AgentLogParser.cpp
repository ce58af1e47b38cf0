/*
 * Holds what the lines of one agent log have built up so far: sessions, open turns and titles.
 * `consume` passes each line to the handler of the parser's source, for Claude Code and Codex
 * after a quick scan has had the chance to settle it. Sessions are handed out as copies with their
 * final titles, so reading can go on from the unchanged state. `toStored` and `fromStored` mirror
 * each other, and a field added to the state has to be carried through both, and through the
 * comparison, to survive a restore.
 */
#include "AgentLogs/AgentLogParser.h"

#include "Coding/ISO8601Reader.h"

#include <algorithm>

namespace QuorvelKit {

namespace {

// Measures the encoded length, not the number of UTF-16 units: "é" counts as 2.
qint64 utf8Bytes(const QString& s) { return static_cast<qint64>(s.toUtf8().size()); }

// A missing key and a value of another kind both give null, so `fromStored` can refuse either with
// one test.
const PlistValue::Dictionary* dictionaryMember(const PlistValue& stored, const QString& key)
{
    const PlistValue* v = stored.member(key);
    return v ? v->asDictionary() : nullptr;
}

} // namespace

// Written out because titles compare through `UnicodeText::equal`, which a defaulted comparison
// would not use. Both titles are known to be present or absent together before they are
// dereferenced.
bool operator==(const AgentLogParser::Turn& a, const AgentLogParser::Turn& b)
{
    if (a.touch != b.touch || a.callsOnlyOwn != b.callsOnlyOwn || a.title.has_value() != b.title.has_value())
        return false;
    return !a.title || UnicodeText::equal(*a.title, *b.title);
}

namespace {

// Iteration order does not matter: keys are unique, so with equal sizes and each entry of `a`
// matched in `b`, there is no room for an extra entry in `b`.
template <typename Map, typename Equal>
bool sameMaps(const Map& a, const Map& b, Equal equal)
{
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end() || !equal(value, it->second)) return false;
    }
    return true;
}

} // namespace

bool operator==(const AgentLogParser& a, const AgentLogParser& b)
{
    if (a.source != b.source || a.currentID.has_value() != b.currentID.has_value()) return false;
    if (a.currentID && !UnicodeText::equal(*a.currentID, *b.currentID)) return false;
    return a.titleFinished == b.titleFinished
        && sameMaps(a.sessions, b.sessions, [](const AgentSession& x, const AgentSession& y) { return x == y; })
        && sameMaps(a.customTitles, b.customTitles, UnicodeTextEqual{})
        && sameMaps(a.turns, b.turns, [](const AgentLogParser::Turn& x, const AgentLogParser::Turn& y) { return x == y; });
}

void AgentLogParser::consume(QByteArrayView line)
{
    if (source == AgentSource::copilot) {
        consumeCopilot(line);
        return;
    }
    // A declined line leaves the state untouched, so the full decode can start afresh on the same
    // bytes. An accepted line must be completely settled, because nothing after this looks at it
    // again.
    if (readsQuickly && consumeQuickly(line)) return;
    const std::optional<Record> record = Record::decode(line);
    // A line that does not decode is dropped without an error, and reading carries on with the
    // next one.
    if (!record) return;
    if (source == AgentSource::claude) consumeClaude(*record);
    else consumeCodex(*record, line);
}

std::optional<QuorvelAPI::Instant> AgentLogParser::parseTimestamp(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    return parseTimestamp(QStringView(*text));
}

std::optional<QuorvelAPI::Instant> AgentLogParser::parseTimestamp(QStringView text)
{
    // Microseconds; "Z" in upper case only; ±hhmm only after a fraction.
    constexpr QuorvelAPI::ISO8601Rules logs{.fractionDigits = 6, .lowerCaseZ = false,
                                            .compactOffsetNeedsFraction = true};
    return QuorvelAPI::readISO8601(text, logs);
}

// `cwd` counts only when the session is created; an existing session keeps the folder it has. The
// returned reference survives later insertions, since an unordered_map does not move its elements
// when it rehashes, but not the removal of that session.
AgentSession& AgentLogParser::ensureSession(const QString& id, const QString& cwd)
{
    auto it = sessions.find(id);
    if (it == sessions.end()) it = sessions.emplace(id, AgentSession{id, source, std::nullopt, cwd, {}, {}, {}}).first;
    return it->second;
}

void AgentLogParser::startTurn(qint64 index, const QString& id, std::optional<QString> title)
{
    // Replaces the session's previous turn, so at most one is open per session, and resets
    // `callsOnlyOwn` to false.
    turns.insert_or_assign(id, Turn{index, false, std::move(title)});
}

std::vector<AgentSession> AgentLogParser::collectSessions() const
{
    std::vector<AgentSession> list;
    list.reserve(sessions.size());
    for (const auto& [id, session] : sessions) {
        // Titles are settled on this copy. The stored session keeps its own title, so the lines
        // that follow continue from what the log itself gave.
        list.push_back(session);
        const auto custom = customTitles.find(id);
        // A custom title is taken as it is and skips the markup test below.
        if (custom != customTitles.end()) list.back().title = custom->second;
        // A state an earlier reader stored may hold a title taken from the
        // agents' own markup; it gives the words after it, if any.
        else if (AgentLogRecords::afterAgentMarkup(session.title).size() < session.title.size())
            list.back().title = firstLineTitle(session.title);
    }
    return list;
}

std::vector<AgentSession> AgentLogParser::sortedSessions() const
{
    std::vector<AgentSession> list = collectSessions();
    // The map's iteration order can differ between equal parsers; sorting by id gives them the
    // same list.
    std::sort(list.begin(), list.end(),
              [](const AgentSession& a, const AgentSession& b) { return UnicodeText::compare(a.id, b.id) < 0; });
    return list;
}

qint64 AgentLogParser::cacheCost() const
{
    // A fixed base, then for each map or set entry a flat share plus 2 per UTF-8 byte of its
    // texts. A parser holding nothing but one finished title with a 36-byte id costs 512 + 64 + 72
    // = 648.
    qint64 cost = 512;
    for (const auto& [id, session] : sessions) cost += session.cacheCost();
    for (const auto& [id, title] : customTitles) cost += 128 + 2 * (utf8Bytes(id) + utf8Bytes(title));
    for (const QString& id : titleFinished) cost += 64 + 2 * utf8Bytes(id);
    for (const auto& [id, turn] : turns) cost += 96 + 2 * (utf8Bytes(id) + (turn.title ? utf8Bytes(*turn.title) : 0));
    return cost;
}

PlistValue AgentLogParser::toStored() const
{
    PlistValue::Dictionary storedSessions;
    for (const auto& [id, session] : sessions) storedSessions.emplace(id, session.toStored());

    // Sorted so that equal states store this array in the same order, which the set itself does
    // not promise. The ids are copies, so moving them out below leaves `titleFinished` intact.
    std::vector<QString> finished(titleFinished.begin(), titleFinished.end());
    std::sort(finished.begin(), finished.end(), UnicodeTextLess{});
    PlistValue::Array storedFinished;
    storedFinished.reserve(finished.size());
    for (QString& id : finished) storedFinished.push_back(PlistValue::string(std::move(id)));

    PlistValue::Dictionary storedTitles;
    for (const auto& [id, title] : customTitles) storedTitles.emplace(id, PlistValue::string(title));

    PlistValue::Dictionary storedTurns;
    for (const auto& [id, turn] : turns) {
        PlistValue::Dictionary t;
        t.emplace(QStringLiteral("touch"), PlistValue::integer(turn.touch));
        t.emplace(QStringLiteral("callsOnlyOwn"), PlistValue::boolean(turn.callsOnlyOwn));
        // An absent title is stored by leaving out its key, and `fromStored` reads a missing key
        // as none. `currentID` is treated the same way.
        if (turn.title) t.emplace(QStringLiteral("title"), PlistValue::string(*turn.title));
        storedTurns.emplace(id, PlistValue::dictionary(std::move(t)));
    }

    PlistValue::Dictionary d;
    d.emplace(QStringLiteral("source"), PlistValue::string(AgentSources::name(source)));
    d.emplace(QStringLiteral("sessions"), PlistValue::dictionary(std::move(storedSessions)));
    if (currentID) d.emplace(QStringLiteral("currentID"), PlistValue::string(*currentID));
    d.emplace(QStringLiteral("titleFinished"), PlistValue::array(std::move(storedFinished)));
    d.emplace(QStringLiteral("customTitles"), PlistValue::dictionary(std::move(storedTitles)));
    d.emplace(QStringLiteral("turns"), PlistValue::dictionary(std::move(storedTurns)));
    return PlistValue::dictionary(std::move(d));
}

// All or nothing: the parser is filled locally and returned only once each value has passed, so a
// damaged state gives none instead of a partial parser. `currentID`, `turns` and a turn's title
// may be missing, but when present with the wrong kind they refuse the whole state.
std::optional<AgentLogParser> AgentLogParser::fromStored(const PlistValue& stored)
{
    const PlistValue* sourceValue = stored.member(QStringLiteral("source"));
    const QString* sourceName = sourceValue ? sourceValue->asString() : nullptr;
    const PlistValue::Dictionary* storedSessions = dictionaryMember(stored, QStringLiteral("sessions"));
    const PlistValue* finishedValue = stored.member(QStringLiteral("titleFinished"));
    const PlistValue::Array* finished = finishedValue ? finishedValue->asArray() : nullptr;
    const PlistValue::Dictionary* titles = dictionaryMember(stored, QStringLiteral("customTitles"));
    if (!sourceName || !storedSessions || !finished || !titles) return std::nullopt;
    // An unknown source name is refused; falling back to a default would send later lines to the
    // wrong handler.
    const std::optional<AgentSource> source = AgentSources::fromName(*sourceName);
    if (!source) return std::nullopt;

    AgentLogParser parser(*source);
    for (const auto& [id, value] : *storedSessions) {
        std::optional<AgentSession> session = AgentSession::fromStored(value);
        if (!session) return std::nullopt;
        parser.sessions.insert_or_assign(id, std::move(*session));
    }
    if (const PlistValue* current = stored.member(QStringLiteral("currentID"))) {
        const QString* text = current->asString();
        if (!text) return std::nullopt;
        parser.currentID = *text;
    }
    for (const PlistValue& v : *finished) {
        const QString* id = v.asString();
        if (!id) return std::nullopt;
        parser.titleFinished.insert(*id);
    }
    for (const auto& [id, value] : *titles) {
        const QString* title = value.asString();
        if (!title) return std::nullopt;
        parser.customTitles.insert_or_assign(id, *title);
    }
    // A state without this key restores with no open turns. `toStored` writes the key even then,
    // as an empty dictionary.
    if (const PlistValue* turnsValue = stored.member(QStringLiteral("turns"))) {
        const PlistValue::Dictionary* storedTurns = turnsValue->asDictionary();
        if (!storedTurns) return std::nullopt;
        for (const auto& [id, value] : *storedTurns) {
            const PlistValue* touch = value.member(QStringLiteral("touch"));
            const PlistValue* only = value.member(QStringLiteral("callsOnlyOwn"));
            const std::optional<qint64> index = touch ? touch->asInteger() : std::nullopt;
            const std::optional<bool> callsOnlyOwn = only ? only->asBoolean() : std::nullopt;
            // Tests whether the values are there, not what they are: a touch of 0 and a false
            // `callsOnlyOwn` are both valid.
            if (!index || !callsOnlyOwn) return std::nullopt;
            Turn turn{*index, *callsOnlyOwn, std::nullopt};
            if (const PlistValue* title = value.member(QStringLiteral("title"))) {
                const QString* text = title->asString();
                if (!text) return std::nullopt;
                turn.title = *text;
            }
            parser.turns.insert_or_assign(id, std::move(turn));
        }
    }
    return parser;
}

} // namespace QuorvelKit
