/*
 * Describes the HTTP calls that list, change and remove a workspace's members and list its groups.
 * In each struct, Input gathers what is sent, Output holds the answers by status, and the
 * descriptor ties an id, a method and a path template to them. The two lists use a template with
 * one placeholder, the two calls on a single member one with two. No state is kept between calls:
 * the structs hold types and constants.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/GroupResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/MemberResponse.h"
#include "Records/ProblemDetails.h"
#include "Records/UpdateMemberRequest.h"

namespace QuorvelAPI::Operations {

// A workspace's members, addressed by the user's id, and its groups.

struct ListMembers {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // headers has a default, so Input{path} is enough for a call that sends no body.
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<MemberResponse>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listMembers", HTTPMethod::get, "/api/workspaces/{}/members",
                                                    Output::statuses};
};

// The 404 is listed without content here, while ListMembers expects a problem body with its own,
// so the two Outputs are not interchangeable.
struct UpdateMember {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = MemberPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        // Stands after headers, so positional initialisation has to fill that slot first, as in
        // Input{path, {}, body}.
        RequestBody<UpdateMemberRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<MemberResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"updateMember", HTTPMethod::put, "/api/workspaces/{}/members/{}",
                                                    Output::statuses};
};

// Success is a 204 without content, so the Accept names the problem type alone, for the 400 and
// the 403.
struct RemoveMember {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = MemberPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    // delete is a C++ keyword, hence the underscore. Only the method separates this request line
    // from updateMember's, as the template is the same.
    static constexpr OperationDescriptor descriptor{"removeMember", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/members/{}", Output::statuses};
};

// Has the shape of ListMembers; the record, the id and the last path segment differ.
struct ListGroups {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<GroupResponse>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listGroups", HTTPMethod::get, "/api/workspaces/{}/groups",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
