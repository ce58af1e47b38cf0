#pragma once

// Small edits of JSON bodies for record cases: start from a fixture, then
// change, drop or add one member.

#include "support/Paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvelTest {

// The object of tests/fixtures/records/<name>.json.
inline QJsonObject fixtureObject(const QString& name)
{
    return QJsonDocument::fromJson(readFixture(QStringLiteral("records/%1.json").arg(name))).object();
}

inline QByteArray text(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
inline QByteArray text(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

inline QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

inline QJsonObject without(QJsonObject object, std::initializer_list<QString> keys)
{
    for (const auto& key : keys) object.remove(key);
    return object;
}

} // namespace QuorvelTest
