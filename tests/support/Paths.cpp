#include "support/Paths.h"

#include <QFile>

namespace QuorvelTest {

QString fixturesDir() { return QStringLiteral(QUORVEL_FIXTURES_DIR); }

QByteArray readFixture(const QString& relativePath)
{
    QFile file(fixturesDir() + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString buildDir() { return QStringLiteral(QUORVEL_BUILD_DIR); }

} // namespace QuorvelTest
