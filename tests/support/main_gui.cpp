#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Kit/ViewLoading.h"
#include "support/FileFilter.h"

#include <gtest/gtest.h>

// Test main for QML and screen tests; run with QT_QPA_PLATFORM=offscreen. A
// QApplication, as the app's own: QTest's event helpers take qApp for one
// when the widgets module is linked, as it is here.
//
// Screens never read the user's home: HOME is an empty folder of its own, so
// what the views find there (the agents' log folders) is the same everywhere.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (home.isValid()) qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Quorvel::useStandardStyle();
    ::testing::InitGoogleTest(&argc, argv);
    QuorvelTest::applyFileFilter(argc, argv);
    return RUN_ALL_TESTS();
}
