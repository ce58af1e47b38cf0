// The branch-rules button's titles and its enabled state.
#include "Agents/BranchRulesEditor/BranchRulesButtonModel.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using Quorvel::BranchRulesButtonModel;

// The first argument chooses the short form and the second is the count. The count appears in
// parentheses only when it is above zero, so -1 reads the same as 0.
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
    // The key alone leaves the button off; setting an identity is what turns it on. No advisor is
    // set here, so the count stays 0 and the title carries no parentheses.
    BranchRulesButtonModel button;
    button.setShortForm(true);
    button.setKey(QStringLiteral("/scratch"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.title(), QStringLiteral("Branches…"));
    button.setIdentity(QStringLiteral("origin:github.com/acme/web"));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.count(), 0);
}
