#include <QGuiApplication>
#include <QStandardPaths>

#include "Kit/ViewLoading.h"
#include "support/FileFilter.h"

#include <gtest/gtest.h>

// Test main for QML and screen tests; run with QT_QPA_PLATFORM=offscreen.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    Quorvel::useStandardStyle();
    ::testing::InitGoogleTest(&argc, argv);
    QuorvelTest::applyFileFilter(argc, argv);
    return RUN_ALL_TESTS();
}
