// How the project editor reads typed hours and amounts and writes stored
// ones back, at the edges the user can reach.
#include "Catalog/ProjectsView/ProjectEditorModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Quorvel::ProjectEditorModel;

TEST(ProjectNumbers, ReadsTypedNumbersInTheCLocale)
{
    using Reading = ProjectEditorModel::Reading;
    // A comma is read as the decimal point and never as a thousands separator, so "1,000" is 1 and
    // not 1000. Spaces and tabs at the ends are dropped, but a line break makes the text invalid.
    // A leading minus is read, a leading plus is not.
    const struct {
        const char* text;
        Reading reading;
        double value;
    } cases[] = {
        {"", Reading::empty, 0},         {" \t ", Reading::empty, 0},       {"1,5", Reading::number, 1.5},
        {"1,000", Reading::number, 1.0}, {" 40 ", Reading::number, 40},     {"-2", Reading::number, -2},
        {"1.2.3", Reading::invalid, 0},  {"1,5h", Reading::invalid, 0},     {"+1", Reading::invalid, 0},
        {"abc", Reading::invalid, 0},    {"١٢", Reading::invalid, 0},       {"1e400", Reading::invalid, 0},
        {"1\n", Reading::invalid, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [reading, value] = ProjectEditorModel::readNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(reading, c.reading);
        // The value has a meaning only beside Reading::number, so it is not compared for the other
        // readings.
        if (reading == Reading::number) {
            EXPECT_EQ(value, c.value);
        }
    }
    // The word itself gives infinity, while "1e400", which overflows a double, is invalid.
    // Infinity is turned away later, by estimateSeconds.
    EXPECT_TRUE(std::isinf(ProjectEditorModel::readNumber(QStringLiteral("inf")).second));
}

TEST(ProjectNumbers, HoursBecomeWholeSecondsThatFitSixtyFourBits)
{
    EXPECT_EQ(ProjectEditorModel::estimateSeconds(1.5), 5400);
    // 0.36 seconds round to 0, which is still an estimate. Zero hours, by contrast, give none.
    EXPECT_EQ(ProjectEditorModel::estimateSeconds(0.0001), 0);
    EXPECT_EQ(ProjectEditorModel::estimateSeconds(1.0 / 7200), 1); // half a second, away from zero
    EXPECT_EQ(ProjectEditorModel::estimateSeconds(0), std::nullopt);
    EXPECT_EQ(ProjectEditorModel::estimateSeconds(-1), std::nullopt);
    EXPECT_EQ(ProjectEditorModel::estimateSeconds(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(ProjectEditorModel::estimateSeconds(std::numeric_limits<double>::infinity()), std::nullopt);
    // 2^63 seconds do not fit; the largest hours below it do.
    EXPECT_EQ(ProjectEditorModel::estimateSeconds(9223372036854775808.0 / 3600), std::nullopt);
    // 9.2e18 seconds lie just below 2^63, about 9.223e18.
    EXPECT_TRUE(ProjectEditorModel::estimateSeconds(9.2e18 / 3600).has_value());
}

TEST(ProjectNumbers, NumberTextIsWholeOrShortest)
{
    EXPECT_EQ(ProjectEditorModel::numberText(40), QStringLiteral("40"));
    EXPECT_EQ(ProjectEditorModel::numberText(1.5), QStringLiteral("1.5"));
    // The shortest digits that read back as the same double, so a stored number survives being
    // shown and read again. Rounding to 0.3 would change it.
    EXPECT_EQ(ProjectEditorModel::numberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(ProjectEditorModel::numberText(0), QStringLiteral("0"));
    // Small values are written out without an exponent.
    EXPECT_EQ(ProjectEditorModel::numberText(1.0 / 3600), QStringLiteral("0.0002777777777777778"));
}
