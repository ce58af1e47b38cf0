#include <QApplication>
#include <QStandardPaths>

#include "Kit/ViewLoading.h"
#include "support/FileFilter.h"

#include <gtest/gtest.h>

// Test main for QML and screen tests; run with QT_QPA_PLATFORM=offscreen. A
// QApplication, as the app's own: QTest's event helpers take qApp for one
// when the widgets module is linked, as it is here.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Quorvel::useStandardStyle();
    ::testing::InitGoogleTest(&argc, argv);
    QuorvelTest::applyFileFilter(argc, argv);
    return RUN_ALL_TESTS();
}
