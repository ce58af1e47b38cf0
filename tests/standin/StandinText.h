#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace QuorvelStandin {

// A new record's id: a UUID without braces, as the server makes them.
inline QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// An instant as the server writes it: UTC with milliseconds.
inline QString isoText(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")); }

// A member's text, or an empty text when the member is absent or not a string.
inline QString textMember(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

} // namespace QuorvelStandin
