#pragma once

#include "support/EnvironmentFolder.h"

#include <QStandardPaths>

namespace QuorvelTest {

// Points the generic data folder at a temporary folder while it lives (the
// test mode of the test binaries would put it under the real home), so code
// that finds its files through QStandardPaths (LocalStore::fileURL) writes
// there.
class DataHome : public EnvironmentFolder {
public:
    DataHome() : EnvironmentFolder("XDG_DATA_HOME") { QStandardPaths::setTestModeEnabled(false); }
    ~DataHome() { QStandardPaths::setTestModeEnabled(true); }
};

} // namespace QuorvelTest
