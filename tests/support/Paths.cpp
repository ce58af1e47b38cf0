/*
 * Resolves test paths against two folders fixed at compile time by the QUORVEL_FIXTURES_DIR and
 * QUORVEL_BUILD_DIR macros.
 */
#include "support/Paths.h"

#include <QFile>
#include <QUrl>

namespace QuorvelTest {

QString fixturesDir() { return QStringLiteral(QUORVEL_FIXTURES_DIR); }

QByteArray readFixture(const QString& relativePath)
{
    QFile file(fixturesDir() + QLatin1Char('/') + relativePath);
    // A fixture that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString fixtureUrl(const QString& relativePath)
{
    return QUrl::fromLocalFile(fixturesDir() + QLatin1Char('/') + relativePath).toString();
}

QString buildDir() { return QStringLiteral(QUORVEL_BUILD_DIR); }

} // namespace QuorvelTest
