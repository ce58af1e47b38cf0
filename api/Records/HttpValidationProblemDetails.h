#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The refusal of a request whose input does not validate: a problem-details
// body plus the messages for each invalid field.
struct HttpValidationProblemDetails {
    // Field name -> its messages, in the server's order. Every member of the
    // JSON object is an entry; none is reserved.
    struct ErrorsPayload {
        std::map<QString, std::vector<QString>> additionalProperties;

        static constexpr auto fields() { return std::tuple{freeMembers(&ErrorsPayload::additionalProperties)}; }
        QUORVEL_RECORD(ErrorsPayload)
    };

    std::optional<QString> _type; // key "type"
    std::optional<QString> title;
    std::optional<qint32> status;
    std::optional<QString> detail;
    std::optional<QString> instance;
    std::optional<ErrorsPayload> errors;

    static constexpr auto fields()
    {
        using S = HttpValidationProblemDetails;
        return std::tuple{field("type", &S::_type),     field("title", &S::title),
                          field("status", &S::status),  field("detail", &S::detail),
                          field("instance", &S::instance), field("errors", &S::errors)};
    }
    QUORVEL_RECORD(HttpValidationProblemDetails)
};

} // namespace QuorvelAPI
