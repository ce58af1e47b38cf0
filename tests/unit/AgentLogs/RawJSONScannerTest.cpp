/*
 * Checks a scanner that reads raw JSON bytes and answers in byte offsets instead of building a
 * document. A value is a half-open range: the end names the first byte after it, and a missing end
 * means no value could be delimited. The tests first fix where strings and values end, then what a
 * range holds, and then the walks over arrays and objects that hand each range to a body. Finding
 * an end does not validate: the walks, the kinds and the block scans judge the content.
 */
#include "AgentLogs/RawJSONScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using QuorvelKit::RawJSONKind;
using QuorvelKit::RawJSONScanner;
using QuorvelKit::StringSpan;

namespace {

// Hands over bare pointers into s, so the string must outlive the scanner's use. The tests keep
// the string in a variable, or finish within one expression as scan("1").valueEnd(1) does, where
// the temporary string lives until that expression ends.
RawJSONScanner scan(const std::string& s) { return RawJSONScanner(s.data(), s.data() + s.size()); }

// Parts gathered before a fault are kept, so a false result together with parts shows how far the
// walk came.
struct Walk {
    bool result = false;
    std::vector<std::string> parts; // element texts, or "key=value" for members
};

Walk elements(const std::string& s)
{
    const RawJSONScanner j = scan(s);
    Walk w;
    // b is exclusive, so b - a is the length of the element text.
    w.result = j.forEachElement(0, j.size(), [&](qint64 a, qint64 b) { w.parts.push_back(s.substr(a, b - a)); });
    return w;
}

Walk members(const std::string& s)
{
    const RawJSONScanner j = scan(s);
    Walk w;
    w.result = j.forEachMember(0, j.size(), [&](const StringSpan& key, qint64 a, qint64 b) {
        // contentStart is the byte after the opening quote and closingQuote the offset of the last
        // one, so their difference is the key's length. In {"a":1} they are 2 and 3 and the value
        // runs from 5 to 6, giving "a=1".
        w.parts.push_back(s.substr(key.contentStart, key.closingQuote - key.contentStart) + "=" + s.substr(a, b - a));
    });
    return w;
}

} // namespace

TEST(RawJSONScanner, Strings)
{
    struct Case {
        const char* name;
        std::string line;
        std::optional<qint64> end;   // valueEnd at 0
        // Compared only when a span exists; rows without an end carry a false that is not looked
        // at.
        bool hasBackslash;
        // Text comes back only for a string without backslashes. An empty string still gives a
        // value, which is not the same as std::nullopt.
        std::optional<QString> plain; // plainString over [0, end)
    };
    // Offsets count bytes, not characters: é takes two, so "héllo" with its quotes ends at 8. An
    // even run of backslashes before a quote leaves it closing the string, an odd run escapes it:
    // two end the content at 5, three leave no closing quote.
    const std::vector<Case> cases = {
        {"escaped quote inside", R"("a\"b")", 6, true, std::nullopt},
        {"two backslashes end the content", R"("a\\" tail")", 5, true, std::nullopt},
        {"three backslashes escape the last quote", "\"\\\\\\\"", std::nullopt, false, std::nullopt},
        {"empty string", R"("")", 2, false, QString()},
        {"unicode escape", R"("\u00e9")", 8, true, std::nullopt},
        {"plain text", R"("héllo")", 8, false, QString::fromUtf8("héllo")},
        {"ill-formed UTF-8 becomes U+FFFD", "\"a\xff" "b\"", 5, false, QString::fromUtf8("a\xef\xbf\xbd" "b")},
        {"leading byte-order mark is text", "\"\xEF\xBB\xBF" "a\"", 6, false, QChar(0xFEFF) + QStringLiteral("a")},
        {"unterminated", R"("abc)", std::nullopt, false, std::nullopt},
        {"lone quote", "\"", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawJSONScanner j = scan(c.line);
        EXPECT_EQ(j.valueEnd(0), c.end);
        const std::optional<StringSpan> span = j.stringSpan(0);
        // Fatal on a mismatch, because the checks below read *c.end whenever there is a span.
        ASSERT_EQ(span.has_value(), c.end.has_value());
        if (!span) continue;
        EXPECT_EQ(span->contentStart, 1);
        EXPECT_EQ(span->closingQuote, *c.end - 1);
        EXPECT_EQ(span->hasBackslash, c.hasBackslash);
        const std::optional<QString> plain = j.plainString(0, *c.end);
        ASSERT_EQ(plain.has_value(), c.plain.has_value());
        if (plain) {
            EXPECT_EQ(*plain, *c.plain);
        }
    }
}

TEST(RawJSONScanner, BackslashBeforeTheOpeningQuoteEscapesNothing)
{
    // The bytes are a backslash at 0, quotes at 1 and 4, and ab between them. A scan that starts
    // at 1 must not look back at the backslash.
    const std::string line = R"(\"ab")";
    const RawJSONScanner j = scan(line);
    const std::optional<StringSpan> span = j.stringSpan(1);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->closingQuote, 4);
    EXPECT_FALSE(span->hasBackslash);
    EXPECT_EQ(j.plainString(1, 5), QStringLiteral("ab"));
    // The range must cover exactly the string.
    EXPECT_FALSE(j.plainString(1, 4));
    // Offset 0 holds the backslash, so this range does not begin with a quote.
    EXPECT_FALSE(j.plainString(0, 5));
}

TEST(RawJSONScanner, ValueEnds)
{
    struct Case {
        const char* name;
        std::string line;
        std::optional<qint64> end;
    };
    // A container ends where its nesting returns to zero, whichever bracket closes it, and
    // brackets within strings do not count: in {"a":"}"} the brace at 6 is passed over and the end
    // is 9. A scalar is a run up to white space, a comma or a closing bracket, so ab:c"d] ends at
    // 6 even with a colon and a quote inside.
    const std::vector<Case> cases = {
        {"mismatched brackets close each other", "[}", 2},
        {"mismatched braces close each other", "{]", 2},
        {"empty element inside", "[1,,2]", 6},
        {"right brace inside a string", R"({"a":"}"} x)", 9},
        {"brackets inside a nested string", R"([["]",1]] )", 9},
        {"escaped quote inside a container string", R"({"a":"x\"}"})", 12},
        {"unterminated container", "[1,[2]", std::nullopt},
        {"unterminated string in a container", R"(["a)", std::nullopt},
        {"scalar run up to a comma", "truex,", 5},
        {"colon and quote belong to a scalar run", R"(ab:c"d])", 6},
        {"number", "-12.5e3 ", 7},
        {"whitespace is no value", " 1", std::nullopt},
        {"comma is no value", ",", std::nullopt},
        {"right bracket is no value", "]", std::nullopt},
        {"right brace is no value", "}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scan(c.line).valueEnd(0), c.end);
    }
    // A start at the end, or beyond it, gives no value.
    EXPECT_FALSE(scan("1").valueEnd(1));
    EXPECT_FALSE(scan("1").valueEnd(7));
}

TEST(RawJSONScanner, Kinds)
{
    struct Case {
        std::string value;
        // Numbers have no kind either, so std::nullopt does not by itself mean malformed: 0 and
        // -12.5e3 get the same answer as truex. The literals must match in full and in lower case.
        std::optional<RawJSONKind> kind;
    };
    const std::vector<Case> cases = {
        {R"("x")", RawJSONKind::string()},    {"[1]", RawJSONKind::array()},
        {"{}", RawJSONKind::object()},        {"true", RawJSONKind::boolean(true)},
        {"false", RawJSONKind::boolean(false)}, {"null", RawJSONKind::null()},
        {"truex", std::nullopt},              {"-12.5e3", std::nullopt},
        {"nul", std::nullopt},                {"True", std::nullopt},
        {"0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const RawJSONScanner j = scan(c.value);
        const std::optional<qint64> end = j.valueEnd(0);
        // Even nul and truex have an end, since valueEnd takes any scalar run; telling them apart
        // is left to kind.
        ASSERT_TRUE(end);
        EXPECT_EQ(j.kind(0, *end), c.kind);
    }
    EXPECT_FALSE(scan("x").kind(0, 0));
}

TEST(RawJSONScanner, MatchesComparesRawBytes)
{
    const std::string line = R"({"type":1,"cw\u0064":2})";
    const RawJSONScanner j = scan(line);
    // Offsets 2 to 6 hold the text between the quotes at 1 and 6. Case and length must both agree:
    // 2 to 5 is only typ.
    EXPECT_TRUE(j.matches(2, 6, "type"));
    EXPECT_FALSE(j.matches(2, 6, "Type"));
    EXPECT_FALSE(j.matches(2, 5, "type"));
    EXPECT_FALSE(j.matches(12, 21, "cwd"));
    // The text has ten bytes, just like the range, so equal lengths alone must not let it through;
    // the line is 23 bytes long.
    EXPECT_FALSE(j.matches(20, 30, "0123456789")); // past the end
}

TEST(RawJSONScanner, ArrayWalks)
{
    struct Case {
        std::string line;
        bool result;
        std::vector<std::string> parts;
    };
    // The body has already seen the elements before a fault, so what it gathered counts only once
    // the walk returns true: [1,,2] hands over 1 and then fails. The walk skips leading white
    // space and does not look past the closing bracket, which is why "  [1] x" succeeds.
    const std::vector<Case> cases = {
        {"[]", true, {}},
        {"[ ]", true, {}},
        {R"([1, "a", {"b":[2]}, null])", true, {"1", R"("a")", R"({"b":[2]})", "null"}},
        {"[1,,2]", false, {"1"}},
        {"[1,]", false, {"1"}},
        {"[1 2]", false, {"1"}},
        {"[1", false, {"1"}},
        {"{}", false, {}},
        {"  [1] x", true, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Walk w = elements(c.line);
        EXPECT_EQ(w.result, c.result);
        EXPECT_EQ(w.parts, c.parts);
    }
}

TEST(RawJSONScanner, ObjectWalks)
{
    struct Case {
        std::string line;
        bool result;
        std::vector<std::string> parts;
    };
    // Members arrive in the order of the text and a repeated key is handed over again, so the body
    // decides what a duplicate means. A key without a value, as in {"a":}, never reaches the body.
    const std::vector<Case> cases = {
        {"{}", true, {}},
        {R"({ "a" : 1 , "b":"x", "a":[true]})", true, {"a=1", R"(b="x")", "a=[true]"}},
        {R"({"a":1,b:2})", false, {"a=1"}},
        {R"({"a":1,"b" 2})", false, {"a=1"}},
        {R"({"a":1,})", false, {"a=1"}},
        {R"({"a":})", false, {}},
        {R"({"a":1)", false, {"a=1"}},
        {"[]", false, {}},
        {"\xEF\xBB\xBF{\"a\":1}", false, {}}, // a byte-order mark is no whitespace
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Walk w = members(c.line);
        EXPECT_EQ(w.result, c.result);
        EXPECT_EQ(w.parts, c.parts);
    }
}

TEST(RawJSONScanner, WalksStayInsideTheirRange)
{
    // The array's own range ends before its closing bracket.
    const std::string line = R"([1,2] [3])";
    const RawJSONScanner j = scan(line);
    int calls = 0;
    // The bracket at offset 4 is in the buffer but outside the range, so both elements are
    // delivered and the walk still fails.
    EXPECT_FALSE(j.forEachElement(0, 4, [&](qint64, qint64) { ++calls; }));
    EXPECT_EQ(calls, 2);
    // A value reaching past the range is refused before the body sees it.
    const std::string object = R"({"a":"long"})";
    calls = 0;
    // The value would run from 5 to 11, and the range ends at 8.
    EXPECT_FALSE(scan(object).forEachMember(0, 8, [&](const StringSpan&, qint64, qint64) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

TEST(RawJSONScanner, EmptyViewGivesNothing)
{
    // The cast picks the constructor that takes a length; a plain 0 could also be read as a null
    // pointer.
    for (const RawJSONScanner& j : {RawJSONScanner(), RawJSONScanner(nullptr, nullptr), RawJSONScanner("", qint64(0))}) {
        EXPECT_EQ(j.skipWhitespace(0), 0);
        // A start past the end comes back unchanged instead of being cut down to the size.
        EXPECT_EQ(j.skipWhitespace(3), 3);
        EXPECT_FALSE(j.stringSpan(0));
        EXPECT_FALSE(j.valueEnd(0));
        EXPECT_FALSE(j.kind(0, 0));
        EXPECT_FALSE(j.kind(0, 1));
        EXPECT_FALSE(j.matches(0, 1, "x"));
        EXPECT_FALSE(j.plainString(0, 0));
        // FAIL returns from the lambda, which works because the lambda returns void; it runs only
        // if the body is called at all.
        EXPECT_FALSE(j.forEachElement(0, 0, [](qint64, qint64) { FAIL(); }));
        EXPECT_FALSE(j.forEachMember(0, 0, [](const StringSpan&, qint64, qint64) { FAIL(); }));
        bool wellFormed = true, found = false;
        EXPECT_FALSE(j.scanBlocksForToolResult(0, 0, wellFormed, found));
        EXPECT_FALSE(j.scanBlocksForToolCall(0, 0, found));
    }
}

TEST(RawJSONScanner, SkipWhitespaceTakesOnlyTheFourBytes)
{
    // The form feed at offset 4 is no JSON white space, so the skip stops in front of it.
    const std::string line = " \t\r\n\f1";
    EXPECT_EQ(scan(line).skipWhitespace(0), 4);
    EXPECT_EQ(scan("   ").skipWhitespace(1), 3);
    EXPECT_EQ(scan("  ").skipWhitespace(9), 9);
}

TEST(RawJSONScanner, QuickReadShapeDeclinesTrailingRecords)
{
    // A record followed by anything but whitespace is not one record.
    for (const std::string& line : {std::string(R"({"a":1} {"b":2})"), std::string(R"({"a":1},)")}) {
        const RawJSONScanner j = scan(line);
        // One record is read as: skip white space, find the end, skip again, and compare with the
        // size. In the first line the value ends at 7 and the second skip stops at 8 of 15 bytes,
        // so it is not a single record.
        const qint64 p = j.skipWhitespace(0);
        const std::optional<qint64> e = j.valueEnd(p);
        ASSERT_TRUE(e);
        EXPECT_NE(j.skipWhitespace(*e), j.size()) << line;
    }
    const std::string good = " {\"a\":1} \r";
    const RawJSONScanner j = scan(good);
    EXPECT_EQ(j.skipWhitespace(*j.valueEnd(j.skipWhitespace(0))), j.size());
}

TEST(RawJSONScanner, WellFormedUTF8)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool wellFormed;
    };
    // The rows lie on both sides of the limits: F4 8F BF BF is U+10FFFF, the last scalar, and F4
    // 90 80 80 would be U+110000.
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"ascii longer than a word", "abcdefghijklmnopqrstuvwxyz", true},
        {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"largest scalar", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "abc\x80", false},
        {"overlong two-byte", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated at the end", "abcdefgh\xE2\x82", false},
        {"bad continuation", "\xE2\x28\xA1", false},
        {"invalid lead", "\xFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RawJSONScanner::isWellFormedUTF8(c.bytes), c.wellFormed);
        // An x on each side moves the bytes to offset 1 and puts one byte behind the range, so the
        // range form is tried away from the buffer's edges. The empty row becomes xx with the
        // range 1 to 1.
        const std::string framed = "x" + c.bytes + "x";
        const RawJSONScanner j = scan(framed);
        EXPECT_EQ(j.isWellFormedUTF8(1, j.size() - 1), c.wellFormed);
    }
    const std::string ab = "ab";
    // A range past the end is refused even though both bytes present are ASCII.
    EXPECT_FALSE(scan(ab).isWellFormedUTF8(0, 3));
}

TEST(RawJSONScanner, BlockScans)
{
    struct Case {
        const char* name;
        std::string blocks;
        bool resultRead; // tool-result scan read the array to its end
        // Stays true when the array itself cannot be read, as in the last two rows, so a caller
        // has to look at the returned value as well.
        bool wellFormed;
        bool toolResult;
        // A block whose type cannot be read plainly also counts as a call: a numeric, escaped,
        // missing or repeated type sets it, and so does an element that is no object. A text value
        // of the wrong kind does not, since the type is still plain.
        bool toolCall;   // tool-call scan sets found
    };
    const std::vector<Case> cases = {
        {"tool result among text blocks",
         R"([{"type":"text","text":"hi"},{"type":"tool_result","content":"x"},{"type":"text","text":null}])", true, true,
         true, false},
        {"text blocks only", R"([{"type":"text","text":"a"}])", true, true, false, false},
        {"empty array", "[]", true, true, false, false},
        {"numeric type", R"([{"type":1},{"type":"tool_result"}])", true, false, true, true},
        {"backslashed key", R"([{"type":"tool_result","t\u0065xt":"a"}])", true, false, true, true},
        {"escaped type value", R"([{"type":"tool\u005fuse"}])", true, false, false, true},
        {"text of another kind", R"([{"type":"text","text":3}])", true, false, false, false},
        {"empty object", "[{}]", true, false, false, true},
        {"element that is no object", R"(["text"])", true, false, false, true},
        {"missing type", R"([{"text":"a"}])", true, false, false, true},
        {"repeated type", R"([{"type":"text","type":"tool_use"}])", true, false, false, true},
        {"tool use", R"([{"type":"text"},{"type":"tool_use","id":"t"}])", true, true, false, true},
        {"server tool use", R"([{"type":"server_tool_use"}])", true, true, false, true},
        {"malformed element object", R"([{"type":"text",}])", true, false, false, true},
        {"unterminated array", R"([{"type":"tool_result"})", false, true, true, false},
        {"no array", R"({"type":"text"})", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawJSONScanner j = scan(c.blocks);
        // The starting values matter, because a scan that meets nothing leaves them as they are:
        // the row without an array ends with true and false.
        bool wellFormed = true, found = false;
        EXPECT_EQ(j.scanBlocksForToolResult(0, j.size(), wellFormed, found), c.resultRead);
        EXPECT_EQ(wellFormed, c.wellFormed);
        EXPECT_EQ(found, c.toolResult);
        bool call = false;
        // Both scans must agree on whether the array could be read to its end, so they share the
        // column.
        EXPECT_EQ(j.scanBlocksForToolCall(0, j.size(), call), c.resultRead);
        EXPECT_EQ(call, c.toolCall);
    }
}
