#pragma once

#include "support/EnvironmentFolder.h"

namespace QuorvelTest {

// Points the user's home folder ($HOME, which QDir::homePath reads) at a
// temporary folder while it lives, so code that looks for the agents' logs
// under the home folder finds the test's.
class HomeFolder : public EnvironmentFolder {
public:
    HomeFolder() : EnvironmentFolder("HOME") {}
};

} // namespace QuorvelTest
