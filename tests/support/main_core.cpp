#include <QCoreApplication>
#include <QStandardPaths>

#include "support/FileFilter.h"

#include <gtest/gtest.h>

// Test main for non-GUI tests: a core application drives the event loop
// that coroutines and sockets need.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QuorvelTest::applyFileFilter(argc, argv);
    return RUN_ALL_TESTS();
}
