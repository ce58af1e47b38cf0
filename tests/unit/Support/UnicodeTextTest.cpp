/*
 * Checks that text is compared, tested for equality and hashed by its NFC form, in code point
 * order. Each pair is run through all three functions, which must agree with one another.
 */
#include "Support/UnicodeText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace UnicodeText = QuorvelKit::UnicodeText;

TEST(UnicodeText, OrdersByCodePointsOfTheNFCForms)
{
    struct Case {
        const char* name;
        QString a, b;
        std::strong_ordering order;
    };
    const Case cases[] = {
        {"ASCII byte order", "B", "a", std::strong_ordering::less},
        {"prefix first", "ab", "abc", std::strong_ordering::less},
        {"equal ASCII", "x", "x", std::strong_ordering::equal},
        {"canonically equivalent", QString::fromUtf8("e\xCC\x81"), QString::fromUtf8("\xC3\xA9"),
         std::strong_ordering::equal},
        // NFC of e + U+0301 is U+00E9, which sorts after U+00E8.
        {"composed before comparing", QString::fromUtf8("e\xCC\x81"), QString::fromUtf8("\xC3\xA8"),
         std::strong_ordering::greater},
        // U+1F600 is above U+FFFD although its first UTF-16 unit is below it.
        {"code points, not UTF-16 units", QString::fromUtf8("\xEF\xBF\xBD"), QString::fromUtf8("\xF0\x9F\x98\x80"),
         std::strong_ordering::less},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnicodeText::compare(c.a, c.b), c.order);
        // Swapping the arguments must mirror the result: 0 <=> less is greater, and equal stays
        // equal.
        EXPECT_EQ(UnicodeText::compare(c.b, c.a), 0 <=> c.order);
        EXPECT_EQ(UnicodeText::equal(c.a, c.b), c.order == 0);
        if (c.order == 0) {
            // Equivalent spellings must share a hash, or a hash table would treat them as two
            // keys. Unequal texts may collide, so nothing is asked of them.
            EXPECT_EQ(UnicodeText::hash(c.a), UnicodeText::hash(c.b));
        }
    }
}
