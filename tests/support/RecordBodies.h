#pragma once

// Helpers beside the record-case harness: JSON bodies built from fixtures,
// and a row that checks what a record built in code writes.
//
//   encodesTo<TaskRequest>("TaskRequestOnlyName", TaskRequest{.name = "Docs"}, R"({"name": "Docs"})"),
//   failsAt<ProjectResponse>("ProjectWithoutTasks", text(without(fixtureObject("ProjectResponse"), "tasks")), …),

#include "support/RecordCases.h"

#include <QJsonArray>
#include <QJsonDocument>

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

namespace detail {

inline std::string compactText(const QJsonValue& json)
{
    return QuorvelAPI::json::write(json, QuorvelAPI::CodingOptions{.indented = false, .escapeSlashes = false})
        .toStdString();
}

} // namespace detail

// The value writes exactly this JSON (keys and values, any layout) and reads
// back to itself.
template<class T>
RecordCase encodesTo(std::string name, T value, QByteArray json)
{
    return {std::move(name), detail::guarded([value, json] {
                const QJsonValue expected = QuorvelAPI::json::parse(json);
                EXPECT_EQ(detail::compactText(QuorvelAPI::json::encode(value)), detail::compactText(expected));
                detail::writeBack(value);
            })};
}

} // namespace QuorvelTest
