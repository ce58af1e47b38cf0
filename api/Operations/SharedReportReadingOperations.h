/*
 * Describes two GET calls that read a shared report, one as a JSON timesheet and one as a file.
 * The path holds a token and no workspace, so both define their own Path and Query instead of
 * using the workspace paths. Path::values() supplies the text for the template's {} and
 * Query::items() the named query values. Both calls list the same refusals: 400, 403, 404 and 429.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/SharedTimesheet.h"

namespace QuorvelAPI::Operations {

// A report that a workspace published under a share token, read by the token
// alone. The 404s carry nothing: their bodies are not read.

struct ReadSharedReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    struct Path {
        QString token;
        // Returns one value because the template has one {}. The count and order must follow the
        // template if it gains another placeholder. The token is returned as it is, with no
        // escaping here.
        std::vector<QString> values() const { return {token}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    struct Query {
        std::optional<qint32> step;
        // Returns an entry for step even when it is unset; nothing is filtered out at this point.
        std::vector<QueryItem> items() const { return {{"step", step}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        // The default leaves step unset, so a caller can give a path and nothing else.
        Query query{};
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<SharedTimesheet>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>, NotFound<>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"readSharedReport", HTTPMethod::get, "/api/shared/{}",
                                                    Output::statuses};
};

// The 200 is a file, handed over unread in the content type that arrived.
// "format" goes to the server as given.
struct ExportSharedReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    struct Path {
        QString token;
        std::vector<QString> values() const { return {token}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    struct Query {
        QString format;
        std::optional<qint32> step;
        // Yields two entries, format first, whether or not step is set. An empty format is passed
        // on too, since no check is made here.
        std::vector<QueryItem> items() const { return {{"format", format}, {"step", step}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::csv,
                                  ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet,
                                  ContentType::pdf>;
    // Unlike ReadSharedReport's Input, query has no default member initializer, as format is a
    // plain string and not an optional.
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<
        Ok<FileResponseBody<ContentType::csv, ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet,
                            ContentType::pdf>>,
        BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>, Forbidden<ProblemResponseBody<ProblemDetails>>,
        NotFound<>, TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // The three file types in Output also stand in the Accept list above; a new export type has to
    // be added in both places.
    static constexpr OperationDescriptor descriptor{"exportSharedReport", HTTPMethod::get, "/api/shared/{}/export",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
