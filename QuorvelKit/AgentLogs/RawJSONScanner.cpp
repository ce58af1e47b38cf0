/*
 * Reads JSON in place, by byte position, in two manners. The finding side (closingQuote,
 * stringSpan, valueEnd, kind) locates values by their quotes and brackets without judging what
 * lies inside, and the two block scans at the end build on it. The strict side (validString,
 * validNumber, validValue) checks the bytes as it goes and returns -1 at the first thing it does
 * not accept. The methods share just the view's pointer and size and change neither, so they need
 * no order of calls.
 */
#include "AgentLogs/RawJSONScanner.h"

#include "AgentLogs/RawJSONStrings.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace QuorvelKit {

qint64 RawJSONScanner::skipWhitespace(qint64 p) const
{
    while (isWhitespace(byteAt(p))) ++p;
    return p;
}

// For "a\"b" with p = 0, the quote at 3 follows one backslash, so the search resumes at 4 and ends
// at 5. In "a\\" the quote at 4 follows two, which pair up, so it closes the string.
qint64 RawJSONScanner::closingQuote(qint64 p, bool& sawBackslash) const
{
    qint64 s = p + 1;
    for (;;) {
        if (s >= m_size) return -1;
        const qint64 q = find('"', s);
        if (q < 0) return -1;
        // Backslashes directly before the quote, never counting the opening
        // quote or anything before it.
        qint64 n = 0;
        while (q - n - 1 > p && m_data[q - n - 1] == '\\') ++n;
        if (n > 0) sawBackslash = true;
        if (n % 2 == 0) return q;
        s = q + 1;
    }
}

std::optional<StringSpan> RawJSONScanner::stringSpan(qint64 p) const
{
    if (byteAt(p) != '"') return std::nullopt;
    bool sawBackslash = false;
    const qint64 q = closingQuote(p, sawBackslash);
    if (q < 0) return std::nullopt;
    // closingQuote notices just the backslashes right before a quote, so one elsewhere, as in
    // "a\nb", takes this search. Without it plainString would return escaped text as if it were
    // plain.
    if (!sawBackslash && q > p + 1) sawBackslash = std::memchr(m_data + p + 1, '\\', static_cast<size_t>(q - p - 1)) != nullptr;
    return StringSpan{p + 1, q, sawBackslash};
}

std::optional<qint64> RawJSONScanner::valueEnd(qint64 p) const
{
    const int first = byteAt(p);
    if (first < 0) return std::nullopt;
    if (first == '"') {
        bool unused = false;
        const qint64 q = closingQuote(p, unused);
        if (q < 0) return std::nullopt;
        return q + 1;
    }
    if (first == '[' || first == '{') {
        // The first byte is an opener, so depth is 1 after the first turn and reaches 0 at the
        // matching closer: for [{}] it goes 1, 2, 1, 0 and the result is p + 4.
        qint64 depth = 0;
        for (qint64 i = p; i < m_size; ++i) {
            switch (m_data[i]) {
            case '"': {
                bool unused = false;
                const qint64 q = closingQuote(i, unused);
                if (q < 0) return std::nullopt;
                // Skips the string so that brackets inside it are not counted; the loop's ++i then
                // steps past the quote.
                i = q;
                break;
            }
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                if (--depth == 0) return i + 1;
                break;
            default:
                break;
            }
        }
        return std::nullopt;
    }
    qint64 j = p;
    for (;;) {
        const int b = byteAt(j);
        if (b < 0 || isWhitespace(b) || b == ',' || b == ']' || b == '}') break;
        ++j;
    }
    // An empty run is no value: with "12," the end is p + 2, but with "," at p there is none.
    if (j > p) return j;
    return std::nullopt;
}

std::optional<RawJSONKind> RawJSONScanner::kind(qint64 start, qint64 end) const
{
    // Strings, arrays and objects are told by the first byte, so a caller may peek with a one-byte
    // range. A literal needs its full range: "t" alone has no kind.
    if (start == end) return std::nullopt;
    switch (byteAt(start)) {
    case '"': return RawJSONKind::string();
    case '[': return RawJSONKind::array();
    case '{': return RawJSONKind::object();
    case 't':
        if (matches(start, end, "true")) return RawJSONKind::boolean(true);
        return std::nullopt;
    case 'f':
        if (matches(start, end, "false")) return RawJSONKind::boolean(false);
        return std::nullopt;
    case 'n':
        if (matches(start, end, "null")) return RawJSONKind::null();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool RawJSONScanner::matches(qint64 start, qint64 end, std::string_view literal) const
{
    if (start < 0 || end < start || end > m_size) return false;
    if (end - start != static_cast<qint64>(literal.size())) return false;
    // A default scanner has a null data pointer, which must not reach memcmp even for zero bytes.
    if (literal.empty()) return true;
    return std::memcmp(m_data + start, literal.data(), literal.size()) == 0;
}

std::optional<QString> RawJSONScanner::plainString(qint64 start, qint64 end) const
{
    const std::optional<StringSpan> span = stringSpan(start);
    if (!span || span->hasBackslash || span->closingQuote + 1 != end) return std::nullopt;
    const qint64 length = span->closingQuote - span->contentStart;
    if (length == 0) return QString();
    // Stateless, and a leading byte-order mark stays a character of the text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                       | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(m_data + span->contentStart, length));
}

bool RawJSONScanner::isWellFormedUTF8(qint64 start, qint64 end) const
{
    if (start < 0 || end < start || end > m_size) return false;
    if (start == end) return true;
    return isWellFormedUTF8(std::string_view(m_data + start, static_cast<size_t>(end - start)));
}

bool RawJSONScanner::isWellFormedUTF8(std::string_view bytes)
{
    const qint64 size = static_cast<qint64>(bytes.size());
    if (size == 0) return true;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    qint64 i = 0;
    while (i < size) {
        // ASCII runs eight bytes at a time.
        while (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            // The mask picks the top bit of each of the eight bytes, so a nonzero result means a
            // non-ASCII byte is among them. The code below then advances by one character before
            // the next word is tried.
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= size) break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        i = RawJSONStrings::sequenceEnd(s, i, size);
        if (i < 0) return false;
    }
    return true;
}

qint64 RawJSONScanner::validString(qint64 p, StringSpan& span) const
{
    if (byteAt(p) != '"') return -1;
    const auto* s = reinterpret_cast<const unsigned char*>(m_data);
    bool backslash = false;
    qint64 i = p + 1;
    for (;;) {
        // Content up to the next quote or backslash, its UTF-8 checked on the way.
        i = RawJSONStrings::stringStop(s, i, m_size);
        if (i < 0) return -1;
        if (s[i] == '"') {
            span = StringSpan{p + 1, i, backslash};
            return i + 1;
        }
        backslash = true;
        // Past the end byteAt gives -1, so a backslash as the last byte lands in the default case.
        switch (byteAt(i + 1)) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            i += 2;
            continue;
        case 'u':
            for (qint64 k = i + 2; k < i + 6; ++k) {
                const int h = byteAt(k);
                if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) return -1;
            }
            i += 6;
            continue;
        default:
            return -1;
        }
    }
}

qint64 RawJSONScanner::validNumber(qint64 p) const
{
    const auto digit = [this](qint64 at) { return byteAt(at) >= '0' && byteAt(at) <= '9'; };
    qint64 i = p;
    if (byteAt(i) == '-') ++i;
    // A zero ends the integer part: for 01 the result points at the 1, which an enclosing walk
    // refuses as neither a comma nor a closer.
    if (byteAt(i) == '0') {
        ++i;
    } else if (digit(i)) {
        const qint64 first = i;
        while (digit(i)) ++i;
        // Eighteen nines stay below the signed 64-bit limit of about 9.2e18; nineteen digits may
        // not, so they are refused whatever their value.
        if (i - first > 18) return -1;
    } else {
        return -1;
    }
    if (byteAt(i) == '.') {
        ++i;
        if (!digit(i)) return -1;
        while (digit(i)) ++i;
    }
    if (byteAt(i) == 'e' || byteAt(i) == 'E') {
        ++i;
        if (byteAt(i) == '+' || byteAt(i) == '-') ++i;
        const qint64 first = i;
        while (digit(i)) ++i;
        // Leading zeros count as digits: e05 passes, e005 does not.
        if (i == first || i - first > 2) return -1;
    }
    return i;
}

// Recurses through the two walks, whose lambdas come back here one level deeper. The walks refuse
// a container at depthLimit, which bounds the stack.
qint64 RawJSONScanner::validValue(qint64 p, int depth) const
{
    switch (byteAt(p)) {
    case '"': {
        StringSpan unused;
        return validString(p, unused);
    }
    case '{':
        return walkValidObject(p, depth, [this, depth](const StringSpan&, qint64 vs) { return validValue(vs, depth + 1); });
    case '[':
        return walkValidArray(p, depth, [this, depth](qint64 es) { return validValue(es, depth + 1); });
    case 't': return matches(p, p + 4, "true") ? p + 4 : -1;
    case 'f': return matches(p, p + 5, "false") ? p + 5 : -1;
    case 'n': return matches(p, p + 4, "null") ? p + 4 : -1;
    default: return validNumber(p);
    }
}

namespace {

// The members of one content block that the two block scans look at.
struct BlockMembers {
    bool wellFormed = false; // an object read to its closing brace
    bool plainKeys = true;
    int typeCount = 0;
    std::optional<StringSpan> type; // the last "type", when a plain string
    bool textAcceptable = true;      // every "text" is a string or null
};

BlockMembers readBlock(const RawJSONScanner& scanner, qint64 start, qint64 end)
{
    BlockMembers f;
    // For anything but an object the walk returns false and the other members keep their defaults,
    // so callers have to test wellFormed as well.
    f.wellFormed = scanner.forEachMember(start, end, [&](const StringSpan& key, qint64 vs, qint64 ve) {
        if (key.hasBackslash) {
            f.plainKeys = false;
            return;
        }
        if (scanner.matches(key.contentStart, key.closingQuote, "type")) {
            ++f.typeCount;
            f.type = scanner.stringSpan(vs);
            if (f.type && (f.type->hasBackslash || f.type->closingQuote + 1 != ve)) f.type.reset();
        } else if (scanner.matches(key.contentStart, key.closingQuote, "text")) {
            const std::optional<RawJSONKind> k = scanner.kind(vs, ve);
            if (!k || (k->type != RawJSONKind::String && k->type != RawJSONKind::Null)) f.textAcceptable = false;
        }
    });
    return f;
}

bool typeIs(const RawJSONScanner& scanner, const BlockMembers& f, std::string_view literal)
{
    return f.type && scanner.matches(f.type->contentStart, f.type->closingQuote, literal);
}

} // namespace

// The flags move one way only, so the caller starts with wellFormed true and found false; an empty
// array changes neither. A doubtful block does not stop the walk, and a later one can still set
// found.
bool RawJSONScanner::scanBlocksForToolResult(qint64 start, qint64 end, bool& wellFormed, bool& found) const
{
    return forEachElement(start, end, [&](qint64 es, qint64 ee) {
        const BlockMembers f = readBlock(*this, es, ee);
        // A repeated "type" may be read either way by a decoder: in doubt, not
        // well-formed. One plain "type" also makes the object non-empty.
        if (!f.wellFormed || !f.plainKeys || f.typeCount != 1 || !f.type || !f.textAcceptable) wellFormed = false;
        if (typeIs(*this, f, "tool_result")) found = true;
    });
}

// Here doubt counts as a find, so a false result rules a tool call out only if the walk also
// returned true. A "text" of the wrong kind does not matter: {"type":"text","text":5} leaves found
// alone, though the scan above clears wellFormed for it.
bool RawJSONScanner::scanBlocksForToolCall(qint64 start, qint64 end, bool& found) const
{
    return forEachElement(start, end, [&](qint64 es, qint64 ee) {
        const BlockMembers f = readBlock(*this, es, ee);
        if (!f.wellFormed || !f.plainKeys || f.typeCount != 1 || !f.type || typeIs(*this, f, "tool_use")
            || typeIs(*this, f, "server_tool_use"))
            found = true;
    });
}

} // namespace QuorvelKit
