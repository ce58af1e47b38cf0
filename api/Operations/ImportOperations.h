/*
 * Describes two POST calls that take the same ImportRequest: one answers with a preview, the other
 * with the result of the import. A request body built for the preview therefore fits the import as
 * it is, though each call has an Input type of its own.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ImportPreview.h"
#include "Records/ImportRequest.h"
#include "Records/ImportResult.h"
#include "Records/ProblemDetails.h"

namespace QuorvelAPI::Operations {

// Importing time entries from a file's text, read by the server.

struct PreviewImport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<ImportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NotFound<ProblemResponseBody<ProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<ImportPreview>>>;
    // Output names Ok last here, after two errors, and third of four in ImportTimeEntries, so
    // nothing may take the first entry for the success.
    static constexpr OperationDescriptor descriptor{"previewImport", HTTPMethod::post,
                                                    "/api/workspaces/{}/imports/preview", Output::statuses};
};

// Adds a 400 with field errors that PreviewImport does not list, so error handling written for the
// preview does not cover this call.
struct ImportTimeEntries {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<ImportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NotFound<ProblemResponseBody<ProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<ImportResult>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    // Apart from the missing /preview suffix the path is the same, so mixing up the two
    // descriptors would turn a preview into an import.
    static constexpr OperationDescriptor descriptor{"importTimeEntries", HTTPMethod::post, "/api/workspaces/{}/imports",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
