// The branch-rules button's titles, its enabled state and the editor's
// target ids.
#include "Activity/ActivityRepository.h"
#include "Agents/BranchRulesEditor/BranchRulesButtonModel.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using Quorvel::BranchRulesButtonModel;
using Quorvel::BranchRulesTarget;
using QuorvelKit::ActivityRepository;

TEST(BranchRulesButton, Titles)
{
    EXPECT_EQ(BranchRulesButtonModel::title(true, 0), QStringLiteral("Branches…"));
    EXPECT_EQ(BranchRulesButtonModel::title(true, -1), QStringLiteral("Branches…"));
    EXPECT_EQ(BranchRulesButtonModel::title(true, 3), QStringLiteral("Branches (3)…"));
    EXPECT_EQ(BranchRulesButtonModel::title(false, 0), QStringLiteral("Different Projects by Branch…"));
    EXPECT_EQ(BranchRulesButtonModel::title(false, 3), QStringLiteral("Different Projects by Branch (3)…"));
    EXPECT_EQ(BranchRulesButtonModel::help(QStringLiteral("web")),
              QStringLiteral("Send the work on some branches of web to another project, e.g. acme/* to the client's project"));
}

TEST(BranchRulesButton, IsOffWithoutAnIdentityAndCountsNothingWithoutAnAdvisor)
{
    BranchRulesButtonModel button;
    button.setShortForm(true);
    button.setKey(QStringLiteral("/scratch"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.title(), QStringLiteral("Branches…"));
    button.setIdentity(QStringLiteral("origin:github.com/acme/web"));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.count(), 0);
}

TEST(BranchRulesButton, TargetsOfOneKeyWithTwoIdentitiesDiffer)
{
    const ActivityRepository a(QStringLiteral("/src/web"), QStringLiteral("web"), std::nullopt, true,
                               QStringLiteral("origin:github.com/acme/web"));
    const ActivityRepository b(QStringLiteral("/src/web"), QStringLiteral("web"), std::nullopt, true,
                               QStringLiteral("origin:github.com/other/web"));
    const ActivityRepository none(QStringLiteral("/src/web"), QStringLiteral("web"), std::nullopt, false, std::nullopt);
    EXPECT_NE(BranchRulesTarget::id(a), BranchRulesTarget::id(b));
    EXPECT_EQ(BranchRulesTarget::id(a), QStringLiteral("origin:github.com/acme/web"));
    EXPECT_EQ(BranchRulesTarget::id(none), QStringLiteral("/src/web"));
}
