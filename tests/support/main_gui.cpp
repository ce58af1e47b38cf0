#include <QGuiApplication>
#include <QStandardPaths>

#include "support/FileFilter.h"

#include <gtest/gtest.h>

// Test main for QML and screen tests; run with QT_QPA_PLATFORM=offscreen.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QUICK_CONTROLS_STYLE", "Fusion");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QuorvelTest::applyFileFilter(argc, argv);
    return RUN_ALL_TESTS();
}
