// Names compared as the catalog does, with numbers by their value.
#include "Workspace/NumericNameCollator.h"

#include <gtest/gtest.h>

TEST(NumericNameCollator, NumbersGoByValueAndCaseDoesNotCount)
{
    const QCollator names = QuorvelKit::numericNameCollator();
    EXPECT_LT(names.compare(QStringLiteral("repo2"), QStringLiteral("repo10")), 0);
    EXPECT_LT(names.compare(QStringLiteral("Loose"), QStringLiteral("repo2")), 0);
    EXPECT_EQ(names.compare(QStringLiteral("Site"), QStringLiteral("site")), 0);
}
