/*
 * Describes the calls that create, change and delete groups and those that list, set and remove
 * project members. Group calls address the workspace and, except for creation, one group; member
 * calls address the project and, except for listing, one member. A member is set by PUT at the
 * member's own address, so no POST for members is declared here. The group calls list 403 and the
 * member calls do not, so a 403 to a member call falls outside its typed answers.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/GroupRequest.h"
#include "Records/GroupResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/ProjectMemberRequest.h"
#include "Records/ProjectMemberResponse.h"

namespace QuorvelAPI::Operations {

// Groups of members, and the members of a project.

struct CreateGroup {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        // UpdateGroup takes the same GroupRequest, so a change to that type reaches both calls.
        RequestBody<GroupRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<GroupResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // One slot is enough, since a group still to be created has no id for the path; the 201 brings
    // back a GroupResponse.
    static constexpr OperationDescriptor descriptor{"createGroup", HTTPMethod::post, "/api/workspaces/{}/groups",
                                                    Output::statuses};
};

// The 404 has no body type here, whereas the one of CreateGroup brings a problem, so code shared
// by the two must handle both forms. Success is 200 here and 201 there.
struct UpdateGroup {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = GroupPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<GroupRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<GroupResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    // The slots follow workspaces and groups, in that order: w1 and g4 give
    // /api/workspaces/w1/groups/g4.
    static constexpr OperationDescriptor descriptor{"updateGroup", HTTPMethod::put, "/api/workspaces/{}/groups/{}",
                                                    Output::statuses};
};

// The 403 is the one answer with content, as the 204 and the 404 have none, so Accept names
// problem JSON alone.
struct DeleteGroup {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = GroupPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, Forbidden<ProblemResponseBody<ProblemDetails>>, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"deleteGroup", HTTPMethod::delete_, "/api/workspaces/{}/groups/{}",
                                                    Output::statuses};
};

// Accept names json alone: the 404 has no body type, which leaves the array of members as the one
// body to read.
struct ListProjectMembers {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectPath;
    using Headers = AcceptHeaders<ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<ProjectMemberResponse>>>, NotFound<>>;
    // The path ends at the collection, so two slots are enough; setting and removing append a
    // third for the member.
    static constexpr OperationDescriptor descriptor{"listProjectMembers", HTTPMethod::get,
                                                    "/api/workspaces/{}/projects/{}/members", Output::statuses};
};

// Success is documented as 200 alone, so the status does not tell whether the member was new to
// the project or already there.
struct SetProjectMember {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectMemberPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<ProjectMemberRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProjectMemberResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    // Three values are needed, in the order workspace, project, member: w1, p2 and m3 give
    // /api/workspaces/w1/projects/p2/members/m3.
    static constexpr OperationDescriptor descriptor{"setProjectMember", HTTPMethod::put,
                                                    "/api/workspaces/{}/projects/{}/members/{}", Output::statuses};
};

// No answer carries content: no headers part, no Accept.
struct RemoveProjectMember {
    using Path = ProjectMemberPath;
    // Without a headers member, a template that reads input.headers for each operation would not
    // compile for this type, so generic code must treat that part as optional.
    struct Input {
        Path path;
        // With path as the sole member, two inputs are equal exactly when their paths are.
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, NotFound<>>;
    // Has the same template as SetProjectMember; the method decides between setting and removing.
    static constexpr OperationDescriptor descriptor{"removeProjectMember", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/projects/{}/members/{}", Output::statuses};
};

} // namespace QuorvelAPI::Operations
