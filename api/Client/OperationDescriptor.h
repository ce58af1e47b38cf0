#pragma once

#include "Client/AcceptableContentType.h"

#include <array>
#include <span>
#include <string_view>

namespace QuorvelAPI {

enum class HTTPMethod { get, post, put, delete_ };

QByteArray methodName(HTTPMethod method);

// What a documented status carries.
enum class BodyKind {
    none,     // no content: the body is not read
    json,     // a JSON record or list, collected whole and decoded
    problem,  // an "application/problem+json" record, collected and decoded
    file,     // an export ("text/csv", spreadsheet, PDF), handed on unread
};

struct DocumentedStatus {
    int status = 0;
    BodyKind kind = BodyKind::none;
    std::array<ContentType, 3> allowed{};  // in documented order
    int allowedCount = 0;

    constexpr std::span<const ContentType> allowedTypes() const { return {allowed.data(), size_t(allowedCount)}; }
};

// One row of the operation table.
struct OperationDescriptor {
    std::string_view id;                    // "login"
    HTTPMethod method = HTTPMethod::get;
    std::string_view pathTemplate;          // "/api/workspaces/{}/time-entries/{}"
    std::span<const DocumentedStatus> statuses;

    const DocumentedStatus* documented(int status) const
    {
        for (const auto& s : statuses)
            if (s.status == status) return &s;
        return nullptr;
    }
};

} // namespace QuorvelAPI
