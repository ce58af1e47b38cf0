#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace QuorvelStandin {

// A new record's id: a UUID without braces, as the server makes them.
inline QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// An instant as the server writes it: UTC with milliseconds.
inline QString isoText(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")); }

} // namespace QuorvelStandin
