#pragma once

#include <QString>

namespace QuorvelTest {

// Folder of the committed test fixtures.
QString fixturesDir();
// Text of a fixture file, by path relative to the fixtures folder.
QByteArray readFixture(const QString& relativePath);
// Build folder (screens and other outputs go below it).
QString buildDir();

} // namespace QuorvelTest
