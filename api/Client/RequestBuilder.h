#pragma once

#include "Client/AcceptableContentType.h"
#include "Client/HTTPTypes.h"
#include "Client/OperationDescriptor.h"
#include "Coding/Instant.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace QuorvelAPI {

using QueryValue = std::variant<QString, bool, qint32, Instant>;

// One query parameter of an Input; an absent value is left out.
struct QueryItem {
    const char* name;
    std::optional<QueryValue> value;

    template <typename T>
    QueryItem(const char* n, const std::optional<T>& v) : name(n)
    {
        if (v) value = QueryValue(*v);
    }
    template <typename T>
    QueryItem(const char* n, const T& v) : name(n), value(QueryValue(v)) {}
};

// An Input taken apart for the one request builder.
struct RequestParts {
    std::vector<QString> pathParameters;       // in the order of the template's holes
    std::vector<QueryItem> query;              // in the operation's order
    std::optional<QString> ifMatch;            // sent only when present
    std::optional<AcceptList> accept;          // absent: the operation sends no Accept
    std::optional<QByteArray> jsonBody;        // the written JSON body, when one is sent
};

struct BuiltRequest {
    HTTPRequest request;
    std::optional<QByteArray> body;
};

// Percent-escaping of path parameters, query names and values and If-Match:
// UTF-8, unreserved bytes (letters, digits, "-._~") kept, "%20" for a space,
// "%XX" in upper case for every other byte.
QByteArray escapeComponent(QStringView text);

// Throws InvalidPathParameterError for "." and "..", and
// InvalidAcceptQualityError for a quality outside 0...1.
BuiltRequest buildRequest(const OperationDescriptor& operation, const RequestParts& parts);

} // namespace QuorvelAPI
