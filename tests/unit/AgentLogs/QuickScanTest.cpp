/*
 * Checks that the quick scan, which either settles a log line without full decoding or declines
 * it, does not change what the parser ends up with. Most tests go through scanAgreesWithDecoding,
 * which runs one line both ways from the same starting state. Tables fix which lines are settled,
 * then the fixture logs and random mutations of their lines widen the input. The last test turns
 * to the record decoders and is the only one here that also reads the Copilot log.
 */
#include "AgentLogs/AgentLogParser.h"
#include "AgentLogs/AgentLogRecords.h"
#include "AgentLogs/RawJSONScanner.h"
#include "unit/AgentLogs/ParserCases.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace QuickScanTests {

using namespace ParserCases;
using QuorvelKit::RawJSONScanner;
namespace AgentSources = QuorvelKit::AgentSources;

namespace {

QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Offers the line to the scan on a copy of `base`: a settled line must give
// the state of full decoding, a declined one must leave the state as it was.
// Answers whether the scan settled it.
bool scanAgreesWithDecoding(const AgentLogParser& base, const QByteArray& line)
{
    AgentLogParser quick = base;
    const bool settled = quick.consumeQuickly(line);
    AgentLogParser full = base;
    // Forces full decoding on this side. The flag takes no part in comparing parsers, so `quick`
    // and `full` can still be equal.
    full.readsQuickly = false;
    full.consume(line);
    if (settled) {
        EXPECT_EQ(quick, full) << "settled: " << line.toStdString();
    } else {
        EXPECT_EQ(quick, base) << "declined but changed: " << line.toStdString();
    }
    return settled;
}

// The assistant message on the third line matters: after it the session's title is finished, so
// later user items no longer concern it. The task_started line is what opens a turn; the user
// message alone does not.
AgentLogParser codexSession(bool openTurn)
{
    std::vector<std::string> lines{
        R"({"type":"session_meta","timestamp":"2025-03-01T09:30:00Z","payload":{"id":"x1","cwd":"/w"}})",
        R"({"type":"event_msg","timestamp":"2025-03-01T09:30:00Z","payload":{"type":"user_message","message":"Go"}})",
        R"({"type":"response_item","timestamp":"2025-03-01T09:30:00Z","payload":{"type":"message","role":"assistant","content":[]}})",
    };
    if (openTurn)
        lines.push_back(R"({"type":"event_msg","timestamp":"2025-03-01T09:30:01Z","payload":{"type":"task_started"}})");
    // The scan is off here so that the starting state does not depend on the code under test.
    // Tests call consumeQuickly directly, and this flag does not hold it back.
    return parseLines(AgentSource::codex, lines, false);
}

// Variants of one line: flipped and replaced bytes, truncations, repeated
// keys (the repeat first and last), escapes in keys and values, swapped
// tokens and bytes that are not UTF-8 inside taken strings.
std::vector<QByteArray> mutations(const QByteArray& line, std::mt19937& rng)
{
    std::vector<QByteArray> out;
    if (line.isEmpty()) return out;
    // Draws an index from 0 to n - 1, so n must be at least 1; that is why an empty line returns
    // before this.
    const auto pos = [&](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
    for (int i = 0; i < 6; ++i) {
        QByteArray m = line;
        // Flips one bit. If pos(8) gives 5, the mask is 32 and 'A' (0x41) turns into 'a' (0x61).
        m[pos(m.size())] ^= static_cast<char>(1 << pos(8));
        out.push_back(m);
    }
    // Besides JSON's own signs there are a control character, a byte that UTF-8 never uses (\xFF),
    // a continuation byte without a lead (\x80) and a lead byte that may lack its continuation
    // (\xC3).
    static const char specials[] = {'"', '\\', '{', '}', '[', ']', ',', ':', ' ', '0', 'n', '\x01', '\xFF', '\x80', '\xC3'};
    for (int i = 0; i < 6; ++i) {
        QByteArray m = line;
        m[pos(m.size())] = specials[pos(sizeof specials)];
        out.push_back(m);
    }
    // The length is at most size - 1, so a truncation is never the whole line; it can be empty.
    for (int i = 0; i < 3; ++i) out.push_back(line.left(pos(line.size())));

    static const char* keys[] = {"type", "timestamp", "sessionId", "cwd", "gitBranch", "isSidechain", "isMeta",
                                 "promptSource", "message", "payload", "content", "role", "git", "branch", "id",
                                 "parent_thread_id", "text", "name"};
    static const char* alternatives[] = {"\"tool_result\"", "\"text\"", "\"user\"", "\"assistant\"", "null",
                                         "true", "{}", "[]", "\"x\"", "\"task_started\"", "5"};
    // The scanner reads `line` in place. The offsets it gives stay right because each variant
    // below is made on a copy.
    const RawJSONScanner j(line.constData(), line.size());
    for (const char* key : keys) {
        const QByteArray quoted = QByteArray("\"") + key + "\":";
        // Finds only the first place where the key occurs, which may be in a nested object. A key
        // that the line lacks yields no variants.
        const qsizetype at = line.indexOf(quoted);
        if (at < 0) continue;
        const QByteArray alt = alternatives[pos(std::size(alternatives))];
        // The repeat comes first: "type":"user" becomes "type":null,"type":"user" when null is
        // drawn.
        out.push_back(QByteArray(line).insert(at, quoted + alt + ","));
        // The repeat comes last here, straight after the value's end, as in
        // "type":"user","type":null. If the scanner finds no end to the value, this variant is
        // left out.
        if (const std::optional<qint64> end = j.valueEnd(j.skipWhitespace(at + quoted.size())))
            out.push_back(QByteArray(line).insert(*end, "," + quoted + alt));
        out.push_back(QByteArray(line).replace(at + 1, 1, "\\u00" + QByteArray::number(key[0], 16)));
        // Gives the key a null and hands its old value to an unknown key: "type":"user" becomes
        // "type":null,"_":"user".
        out.push_back(QByteArray(line).replace(at, quoted.size(), quoted + "null,\"_\":"));
        const qsizetype valueAt = at + quoted.size();
        // Only for string values, and the bytes go just inside the opening quote: an invalid byte,
        // half a surrogate pair encoded as UTF-8, a valid escape for 'A', and a raw tab, which
        // JSON does not allow unescaped.
        if (valueAt < line.size() && line[valueAt] == '"') {
            out.push_back(QByteArray(line).insert(valueAt + 1, "\xFF"));
            out.push_back(QByteArray(line).insert(valueAt + 1, "\xED\xA0\x80"));
            out.push_back(QByteArray(line).insert(valueAt + 1, "\\u0041"));
            out.push_back(QByteArray(line).insert(valueAt + 1, "\t"));
        }
    }
    // Exchanges that mostly keep the JSON valid but change its meaning. "Z" to "+02:00" moves
    // 09:30 UTC to 07:30 UTC, and the isMeta entry nulls the flag while its old value passes to
    // "x".
    static const std::pair<const char*, const char*> swaps[] = {
        {"\"user\"", "\"assistant\""},       {"\"assistant\"", "\"user\""},     {"false", "true"},
        {"\"tool_result\"", "\"text\""},     {"\"text\"", "\"tool_use\""},       {"\"tool_use\"", "\"server_tool_use\""},
        {"\"function_call\"", "\"message\""}, {"\"message\"", "\"function_call\""}, {"\"task_started\"", "\"user_message\""},
        {"\"event_msg\"", "\"response_item\""}, {"\"response_item\"", "\"event_msg\""}, {"Z\"", "+02:00\""},
        {"\"main\"", "null"},                {"\"isMeta\":", "\"isMeta\":null,\"x\":"},
    };
    for (const auto& [from, to] : swaps) {
        // Replaces each occurrence in the line, not just the first, so nested and outer values
        // change together.
        if (line.contains(from)) out.push_back(QByteArray(line).replace(from, to));
    }
    return out;
}

} // namespace

TEST(QuickScan, ClaudeTable)
{
    struct Case {
        const char* name;
        std::string line;
        bool settles;
    };
    const std::string textOnly = claudeLine("assistant", R"([{"type":"text","text":"Done."}])");
    // The same "hello" prompt is settled when marked as meta, side chain or system and declined
    // when unmarked, since an unmarked prompt needs its text read. Title keys are declined even
    // when null, and so are escaped keys and values of an unexpected type. A missing cwd or an
    // unreadable date does not stop the scan.
    const Case cases[] = {
        {"text-only assistant", textOnly, true},
        {"tool result", claudeLine("user", R"([{"type":"tool_result","tool_use_id":"t","content":"ok"}])"), true},
        {"meta with plain message keys", prompt("hello", R"(,"isMeta":true)"), true},
        {"side chain prompt", prompt("hello", R"(,"isSidechain":true)"), true},
        {"system prompt source", prompt("hello", R"(,"promptSource":"system")"), true},
        {"other record type", R"({"type":"summary","summary":"x","leafUuid":"u"})", true},
        {"no date", claudeLine("assistant", "[]", "", "not a date"), true},
        {"no cwd", R"({"type":"assistant","sessionId":"s1","timestamp":"2025-03-01T09:30:00Z"})", true},
        {"custom title key", claudeLine("assistant", "[]", R"(,"customTitle":"T")"), false},
        {"custom title null", claudeLine("assistant", "[]", R"(,"customTitle":null)"), false},
        {"custom-title record", R"({"type":"custom-title","customTitle":"T","sessionId":"s1"})", false},
        {"escaped key", R"({"type":"assistant","sessionId":"s1","cw\u0064":"/w","timestamp":"2025-03-01T09:30:00Z"})", false},
        {"isMeta as text", claudeLine("assistant", "[]", R"(,"isMeta":"yes")"), false},
        {"user string content", prompt("hello"), false},
        {"user prompt blocks", claudeLine("user", R"([{"type":"text","text":"hi"}])"), false},
        {"empty object", "{}", false},
        {"array", "[1,2]", false},
        {"no session", R"({"type":"assistant","cwd":"/w","timestamp":"2025-03-01T09:30:00Z"})", false},
        {"payload", claudeLine("assistant", "[]", R"(,"payload":{})"), false},
        {"escaped message key", R"({"type":"assistant","sessionId":"s1","cwd":"/w","timestamp":"2025-03-01T09:30:00Z","message":{"cont\u0065nt":[]}})", false},
        {"trailing bytes", textOnly + " x", false},
    };
    for (const Case& c : cases) {
        // A new parser for each case, so no session or open turn from an earlier line can affect
        // the answer.
        const AgentLogParser fresh(AgentSource::claude);
        EXPECT_EQ(scanAgreesWithDecoding(fresh, bytes(c.line)), c.settles) << c.name;
    }

    // A settled text-only line makes the session with one plain event.
    AgentLogParser parser(AgentSource::claude);
    // Fatal, because the lines below look up the session that this call has to create.
    ASSERT_TRUE(parser.consumeQuickly(bytes(textOnly)));
    ASSERT_EQ(parser.sessions.count(s1), 1u);
    EXPECT_EQ(parser.sessions.at(s1).events, (std::vector<QuorvelKit::AgentEvent>{{at("2025-03-01T09:30:00Z"), false}}));

    // A tool call settles without an open turn and is handed over with one.
    EXPECT_TRUE(scanAgreesWithDecoding(parser, bytes(toolUse("mcp__quorvel__start_timer"))));
    // The prompt opens a turn. Tool blocks can then bear on that turn and are left to full
    // decoding, server_tool_use included, while text replies are still settled.
    const AgentLogParser withTurn = parseLines(AgentSource::claude, std::vector<std::string>{prompt("Go")});
    EXPECT_FALSE(scanAgreesWithDecoding(withTurn, bytes(toolUse("mcp__quorvel__start_timer"))));
    EXPECT_FALSE(scanAgreesWithDecoding(withTurn, bytes(claudeLine("assistant", R"([{"type":"server_tool_use","name":"x"}])"))));
    EXPECT_TRUE(scanAgreesWithDecoding(withTurn, bytes(textOnly)));
    EXPECT_TRUE(scanAgreesWithDecoding(withTurn, bytes(claudeLine("assistant", R"("plain text")"))));
}

TEST(QuickScan, CodexTable)
{
    const std::string item = R"({"type":"response_item","timestamp":"2025-03-01T09:31:00Z","payload":{"type":"reasoning","summary":[]}})";
    const std::string call = R"({"type":"response_item","timestamp":"2025-03-01T09:31:00Z","payload":{"type":"function_call","name":"shell"}})";
    const std::string tokens = R"({"type":"event_msg","timestamp":"2025-03-01T09:31:00Z","payload":{"type":"token_count","info":null}})";
    const std::string started = R"({"type":"event_msg","timestamp":"2025-03-01T09:31:00Z","payload":{"type":"task_started"}})";
    struct Case {
        const char* name;
        bool openTurn;
        std::string line;
        bool settles;
    };
    // Only the call itself depends on an open turn: function_call is declined while one is open,
    // but function_call_output is settled, so the type has to match in full and not by its
    // beginning. An empty payload is settled, whereas a repeated or escaped payload key is
    // declined.
    const Case cases[] = {
        {"item", false, item, true},
        {"call without turn", false, call, true},
        {"call with turn", true, call, false},
        {"call output with turn", true, R"({"type":"response_item","timestamp":"2025-03-01T09:31:00Z","payload":{"type":"function_call_output"}})", true},
        {"token count", true, tokens, true},
        {"task started", false, started, true},
        {"user message item", false, R"({"type":"response_item","payload":{"type":"message","role":"user","content":"x"}})", true}, // title finished
        {"session meta", false, R"({"type":"session_meta","payload":{"id":"x2","cwd":"/v"}})", false},
        {"top-level cwd", false, R"({"type":"event_msg","cwd":"/w","payload":{"type":"token_count"}})", false},
        {"git as text", false, R"({"type":"event_msg","payload":{"type":"token_count","git":"main"}})", false},
        {"git branch number", false, R"({"type":"event_msg","payload":{"type":"token_count","git":{"branch":1}}})", false},
        {"payload id number", false, R"({"type":"event_msg","payload":{"type":"token_count","id":1}})", false},
        {"escaped payload key", false, R"({"type":"event_msg","payload":{"typ\u0065":"task_started"}})", false},
        {"empty payload", false, R"({"type":"response_item","timestamp":"2025-03-01T09:31:00Z","payload":{}})", true},
        {"repeated payload type", false, R"({"type":"event_msg","payload":{"type":"token_count","type":"task_started"}})", false},
    };
    // codexSession builds a new state for each case, so the cases do not depend on their order.
    for (const Case& c : cases) EXPECT_EQ(scanAgreesWithDecoding(codexSession(c.openTurn), bytes(c.line)), c.settles) << c.name;

    // Before any session record a line is settled with no effect.
    const AgentLogParser fresh(AgentSource::codex);
    AgentLogParser p = fresh;
    EXPECT_TRUE(p.consumeQuickly(bytes(started)));
    EXPECT_EQ(p, fresh);

    // A user message item before the first assistant item is title work.
    AgentLogParser untitled = parseLines(
        AgentSource::codex, std::vector<std::string>{R"({"type":"session_meta","payload":{"id":"x1","cwd":"/w"}})"});
    // The table above settles a user item like this one, because codexSession already has an
    // assistant item behind it. Here there is none, so the scan must decline.
    EXPECT_FALSE(scanAgreesWithDecoding(untitled, bytes(R"({"type":"response_item","payload":{"type":"message","role":"user"}})")));
    EXPECT_FALSE(scanAgreesWithDecoding(untitled, bytes(R"({"type":"event_msg","payload":{"type":"user_message","message":"m"}})")));
    EXPECT_TRUE(scanAgreesWithDecoding(untitled, bytes(R"({"type":"response_item","payload":{"type":"message","role":"assistant"}})")));
}

TEST(QuickScan, MendedCasesAgreeWithDecoding)
{
    const AgentLogParser claude(AgentSource::claude);
    // An ordinary literal, not a raw one, because \xFF has to become a real byte inside the cwd
    // string.
    const std::string badCwd = "{\"type\":\"assistant\",\"sessionId\":\"s1\",\"cwd\":\"/w\xFF\",\"timestamp\":\"2025-03-01T09:30:00Z\"}";
    AgentLogParser p = claude;
    p.consume(bytes(badCwd));
    EXPECT_EQ(p, claude); // ignored on both paths
    // Settling the line would create a session that full decoding does not, so the scan has to
    // notice bad UTF-8 in a string it takes.
    EXPECT_FALSE(scanAgreesWithDecoding(claude, bytes(badCwd)));

    // By its first "type" alone this block would be a tool result, which the scan settles as no
    // prompt. The second one turns it into text, so trusting the first would lose a touch.
    const std::string repeatedBlockType = claudeLine("user", R"([{"type":"tool_result","type":"text","text":"Hi"}])");
    EXPECT_FALSE(scanAgreesWithDecoding(claude, bytes(repeatedBlockType)));
    p = claude;
    p.consume(bytes(repeatedBlockType));
    EXPECT_EQ(p.sessions.at(s1).events.at(0).isTouch, true); // the reader keeps the last "type": a prompt

    // The second "type" comes after the message, so by the time it is met the message has already
    // been passed as a user's.
    const std::string repeatedType = R"({"type":"user","sessionId":"s1","cwd":"/w","timestamp":"2025-03-01T09:30:00Z","message":{"content":"Hi"},"type":"assistant"})";
    EXPECT_FALSE(scanAgreesWithDecoding(claude, bytes(repeatedType)));
    // The builder pastes its content argument as it is, so the text after the array becomes a
    // second "content" key in the same message.
    const std::string repeatedContent = claudeLine("user", R"([{"type":"tool_result"}],"content":"Hi")");
    EXPECT_FALSE(scanAgreesWithDecoding(claude, bytes(repeatedContent)));
}

TEST(QuickScan, FixtureLogsReadAlikeWithAndWithoutScan)
{
    for (const AgentSource source : {AgentSource::claude, AgentSource::codex}) {
        size_t lines = 0;
        size_t settled = 0;
        for (const FixtureLog& log : allLogs) {
            if (log.source != source) continue;
            AgentLogParser quick(source);
            AgentLogParser full(source);
            full.readsQuickly = false;
            for (const QByteArray& line : fixtureLines(log.path)) {
                // consume does not tell which path it took, so a copy is asked first, just for the
                // count. `quick` itself then takes the line in the usual way.
                AgentLogParser probe = quick;
                if (probe.consumeQuickly(line)) ++settled;
                ++lines;
                quick.consume(line);
                full.consume(line);
                // Compared after each line and fatal, so the failure names the first line where
                // the two part; later differences would only follow from it.
                ASSERT_EQ(quick, full) << log.path.toStdString() << "\n" << line.toStdString();
            }
        }
        std::cout << "[ quick scan ] " << AgentSources::name(source).toStdString() << ": " << settled << " of "
                  << lines << " fixture lines settled\n";
        // Some lines must be settled and some declined, or the comparison above would have
        // exercised just one of the two paths.
        EXPECT_GT(settled, 0u);
        EXPECT_LT(settled, lines);
    }
}

TEST(QuickScan, MutatedLinesReadAlikeWhereTheReaderAcceptsThem)
{
    // A fixed seed makes a run repeatable, so a failing variant turns up again.
    std::mt19937 rng(20250301);
    for (const AgentSource source : {AgentSource::claude, AgentSource::codex}) {
        size_t compared = 0;
        size_t settled = 0;
        for (const FixtureLog& log : allLogs) {
            if (log.source != source) continue;
            AgentLogParser state(source);
            for (const QByteArray& line : fixtureLines(log.path)) {
                for (const QByteArray& m : mutations(line, rng)) {
                    // Agreement is only asked for where the full reader accepts the line, so
                    // variants it cannot read are skipped and not counted.
                    if (!QuorvelKit::AgentLogRecords::readObject(m)) continue;
                    ++compared;
                    if (scanAgreesWithDecoding(state, m)) ++settled;
                    // Stops at the first disagreement, which would otherwise be followed by a
                    // flood of similar messages.
                    if (::testing::Test::HasFailure()) return;
                }
                // Only the unchanged line moves the state on. Each variant is therefore tried in
                // the state that the real log has at that point.
                state.consume(line);
            }
        }
        std::cout << "[ quick scan ] " << AgentSources::name(source).toStdString() << ": " << settled << " of "
                  << compared << " readable mutated lines settled\n";
        EXPECT_GT(settled, 0u);
    }
}

TEST(QuickScan, AnUnreadMemberThatIsNotStrictJSONKeepsTheLineFromTheScan)
{
    const AgentLogParser claude(AgentSource::claude);
    const std::string reply = claudeLine("assistant", R"([{"type":"text","text":"ok"}])");
    // The control for the list below: with this line known to settle, a refusal there can only
    // come from the added member.
    ASSERT_TRUE(scanAgreesWithDecoding(claude, bytes(reply))) << "the line as it stands is settled";
    // The same line with one member the scan does not take, spoilt.
    const std::string unread[] = {
        R"("x":[1 2])",        R"("x":tru)",          "\"x\":\"a\xFF b\"", R"("x":{"a" 1})",
        R"("x":"\q")",         R"("x":"\u12G4")",     R"("x":01)",         R"("x":1.)",
        R"("x":-)",            R"("x":[1,])",         R"("x":{,})",        R"("x":"a)",
        R"("x":1e999)",        "\"x\":\"\xED\xA0\x80\"", R"("x":NaN)",     R"("x":[[[[]]]]]])",
    };
    for (const std::string& member : unread) {
        SCOPED_TRACE(member);
        // Cuts the final brace, which closes the outer object, then adds the member and closes it
        // again: {...} with "x":01 becomes {...,"x":01}.
        const std::string line = reply.substr(0, reply.size() - 1) + "," + member + "}";
        EXPECT_FALSE(scanAgreesWithDecoding(claude, bytes(line)));
    }
}

TEST(QuickScan, DecodingSkipsUnreadMembersWithoutChangingWhatIsRead)
{
    namespace Records = QuorvelKit::AgentLogRecords;
    std::mt19937 rng(20250302);
    size_t cut = 0;
    for (const FixtureLog& log : allLogs) {
        for (const QByteArray& line : fixtureLines(log.path)) {
            std::vector<QByteArray> variants = mutations(line, rng);
            // Adds the line itself, so the unchanged form is covered along with its mutations.
            variants.push_back(line);
            for (const QByteArray& v : variants) {
                const std::optional<QJsonObject> whole = Records::readObject(v);
                // A generic lambda, since the three record types differ. The first check tells a
                // missing record from one with other values, which the second check alone would
                // not show.
                const auto expect = [&](const auto& decoded, const auto& fromWhole) {
                    EXPECT_EQ(decoded.has_value(), fromWhole.has_value()) << v.toStdString();
                    EXPECT_TRUE(decoded == fromWhole) << v.toStdString();
                };
                if (!whole) {
                    // Bytes that do not form a readable object must also be refused when decoded
                    // directly, even if the broken part is a member that the record does not keep.
                    EXPECT_FALSE(Records::Record::decode(v).has_value());
                    EXPECT_FALSE(Records::CopilotEvent::decode(v).has_value());
                    continue;
                }
                ++cut;
                // All three decoders run on each readable line whatever its source, so a record
                // type also meets lines of another log format. Decoding from bytes and building
                // from the whole object must agree on both acceptance and content.
                expect(Records::Record::decode(v), Records::Record::fromObject(*whole));
                expect(Records::PromptRecord::decode(v), Records::PromptRecord::fromObject(*whole));
                expect(Records::CopilotEvent::decode(v), Records::CopilotEvent::fromObject(*whole));
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    // Guards against passing on almost no input, for instance if few variants could be read.
    EXPECT_GT(cut, 100u);
}

} // namespace QuickScanTests
