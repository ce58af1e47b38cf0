#pragma once

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <optional>
#include <string_view>

namespace QuorvelKit {

// Where a string lies in a line: its raw content is [contentStart, closingQuote).
struct StringSpan {
    qint64 contentStart = 0;
    qint64 closingQuote = 0;
    bool hasBackslash = false;

    friend bool operator==(const StringSpan&, const StringSpan&) = default;
};

// The kind of one JSON value; numbers and anything else have none.
struct RawJSONKind {
    enum Type { Bool, String, Object, Array, Null };
    Type type = Null;
    bool boolValue = false; // only for Bool

    static constexpr RawJSONKind boolean(bool v) { return {Bool, v}; }
    static constexpr RawJSONKind string() { return {String, false}; }
    static constexpr RawJSONKind object() { return {Object, false}; }
    static constexpr RawJSONKind array() { return {Array, false}; }
    static constexpr RawJSONKind null() { return {Null, false}; }

    friend bool operator==(const RawJSONKind&, const RawJSONKind&) = default;
};

// Finds values in the bytes of one JSON line without building them: skips
// whitespace, finds where a value ends, tells a value's kind, compares raw
// bytes with an ASCII literal, reads strings without escapes and walks the
// elements of arrays and the members of objects. It decodes no number and no
// escape and is not a validator: whatever it cannot read with certainty is
// absent or false. Positions are byte indices into the view; every byte read
// is checked against the view first. No operation allocates, except the
// text that `plainString` returns.
class RawJSONScanner {
public:
    RawJSONScanner() = default;
    RawJSONScanner(const char* begin, const char* end)
        : m_data(begin), m_size(begin && end > begin ? end - begin : 0) {}
    RawJSONScanner(const char* data, qint64 size) : m_data(data), m_size(data && size > 0 ? size : 0) {}

    qint64 size() const { return m_size; }

    // The first position at or after p that is not space, tab, LF or CR;
    // p itself when p is outside the view.
    qint64 skipWhitespace(qint64 p) const;
    // The string whose opening quote is at p. A quote after an odd run of
    // backslashes is escaped; none when no closing quote follows.
    std::optional<StringSpan> stringSpan(qint64 p) const;
    // Just past the value that begins at p (no whitespace skipped): a string,
    // a container by bracket depth (either closer closes either opener), or
    // a run of bytes up to whitespace, ",", "]" or "}".
    std::optional<qint64> valueEnd(qint64 p) const;
    // By the first byte; true, false and null must match whole.
    std::optional<RawJSONKind> kind(qint64 start, qint64 end) const;
    // The raw bytes of the range equal the literal; nothing is unescaped.
    bool matches(qint64 start, qint64 end, std::string_view literal) const;
    // The text of the string that spans exactly the range, when it holds no
    // backslash; ill-formed UTF-8 becomes U+FFFD.
    std::optional<QString> plainString(qint64 start, qint64 end) const;

    // Calls body(start, end) for each element of the array value in
    // [start, end). True when the walk reached the closing bracket; the body
    // calls made before a false result stand.
    template <typename Body>
    bool forEachElement(qint64 start, qint64 end, Body&& body) const;

    // Calls body(keySpan, valueStart, valueEnd) for each member of the
    // object value in [start, end), in line order, repeats included. True
    // when the walk reached the closing brace.
    template <typename Body>
    bool forEachMember(qint64 start, qint64 end, Body&& body) const;

    // True when [start, end) holds well-formed UTF-8 (no overlongs, no
    // surrogates, nothing above U+10FFFF). An empty range is well-formed; a
    // range that is not inside the view is not.
    bool isWellFormedUTF8(qint64 start, qint64 end) const;
    static bool isWellFormedUTF8(std::string_view bytes);

    // The content blocks of a message: the array value in [start, end).
    // Clears `wellFormed` for each element that is not a non-empty object
    // with plain keys, a plain-string "type" and a "text" (when present)
    // that is a string or null; sets `found` when a "type" is "tool_result".
    // True when the array was read to its closing bracket.
    bool scanBlocksForToolResult(qint64 start, qint64 end, bool& wellFormed, bool& found) const;
    // Sets `found` for an element that is not a well-formed object, has a
    // key with a backslash, has a "type" that is not a plain string, or a
    // "type" of "tool_use" or "server_tool_use". True when the array was read
    // to its closing bracket.
    bool scanBlocksForToolCall(qint64 start, qint64 end, bool& found) const;

    // The validating walks of the quick scan. Each reads a value once and
    // accepts only what the full decoder accepts as well: strict JSON
    // structure and white space, the literals, the escapes "\\ \" / b f n r t"
    // and "\\u" with four hex digits, well-formed UTF-8 in strings, numbers of
    // at most 18 integer digits and a two-digit exponent (so no number
    // overflows), at most `depthLimit` nested containers. Anything else,
    // however a decoder would take it, gives -1.
    static constexpr int depthLimit = 128;

    // Just past the string whose opening quote is at p, or -1; `span` then
    // tells where its content lies and whether it holds a backslash.
    qint64 validString(qint64 p, StringSpan& span) const;
    // Just past the value that begins at p (no white space skipped), inside
    // `depth` containers; or -1.
    qint64 validValue(qint64 p, int depth) const;
    // The object at p, inside `depth` containers, member by member:
    // body(key, valueStart) reads the value (by validValue at depth + 1, or
    // a walk of its own) and returns its end or -1. Just past the closing
    // brace, or -1.
    template <typename Body>
    qint64 walkValidObject(qint64 p, int depth, Body&& body) const;
    // The array at p: body(elementStart) returns the element's end or -1.
    template <typename Body>
    qint64 walkValidArray(qint64 p, int depth, Body&& body) const;

private:
    qint64 validNumber(qint64 p) const;

    // The byte at p, or -1 outside the view.
    int byteAt(qint64 p) const
    {
        return p >= 0 && p < m_size ? static_cast<unsigned char>(m_data[p]) : -1;
    }
    static bool isWhitespace(int b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; }
    // Position of the next byte `c` in [from, m_size), or -1.
    qint64 find(char c, qint64 from) const
    {
        if (from < 0 || from >= m_size) return -1;
        const void* hit = std::memchr(m_data + from, c, static_cast<size_t>(m_size - from));
        return hit ? static_cast<const char*>(hit) - m_data : -1;
    }
    // The closing quote of the string whose opening quote is at p, or -1;
    // `sawBackslash` is set when an escaped quote was stepped over.
    qint64 closingQuote(qint64 p, bool& sawBackslash) const;

    const char* m_data = nullptr;
    qint64 m_size = 0;
};

template <typename Body>
bool RawJSONScanner::forEachElement(qint64 start, qint64 end, Body&& body) const
{
    const qint64 p = skipWhitespace(start);
    if (p >= end || byteAt(p) != '[') return false;
    qint64 i = skipWhitespace(p + 1);
    if (i >= end) return false;
    if (byteAt(i) == ']') return true;
    for (;;) {
        const std::optional<qint64> v = valueEnd(i);
        if (!v || *v > end) return false;
        body(i, *v);
        const qint64 k = skipWhitespace(*v);
        if (k >= end) return false;
        const int b = byteAt(k);
        if (b == ']') return true;
        if (b != ',') return false;
        i = skipWhitespace(k + 1);
        if (i >= end) return false;
    }
}

template <typename Body>
bool RawJSONScanner::forEachMember(qint64 start, qint64 end, Body&& body) const
{
    const qint64 p = skipWhitespace(start);
    if (p >= end || byteAt(p) != '{') return false;
    qint64 i = skipWhitespace(p + 1);
    if (i >= end) return false;
    if (byteAt(i) == '}') return true;
    for (;;) {
        if (byteAt(i) != '"') return false;
        const std::optional<StringSpan> key = stringSpan(i);
        if (!key) return false;
        const qint64 c = skipWhitespace(key->closingQuote + 1);
        if (c >= end || byteAt(c) != ':') return false;
        const qint64 vs = skipWhitespace(c + 1);
        const std::optional<qint64> ve = valueEnd(vs);
        if (!ve || *ve > end) return false;
        body(*key, vs, *ve);
        const qint64 k = skipWhitespace(*ve);
        if (k >= end) return false;
        const int b = byteAt(k);
        if (b == '}') return true;
        if (b != ',') return false;
        i = skipWhitespace(k + 1);
        if (i >= end) return false;
    }
}

template <typename Body>
qint64 RawJSONScanner::walkValidObject(qint64 p, int depth, Body&& body) const
{
    if (byteAt(p) != '{' || depth >= depthLimit) return -1;
    qint64 i = skipWhitespace(p + 1);
    if (byteAt(i) == '}') return i + 1;
    for (;;) {
        StringSpan key;
        const qint64 k = validString(i, key);
        if (k < 0) return -1;
        const qint64 c = skipWhitespace(k);
        if (byteAt(c) != ':') return -1;
        const qint64 ve = body(static_cast<const StringSpan&>(key), skipWhitespace(c + 1));
        if (ve < 0) return -1;
        const qint64 n = skipWhitespace(ve);
        const int b = byteAt(n);
        if (b == '}') return n + 1;
        if (b != ',') return -1;
        i = skipWhitespace(n + 1);
    }
}

template <typename Body>
qint64 RawJSONScanner::walkValidArray(qint64 p, int depth, Body&& body) const
{
    if (byteAt(p) != '[' || depth >= depthLimit) return -1;
    qint64 i = skipWhitespace(p + 1);
    if (byteAt(i) == ']') return i + 1;
    for (;;) {
        const qint64 e = body(i);
        if (e < 0) return -1;
        const qint64 n = skipWhitespace(e);
        const int b = byteAt(n);
        if (b == ']') return n + 1;
        if (b != ',') return -1;
        i = skipWhitespace(n + 1);
    }
}

} // namespace QuorvelKit
