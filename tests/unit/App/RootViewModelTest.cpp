/*
 * Checks how the sign-out question is worded for a known, zero or unknown number of unsent
 * changes, what the root view model reports when it has no model behind it, and how a test host is
 * recognised from the process environment.
 */
#include "App/RootViewModel.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using Quorvel::RootViewModel;

TEST(RootViewModel, TheSignOutQuestionNamesTheUnsentChanges)
{
    // Zero and no value are different answers: zero promises that nothing is lost, while an
    // unknown number has to warn.
    const struct {
        std::optional<int> unsent;
        const char* message;
    } cases[] = {
        {1, "1 change hasn't reached the server yet. If you sign out now, it is lost."},
        {3, "3 changes haven't reached the server yet. If you sign out now, they are lost."},
        {0, "Every change has reached the server. Signing out now loses nothing."},
        {std::nullopt, "Some changes may not have reached the server yet. If you sign out now, they are lost."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RootViewModel::signOutMessage(c.unsent), QString::fromUtf8(c.message)) << c.unsent.value_or(-1);

    RootViewModel withoutModel;
    // Having no model counts as zero unsent changes, not as an unknown number.
    EXPECT_EQ(withoutModel.signOutMessage(), RootViewModel::signOutMessage(0));
    EXPECT_EQ(withoutModel.screen(), RootViewModel::Screen::progress);
    EXPECT_EQ(withoutModel.screenName(), QStringLiteral("progress"));
}

TEST(RootViewModel, ATestHostIsKnownByEitherKeyWhateverItsValue)
{
    const struct {
        const char* key;
        bool testHost;
    } cases[] = {
        {"XCTestConfigurationFilePath", true},
        {"XCTestBundlePath", true},
        {"XCTestConfigurationFilePathX", false},
        {"HOME", false},
    };
    // Each case gets a new environment, which starts empty rather than as a copy of the process's
    // own, so only the inserted key can matter. The key with an added X shows that names must
    // match in full.
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        environment.insert(QString::fromLatin1(c.key), QString());
        EXPECT_EQ(Quorvel::isRunningTests(environment), c.testHost) << c.key;
    }
    EXPECT_FALSE(Quorvel::isRunningTests(QProcessEnvironment()));
}
