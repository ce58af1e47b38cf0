#include "Kit/Brand.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <tuple>

using Quorvel::colorFromHex;

namespace {

struct Rgb {
    int red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend void PrintTo(const Rgb& c, std::ostream* os) { *os << '(' << c.red << ", " << c.green << ", " << c.blue << ')'; }
};

Rgb rgbOf(const QColor& color) { return {color.red(), color.green(), color.blue()}; }

} // namespace

// A project's colour text: one leading "#", an unsigned 32-bit number in
// base 16 with an optional sign, nothing else; the low three bytes are the
// colour, everything unreadable mid grey.
TEST(ColorFromHex, ReadsTheNumberAndGivesMidGreyForAnythingElse)
{
    const Rgb grey{128, 128, 128};
    const struct {
        const char* text;
        Rgb expected;
    } cases[] = {
        // Readable.
        {"#FF8800", {255, 136, 0}},
        {"FF8800", {255, 136, 0}},
        {"#ff8800", {255, 136, 0}},
        {"#fff", {0, 15, 255}},          // a number, not a short form
        {"#12345678", {52, 86, 120}},    // the top byte is ignored
        {"#FFFFFFFF", {255, 255, 255}},  // the largest 32-bit value
        {"#00000000FF", {0, 0, 255}},    // leading zeros do not overflow
        {"-0", {0, 0, 0}},               // a minus before zero reads as 0
        {"#-000", {0, 0, 0}},
        {"+ff", {0, 0, 255}},
        {"+5", {0, 0, 5}},
        {"#abc", {0, 10, 188}},
        {"#aabbcc", {170, 187, 204}},
        // Unreadable.
        {"#123456789", grey}, // beyond 32 bits
        {"#100000000", grey},
        {"", grey},
        {"#", grey},
        {"##FF8800", grey},
        {" #FF8800", grey},
        {"#FF8800 ", grey},
        {"0xFF", grey},
        {"#GG0000", grey},
        {"-1", grey},
        {"+", grey},
        {"-", grey},
        {"+-1", grey},
        {"#FF\u00A0", grey},
        {"\uFF11\uFF12", grey}, // full-width digits
        {"zzz", grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QColor color = colorFromHex(QString::fromUtf8(c.text));
        EXPECT_EQ(rgbOf(color), c.expected);
        EXPECT_EQ(color.alpha(), 255);
        EXPECT_EQ(color, color.toRgb()); // plain RGB, not another colour model
    }
}
