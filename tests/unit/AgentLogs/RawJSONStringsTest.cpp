/*
 * Checks that the bytewise, wordwise and AVX2 forms of one string scan, and stringStop, give the
 * same answer for the same bytes. The scan returns the offset of the first quote or backslash, or
 * -1 when ill-formed UTF-8 or the end comes first. One test shifts a table of short pieces through
 * plain filler, the other starts at every offset of texts that hold no stop. The AVX2 form is
 * called only after hasAVX2 agrees, since the processor may lack those instructions.
 */
#include "AgentLogs/RawJSONStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace S = QuorvelKit::RawJSONStrings;

namespace {

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

struct Case {
    const char* name;
    std::string piece;
    qint64 stop; // within the piece; -1 when the scan fails
};

// Stops and refusals, each placed at every offset in plain filler so that it
// meets the word and vector loops at every alignment and across their block
// edges.
const std::vector<Case> cases{
    {"quote", "\"", 0},
    {"backslash", "\\", 0},
    {"two-byte then quote", "\xC3\xA9\"", 2},
    {"three-byte then backslash", "\xE2\x82\xAC\\", 3},
    {"four-byte then quote", "\xF0\x9F\x98\x80\"", 4},
    {"run of sequences", "\xD0\x9F\xD1\x80\xD0\xB8\xE4\xBD\xA0\"", 9},
    {"control bytes pass", std::string("\x01\x1F\t\n\0\"", 6), 5},
    {"lone continuation", "\x80\"", -1},
    {"overlong two-byte", "\xC0\xAF\"", -1},
    {"overlong three-byte", "\xE0\x80\xAF\"", -1},
    {"surrogate", "\xED\xA0\x80\"", -1},
    {"above the last scalar", "\xF4\x90\x80\x80\"", -1},
    {"invalid lead", "\xFF\"", -1},
    {"sequence cut by the quote", "\xE2\x82\"", -1},
    {"quote inside a sequence", "\xC3\"", -1},
    {"bad byte after the stop is not read", "\"\xFF", 0},
    {"long text in another script", repeated("\xE6\x97\xA5", 25) + "\"", 75},
    {"error far before the quote", "\xFF" + std::string(40, 'x') + "\"", -1},
    {"cut sequence far before the quote", "\xF0\x9F\x98" + std::string(40, 'x') + "\"", -1},
};

} // namespace

TEST(RawJSONStrings, EveryFormAgreesAtEveryAlignment)
{
    for (const Case& c : cases) {
        // Up to 69 bytes of filler reach past two 32-byte vectors, so each piece also starts on,
        // and the longer ones straddle, a block edge.
        for (int before = 0; before < 70; ++before) {
            // With nothing after the piece the loops must finish in their tails; 40 more bytes
            // leave room for a whole vector behind it.
            for (const int after : {0, 1, 40}) {
                const std::string text = std::string(size_t(before), 'a') + c.piece + std::string(size_t(after), 'b');
                const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
                const qint64 size = qint64(text.size());
                // The stop counts from the start of the piece, so the filler is added: a two-byte
                // sequence and a quote after 10 bytes stop at 12. A failure stays -1 and is not
                // shifted.
                const qint64 expected = c.stop < 0 ? -1 : before + c.stop;
                SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(before) + " bytes, "
                             + std::to_string(after) + " after");
                EXPECT_EQ(S::stopBytewise(bytes, 0, size), expected);
                EXPECT_EQ(S::stopWordwise(bytes, 0, size), expected);
                if (S::hasAVX2()) {
                    EXPECT_EQ(S::stopAVX2(bytes, 0, size), expected);
                }
                EXPECT_EQ(S::stringStop(bytes, 0, size), expected);
            }
        }
    }
}

TEST(RawJSONStrings, NoStopIsAFailure)
{
    for (const std::string& text : {std::string(), std::string(100, 'x'), std::string("caf\xC3\xA9 \xE2\x82\xAC", 9)}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const qint64 size = qint64(text.size());
        // Starts inside a sequence are included: offset 4 of the second text is a lone
        // continuation byte, which fails as well. A start at size scans nothing.
        for (qint64 from = 0; from <= size; ++from) {
            EXPECT_EQ(S::stopWordwise(bytes, from, size), -1);
            if (S::hasAVX2()) {
                EXPECT_EQ(S::stopAVX2(bytes, from, size), -1);
            }
            EXPECT_EQ(S::stopBytewise(bytes, from, size), -1);
        }
    }
}
