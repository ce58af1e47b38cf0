/*
 * Describes the list, create, update and delete calls for a workspace's tags. List and create use
 * WorkspacePath and the collection's template; update and delete use TagPath and a template with a
 * second {} for the tag. Create and update send the same TagRequest and get a TagResponse back,
 * under 201 and 200 respectively. A 403 is listed for the two calls that touch an existing tag and
 * not for the other two.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/TagRequest.h"
#include "Records/TagResponse.h"

namespace QuorvelAPI::Operations {

// A workspace's tags.

struct ListTags {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<TagResponse>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // The same template serves CreateTag; the HTTP method is what separates the two calls.
    static constexpr OperationDescriptor descriptor{"listTags", HTTPMethod::get, "/api/workspaces/{}/tags",
                                                    Output::statuses};
};

// Refused input comes back as a 400 with HttpValidationProblemDetails, while the 404 carries the
// plainer ProblemDetails, so the status decides which record to read.
struct CreateTag {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<TagRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<TagResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"createTag", HTTPMethod::post, "/api/workspaces/{}/tags",
                                                    Output::statuses};
};

// The 400 and the 403 share a content type but not a record. The 404 has no body, so a caller has
// nothing but the status to report.
struct UpdateTag {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = TagPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        // Has the same type as the create body, so a field added to TagRequest is sent by both
        // calls.
        RequestBody<TagRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<TagResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"updateTag", HTTPMethod::put, "/api/workspaces/{}/tags/{}",
                                                    Output::statuses};
};

// The 403 is the one answer with a body, which is why Accept names problem+json and leaves json
// out.
struct DeleteTag {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = TagPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, Forbidden<ProblemResponseBody<ProblemDetails>>, NotFound<>>;
    // Uses the same template as UpdateTag, so a change to the tag's address must be made in both
    // descriptors.
    static constexpr OperationDescriptor descriptor{"deleteTag", HTTPMethod::delete_, "/api/workspaces/{}/tags/{}",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
