#include "Entries/SplitPart.h"
#include "Kit/Brand.h"
#include "Records/ProjectResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Workspace/Catalog.h"
#include "support/CalendarPieces.h"

#include <gtest/gtest.h>

#include <array>

namespace SplitLabelTests {

using namespace QuorvelTest::CalendarPieces;
using QuorvelKit::SplitPart;
namespace Label = Quorvel::SplitLabel;

namespace {

const QColor labelGrey(142, 142, 147);

SplitPart labelPart(std::optional<QString> projectId, qint64 percent, std::optional<QString> taskId = std::nullopt)
{
    SplitPart p;
    p.projectId = std::move(projectId);
    p.taskId = std::move(taskId);
    p.percent = percent;
    return p;
}

void expectChannels(const QColor& color, double r, double g, double b)
{
    EXPECT_NEAR(color.redF(), r, 1e-4);
    EXPECT_NEAR(color.greenF(), g, 1e-4);
    EXPECT_NEAR(color.blueF(), b, 1e-4);
    EXPECT_EQ(color.alphaF(), 1.0f);
}

} // namespace

TEST(SplitLabelTest, TitlesAndTheProjectList)
{
    const auto projects = catalog();
    // The task shows in the list and the spoken label, never for a part without a project.
    const std::vector<SplitPart> parts{labelPart("acme", 60, "design"), labelPart(std::nullopt, 40)};
    EXPECT_EQ(Label::projectList(parts, *projects), QStringLiteral("Acme · Design 60%, No project 40%"));
    EXPECT_EQ(Label::projectList({}, *projects), QString());
    EXPECT_EQ(Label::partTitle(labelPart("gone", 50, "design"), *projects), QStringLiteral("No project"));
    EXPECT_EQ(Label::partTitle(labelPart(std::nullopt, 50, "design"), *projects), QStringLiteral("No project"));
    EXPECT_EQ(Label::partColor(labelPart("gone", 50), *projects, labelGrey), labelGrey);
    EXPECT_EQ(Label::partColor(labelPart("web", 50), *projects, labelGrey), QColor(0x3F, 0xA3, 0x4D));
    // The label's runs leave the task out and colour names with the project colour.
    const std::vector<Label::Run> runs = Label::labelRuns(parts, *projects, labelGrey);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, QStringLiteral("Acme"));
    EXPECT_EQ(runs[0].color, QColor(0x4A, 0x90, 0xD9));
    EXPECT_EQ(runs[1].text, QStringLiteral(" 60%"));
    EXPECT_EQ(runs[2].text, QStringLiteral(" · "));
    EXPECT_EQ(runs[3].text, QStringLiteral("No project"));
    EXPECT_EQ(runs[3].color, labelGrey);
    EXPECT_TRUE(Label::labelRuns({}, *projects, labelGrey).empty());
}

// A calendar block's line: the label's runs, names tinted for the block.
TEST(SplitLabelTest, TheBlockTextAndItsRuns)
{
    const auto projects = catalog();
    const std::vector<SplitPart> parts{labelPart("acme", 60, "design"), labelPart("web", 30), labelPart("gone", 10)};
    const auto* acme = projects->project(QStringLiteral("acme"));
    struct Case {
        const char* name;
        const QuorvelAPI::ProjectResponse* project;
        std::optional<std::vector<SplitPart>> parts;
        QString text;
    };
    for (const Case& c : std::vector<Case>{
             {"three parts", nullptr, parts, QStringLiteral("Acme 60% · Website 30% · No project 10%")},
             {"one part", nullptr, std::vector<SplitPart>{labelPart("web", 100)}, QStringLiteral("Website 100%")},
             {"no parts: the project", acme, std::nullopt, QStringLiteral("Acme")},
             {"no parts and no project", nullptr, std::nullopt, QStringLiteral("No project")},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Label::text(c.project, c.parts, *projects), c.text);
        QString joined;
        for (const Label::Run& run : Label::blockRuns(c.project, c.parts, *projects, false, labelGrey)) joined += run.text;
        EXPECT_EQ(joined, c.text);
    }
    // Names take the text colour over their project's tint; an unknown project the secondary colour.
    for (bool dark : {false, true}) {
        const std::vector<Label::Run> runs = Label::blockRuns(nullptr, parts, *projects, dark, labelGrey);
        ASSERT_EQ(runs.size(), 8u);
        EXPECT_EQ(runs[0].color, Label::textColor(QStringLiteral("#4A90D9"), dark, labelGrey));
        EXPECT_EQ(runs[1].style, Label::Run::Style::secondary);
        EXPECT_EQ(runs[2].text, QStringLiteral(" · "));
        EXPECT_EQ(runs[3].color, Label::textColor(QStringLiteral("#3FA34D"), dark, labelGrey));
        EXPECT_EQ(runs[6].color, labelGrey);
    }
}

TEST(SplitLabelTest, TextColourOverATint)
{
    expectChannels(Label::textColor(QStringLiteral("FF0000"), false, labelGrey), 0.77, 0.02, 0.02);
    expectChannels(Label::textColor(QStringLiteral("#FF0000"), true, labelGrey), 0.9875, 0.2375, 0.2375);
    const double mid = 128.0 / 255 * 0.75;
    for (const QString& unreadable : {QString(), QStringLiteral("zz"), QStringLiteral("#")}) {
        SCOPED_TRACE(unreadable.toStdString());
        expectChannels(Label::textColor(unreadable, false, labelGrey), mid + 0.02, mid + 0.02, mid + 0.02);
    }
    EXPECT_EQ(Label::textColor(std::nullopt, false, labelGrey), labelGrey);
}

// The block text reads a colour text exactly as the project dot beside it
// does: a sign, a short form or a missing "#" gives the same number, and
// only what that reading rejects is grey.
TEST(SplitLabelTest, TextColourReadsTheColourTextAsTheDotDoes)
{
    const struct {
        const char* text;
        int red, green, blue;
    } cases[] = {
        {"+5", 0, 0, 5},       // a plus sign before the digits
        {"-0", 0, 0, 0},       // a minus sign before zero is zero
        {"#abc", 0, 10, 188},  // a number, not a short form
        {"#aabbcc", 170, 187, 204},
        {"aabbcc", 170, 187, 204},
        {"#0000000000ff", 0, 0, 255}, // leading zeros are no overflow
        {"", 128, 128, 128},
        {"zzz", 128, 128, 128},
        {"-5", 128, 128, 128},
        {"##aabbcc", 128, 128, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const QColor dot = Quorvel::colorFromHex(text);
        EXPECT_EQ((std::array{dot.red(), dot.green(), dot.blue()}), (std::array{c.red, c.green, c.blue}));
        for (const bool dark : {false, true}) {
            const double lift = dark ? 0.2375 : 0.02;
            expectChannels(Label::textColor(text, dark, labelGrey), c.red / 255.0 * 0.75 + lift,
                           c.green / 255.0 * 0.75 + lift, c.blue / 255.0 * 0.75 + lift);
        }
    }
}

TEST(SplitLabelTest, WidthsOfTheThreadAndTheMeter)
{
    // 100 points, three parts: 96 points of capsules; a 0 % part keeps 3 points.
    const std::vector<double> thread = Label::threadWidths({50, 50, 0}, 100);
    EXPECT_EQ(thread, (std::vector<double>{48, 48, 3}));
    const std::vector<double> meter = Label::meterWidths({50, 50, 0}, 100);
    EXPECT_EQ(meter, (std::vector<double>{49, 49, 0}));
    EXPECT_TRUE(Label::threadWidths({}, 100).empty());
}

} // namespace SplitLabelTests
