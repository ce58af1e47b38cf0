// Fuzzes every operation of the raw-byte JSON scanner over arbitrary lines
// and checks what each answer promises. Built as a libFuzzer target with
// QUORVEL_FUZZ_MAIN (tests/fuzz/CMakeLists.txt); the unit tests replay the
// seed set through quorvelFuzzRawJSONScanner.

#include "AgentLogs/RawJSONScanner.h"
#include "AgentLogs/RawJSONStrings.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

using QuorvelKit::RawJSONKind;
using QuorvelKit::RawJSONScanner;
using QuorvelKit::StringSpan;

namespace {

// A false condition ends the process through abort, which libFuzzer reports as a crash together
// with the input that caused it. Unlike assert, the check also stays in builds that define NDEBUG.
void checkScanner(bool condition)
{
    if (!condition) std::abort();
}

// A plain reference for well-formed UTF-8: Qt's decoder reports no error,
// and encoding the text again gives the same bytes.
bool referenceWellFormed(std::string_view bytes)
{
    const QByteArrayView in(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call. ConvertInitialBom keeps a leading byte order mark as a character, so that
    // encoding the text again gives back its three bytes.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(in);
    return !decoder.hasError() && text.toUtf8() == in;
}

// Ranges are half open, and a value has at least one byte, hence the strict s < e.
void checkRange(const RawJSONScanner& j, qint64 s, qint64 e)
{
    checkScanner(0 <= s && s < e && e <= j.size());
}

void walkValue(const RawJSONScanner& j, const char* data, qint64 s, qint64 e, int depth);

// Elements must come in order without touching: each starts after the previous end, the first
// after the bracket at s. For [1,2] the ranges are 1..2 and 3..4 within 0..5.
void walkArray(const RawJSONScanner& j, const char* data, qint64 s, qint64 e, int depth)
{
    qint64 last = s;
    j.forEachElement(s, e, [&](qint64 a, qint64 b) {
        checkRange(j, a, b);
        checkScanner(a > last && b <= e);
        last = b;
        walkValue(j, data, a, b, depth + 1);
    });
    // Both block scans must agree on whether the array could be read, whatever each one found in
    // it.
    bool wellFormed = true, found = false, call = false;
    const bool read = j.scanBlocksForToolResult(s, e, wellFormed, found);
    checkScanner(j.scanBlocksForToolCall(s, e, call) == read);
}

void walkObject(const RawJSONScanner& j, const char* data, qint64 s, qint64 e, int depth)
{
    qint64 last = s;
    j.forEachMember(s, e, [&](const StringSpan& key, qint64 a, qint64 b) {
        // In {"a":1} the key's content starts at 2, its closing quote is at 3 and the value is
        // 5..6. An empty key has contentStart equal to closingQuote, so that comparison allows
        // equality.
        checkScanner(key.contentStart > last && key.contentStart <= key.closingQuote && key.closingQuote < a);
        checkScanner(data[key.contentStart - 1] == '"' && data[key.closingQuote] == '"');
        checkRange(j, a, b);
        checkScanner(b <= e);
        last = b;
        if (!key.hasBackslash) {
            (void)j.matches(key.contentStart, key.closingQuote, "type");
            checkScanner(j.plainString(key.contentStart - 1, key.closingQuote + 1).has_value());
        }
        walkValue(j, data, a, b, depth + 1);
    });
}

void walkValue(const RawJSONScanner& j, const char* data, qint64 s, qint64 e, int depth)
{
    // Bounds the recursion on deeply nested input. A walk begun at depth 63 checks the value and
    // its children at 64, then returns here at 65.
    if (depth > 64) return;
    const std::optional<RawJSONKind> kind = j.kind(s, e);
    const std::optional<QString> plain = j.plainString(s, e);
    if (plain) checkScanner(kind && kind->type == RawJSONKind::String);
    if (kind && kind->type == RawJSONKind::Bool) checkScanner(j.matches(s, e, kind->boolValue ? "true" : "false"));
    if (kind && kind->type == RawJSONKind::Array) walkArray(j, data, s, e, depth);
    if (kind && kind->type == RawJSONKind::Object) walkObject(j, data, s, e, depth);
}

} // namespace

int quorvelFuzzRawJSONScanner(const uint8_t* bytes, size_t size)
{
    // Empty input always reaches the scanner as a null pointer with length 0.
    const char* data = size ? reinterpret_cast<const char*>(bytes) : nullptr;
    const RawJSONScanner j(data, static_cast<qint64>(size));
    const qint64 n = j.size();
    checkScanner(n == static_cast<qint64>(size));

    // The quick read's order of operations.
    const qint64 p = j.skipWhitespace(0);
    checkScanner(p <= n);
    if (const std::optional<qint64> e = j.valueEnd(p)) {
        checkRange(j, p, *e);
        (void)j.skipWhitespace(*e);
        walkValue(j, data, p, *e, 0);
    }

    // Every operation at every position, a few past the end and before 0.
    const qint64 limit = n < 512 ? n + 2 : 512;
    for (qint64 i = -1; i <= limit; ++i) {
        const qint64 w = j.skipWhitespace(i);
        checkScanner(w >= i && (i >= n || i < 0 || w <= n));
        if (const std::optional<StringSpan> span = j.stringSpan(i)) {
            // For "ab" at position 0 the content starts at 1, the closing quote is at 3 and the
            // value ends at 4. plainString must answer exactly when the content has no backslash.
            checkScanner(span->contentStart == i + 1 && span->closingQuote < n && data[span->closingQuote] == '"');
            const bool backslash =
                std::string_view(data + span->contentStart, span->closingQuote - span->contentStart).find('\\')
                != std::string_view::npos;
            checkScanner(span->hasBackslash == backslash);
            const std::optional<qint64> end = j.valueEnd(i);
            checkScanner(end && *end == span->closingQuote + 1);
            checkScanner(j.plainString(i, *end).has_value() == !backslash);
        }
        if (const std::optional<qint64> end = j.valueEnd(i)) {
            checkRange(j, i, *end);
            walkValue(j, data, i, *end, 63); // one level deep: the top value walked it all
        }
        (void)j.kind(i, n);
        (void)j.plainString(i, n);
        (void)j.matches(i, n, "null");
        (void)j.forEachElement(i, n + 1, [&](qint64 a, qint64 b) { checkRange(j, a, b); });
        (void)j.forEachMember(i, n + 1, [&](const StringSpan&, qint64 a, qint64 b) { checkRange(j, a, b); });
        bool wellFormed = true, found = false;
        (void)j.scanBlocksForToolResult(i, n, wellFormed, found);
        (void)j.scanBlocksForToolCall(i, n, found);
    }

    // The word-wise and vector forms of the string loop agree with the byte-wise one.
    namespace S = QuorvelKit::RawJSONStrings;
    const auto* u = reinterpret_cast<const unsigned char*>(data);
    for (qint64 i = 0; i <= n && i <= 512; ++i) {
        // The byte-wise loop is the reference: it gives -1 or a position within i..n, and the
        // faster forms must return the same number.
        const qint64 expected = S::stopBytewise(u, i, n);
        checkScanner(expected == -1 || (expected >= i && expected < n));
        checkScanner(S::stopWordwise(u, i, n) == expected);
        if (S::hasAVX2()) checkScanner(S::stopAVX2(u, i, n) == expected);
        checkScanner(S::stringStop(u, i, n) == expected);
    }

    checkScanner(j.isWellFormedUTF8(0, n) == referenceWellFormed(std::string_view(data ? data : "", size)));
    // A range reaching one byte past the end must be refused.
    checkScanner(!j.isWellFormedUTF8(0, n + 1));
    // Starting at each of the first 64 bytes also cuts into multi-byte characters: for C3 A9, the
    // suffix from 1 is a lone A9 and must be refused.
    for (qint64 i = 0; i < n && i < 64; ++i) {
        checkScanner(j.isWellFormedUTF8(i, n) == referenceWellFormed(std::string_view(data + i, size - i)));
    }
    return 0;
}

#ifdef QUORVEL_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    return quorvelFuzzRawJSONScanner(bytes, size);
}
#endif
