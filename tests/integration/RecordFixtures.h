#pragma once

// The shared record bodies under the fixtures' records folder.

#include "support/Paths.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>

namespace QuorvelTest {

// The body of records/<name>.json, e.g. recordFixture("MeResponse").
inline QByteArray recordFixture(const char* name)
{
    return readFixture(QStringLiteral("records/%1.json").arg(QLatin1String(name)));
}

} // namespace QuorvelTest
