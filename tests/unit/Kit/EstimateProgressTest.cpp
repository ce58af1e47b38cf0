#include "Kit/EstimateProgressModel.h"

#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Quorvel::EstimateProgressModel;

// Nothing to compare without an estimate of a second or more; the bar never
// passes full, and only a ratio above 1 counts as exceeded.
TEST(EstimateProgress, ReadsTrackedTimeAgainstTheEstimate)
{
    using Reading = EstimateProgressModel::Reading;
    const Reading none{.text = QStringLiteral("—")};
    const struct {
        const char* name;
        qint64 tracked;
        std::optional<qint64> estimate;
        Reading expected;
    } cases[] = {
        {"no estimate", 600, std::nullopt, none},
        {"estimate of 0", 600, 0, none},
        {"negative estimate", 600, -5, none},
        {"nothing tracked", 0, 3600, {true, QStringLiteral("0m of 1h 00m"), 0.0, false}},
        {"half", 1800, 3600, {true, QStringLiteral("30m of 1h 00m"), 0.5, false}},
        {"equal", 3600, 3600, {true, QStringLiteral("1h 00m of 1h 00m"), 1.0, false}},
        {"one second over", 3601, 3600, {true, QStringLiteral("1h 00m of 1h 00m"), 1.0, true}},
        {"twice", 7200, 3600, {true, QStringLiteral("2h 00m of 1h 00m"), 1.0, true}},
        {"one-second estimate", 0, 1, {true, QStringLiteral("0m of 0m"), 0.0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = EstimateProgressModel::read(c.tracked, c.estimate);
        EXPECT_EQ(reading.hasEstimate, c.expected.hasEstimate);
        EXPECT_EQ(reading.text, c.expected.text);
        EXPECT_DOUBLE_EQ(reading.value, c.expected.value);
        EXPECT_EQ(reading.exceeded, c.expected.exceeded);
    }
}

// The view's inputs: an estimate from QML is a number or nothing; the reading
// tells only when it changed.
TEST(EstimateProgress, ModelRereadsWhenItsInputsChange)
{
    EstimateProgressModel model;
    QSignalSpy reading(&model, &EstimateProgressModel::readingChanged);
    EXPECT_FALSE(model.hasEstimate());
    EXPECT_EQ(model.text(), QStringLiteral("—"));

    model.setEstimate(3600.0); // QML numbers arrive as doubles
    EXPECT_TRUE(model.hasEstimate());
    EXPECT_EQ(model.text(), QStringLiteral("0m of 1h 00m"));
    model.setTracked(5400);
    EXPECT_TRUE(model.exceeded());
    EXPECT_EQ(reading.count(), 2);

    model.setTracked(5401); // the same reading
    EXPECT_EQ(reading.count(), 2);

    model.setEstimate(QVariant());
    EXPECT_FALSE(model.hasEstimate());
    EXPECT_EQ(model.text(), QStringLiteral("—"));
}
