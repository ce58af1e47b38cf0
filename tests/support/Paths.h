#pragma once

#include <QString>

namespace QuorvelTest {

// Folder of the committed test fixtures.
QString fixturesDir();
// Text of a fixture file, by path relative to the fixtures folder.
QByteArray readFixture(const QString& relativePath);
// A fixture file as a file URL (views under views/ are loaded this way).
QString fixtureUrl(const QString& relativePath);
// Build folder (screens and other outputs go below it).
QString buildDir();

} // namespace QuorvelTest
