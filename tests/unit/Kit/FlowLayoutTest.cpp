#include "Kit/FlowLayout.h"

#include <gtest/gtest.h>

#include <limits>

using Quorvel::FlowLayout;

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

std::vector<std::vector<int>> indicesOf(const std::vector<FlowLayout::Line>& lines)
{
    std::vector<std::vector<int>> result;
    for (const FlowLayout::Line& line : lines) result.push_back(line.indices);
    return result;
}

std::vector<QSizeF> widths(std::initializer_list<double> ws, double height = 20)
{
    std::vector<QSizeF> sizes;
    for (double w : ws) sizes.emplace_back(w, height);
    return sizes;
}

} // namespace

// An item joins the line unless spacing + the line + the item exceed the
// width; an item is never squeezed, so one wider than the width gets a line
// to itself.
TEST(FlowLayout, BreaksLinesWhereTheNextItemWouldNotFit)
{
    const struct {
        const char* name;
        std::vector<QSizeF> sizes;
        double width;
        std::vector<std::vector<int>> lines;
        std::vector<double> lineWidths;
    } cases[] = {
        {"no items", {}, 100, {}, {}},
        {"unbounded width: one line", widths({40, 400, 40}), unbounded, {{0, 1, 2}}, {500}},
        {"width 0: one item per line", widths({40, 40, 40}), 0, {{0}, {1}, {2}}, {40, 40, 40}},
        // 40 + 10 + 40 + 10 + 40: the line needs 140 (an item that exactly
        // reaches the width still fits; the gaps count).
        {"exactly fits", widths({40, 40, 40}), 140, {{0, 1, 2}}, {140}},
        {"one short", widths({40, 40, 40}), 139, {{0, 1}, {2}}, {90, 40}},
        {"130 is two lines", widths({40, 40, 40}), 130, {{0, 1}, {2}}, {90, 40}},
        {"oversized alone", widths({40, 200, 40}), 100, {{0}, {1}, {2}}, {40, 200, 40}},
        {"oversized first", widths({200, 40, 40}), 100, {{0}, {1, 2}}, {200, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FlowLayout::Line> lines = FlowLayout::lines(c.sizes, c.width, 10);
        EXPECT_EQ(indicesOf(lines), c.lines);
        std::vector<double> lineWidths;
        for (const FlowLayout::Line& line : lines) lineWidths.push_back(line.width);
        EXPECT_EQ(lineWidths, c.lineWidths);
    }
}

// Sizes and places: the widest line and the lines' heights with their
// spacing; items centred in their line, lines packed to the left.
TEST(FlowLayout, ArrangesItemsCentredInTheirLines)
{
    const auto empty = FlowLayout::arrange({}, 100, 10, 4);
    EXPECT_EQ(empty.size, QSizeF(0, 0));
    EXPECT_FALSE(empty.firstLineCenter.has_value());

    // Heights 20 and 30 on one line: the short item sits 5 lower.
    const auto oneLine = FlowLayout::arrange({QSizeF(40, 20), QSizeF(50, 30)}, unbounded, 10, 4);
    EXPECT_EQ(oneLine.size, QSizeF(100, 30));
    EXPECT_EQ(oneLine.positions, (std::vector<QPointF>{QPointF(0, 5), QPointF(50, 0)}));
    EXPECT_EQ(oneLine.firstLineCenter, 15);

    // Lines of 20 and 30 with line spacing 4: 54 high, the second at 24;
    // not widened to the width offered.
    const auto twoLines = FlowLayout::arrange({QSizeF(60, 20), QSizeF(70, 30)}, 100, 10, 4);
    EXPECT_EQ(twoLines.size, QSizeF(70, 54));
    EXPECT_EQ(twoLines.positions, (std::vector<QPointF>{QPointF(0, 0), QPointF(0, 24)}));
    EXPECT_EQ(twoLines.firstLineCenter, 10);

    // A line wider than the width runs past it, and so does the size.
    const auto oversized = FlowLayout::arrange({QSizeF(150, 10)}, 100, 10, 4);
    EXPECT_EQ(oversized.size, QSizeF(150, 10));
}
