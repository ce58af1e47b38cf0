#include "Workspace/SplitMath.h"

#include <gtest/gtest.h>

using QuorvelKit::SplitPart;
namespace SplitMath = QuorvelKit::SplitMath;

namespace {

SplitPart described(std::optional<QString> description)
{
    return SplitPart{.projectId = std::nullopt, .taskId = std::nullopt, .isBillable = false, .percent = 25,
                     .description = std::move(description)};
}

} // namespace

TEST(SplitMathJoinDescriptions, TrimsSkipsEmptyAndAbsentAndJoinsInOrder)
{
    EXPECT_EQ(SplitMath::joinDescriptions({described(QStringLiteral(" Design\n")), described(std::nullopt),
                                           described(QString()), described(QStringLiteral("\u00a0Review\t"))}),
              QStringLiteral("Design; Review"));
    EXPECT_EQ(SplitMath::joinDescriptions({described(std::nullopt), described(QStringLiteral("  "))}), QString());
    EXPECT_EQ(SplitMath::joinDescriptions({}), QString());
}
