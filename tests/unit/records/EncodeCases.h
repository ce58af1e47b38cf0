#pragma once

// A record-case row for a record built in code:
//
//   encodesTo<TaskRequest>("TaskRequestOnlyName", TaskRequest{.name = "Docs"}, R"({"name": "Docs"})"),

#include "support/RecordCases.h"

namespace QuorvelTest {

namespace detail {

inline std::string compactText(const QJsonValue& json)
{
    return QuorvelAPI::json::write(json, QuorvelAPI::CodingOptions{.indented = false, .escapeSlashes = false})
        .toStdString();
}

} // namespace detail

// The value writes exactly this JSON (members and values, in any layout) and
// reads back to itself.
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
