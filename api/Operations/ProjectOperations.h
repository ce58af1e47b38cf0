/*
 * Describes the calls that list, create, read, change, delete, archive and restore projects, and
 * those that create, change and delete tasks. The path type follows the depth of the target: one
 * placeholder for a workspace's projects, two for a single project or a new task, three for an
 * existing task. Creating answers 201 and changing 200, both with the record as JSON, while
 * deleting answers 204. The two deletes take no headers, so code that works on operations in
 * general cannot assume a Headers type.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/ProjectRequest.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskRequest.h"
#include "Records/TaskResponse.h"

namespace QuorvelAPI::Operations {

// A workspace's projects and the tasks inside them.

struct ListProjects {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    struct Query {
        // Has three states, and unset is not the same as false: a Query left empty compares
        // unequal to one that holds false.
        std::optional<bool> includeArchived;
        // Returns one item even when the flag is unset. The optional is passed on as it is, so the
        // unset state reaches QueryItem and is not turned into false here.
        std::vector<QueryItem> items() const { return {{"includeArchived", includeArchived}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        // May be left out: Input{path} gives a Query with the flag unset.
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<ProjectResponse>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listProjects", HTTPMethod::get, "/api/workspaces/{}/projects",
                                                    Output::statuses};
};

// Success is a 201, and a 200 is not a listed answer. The 404 carries a problem body, unlike the
// 404 of the operations on a single project.
struct CreateProject {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        // The same request type serves UpdateProject, so a new field in ProjectRequest changes
        // both calls.
        RequestBody<ProjectRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<ProjectResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"createProject", HTTPMethod::post, "/api/workspaces/{}/projects",
                                                    Output::statuses};
};

// The 404 is declared empty and the 200 is the one answer with content, so the Accept names json
// alone.
struct GetProject {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectPath;
    using Headers = AcceptHeaders<ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProjectResponse>>, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"getProject", HTTPMethod::get, "/api/workspaces/{}/projects/{}",
                                                    Output::statuses};
};

// Compared with GetProject this adds a body and a 400 for a failed validation, and with the 400
// the second type in the Accept. The path template is the same.
struct UpdateProject {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<ProjectRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProjectResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    // HTTP defines PUT as idempotent: repeating the same request is meant to have the effect of
    // sending it once. That does not hold for the POST of createProject.
    static constexpr OperationDescriptor descriptor{"updateProject", HTTPMethod::put, "/api/workspaces/{}/projects/{}",
                                                    Output::statuses};
};

// No answer carries content: no headers part, no Accept.
struct DeleteProject {
    using Path = ProjectPath;
    // If one of the answers is ever given content, the struct needs the AcceptableContentType and
    // Headers aliases and a headers member, as RemoveMember has them for its problem bodies.
    struct Input {
        Path path;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"deleteProject", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/projects/{}", Output::statuses};
};

// A POST without a body on a path below the project. The answer is a ProjectResponse, so the
// caller gets the record back without a second read.
struct ArchiveProject {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectPath;
    using Headers = AcceptHeaders<ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProjectResponse>>, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"archiveProject", HTTPMethod::post,
                                                    "/api/workspaces/{}/projects/{}/archive", Output::statuses};
};

// The counterpart of ArchiveProject, with the same Input members and Output cases; only the id and
// the last path segment differ. The direction is chosen by the path and not by a flag in a body.
struct RestoreProject {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectPath;
    using Headers = AcceptHeaders<ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProjectResponse>>, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"restoreProject", HTTPMethod::post,
                                                    "/api/workspaces/{}/projects/{}/restore", Output::statuses};
};

// The path stops at the project, because a new task has no id to address yet. The 201 brings back
// a TaskResponse.
struct CreateTask {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        // The same request type serves UpdateTask. It stands after headers, so positional
        // initialisation is Input{path, {}, body}.
        RequestBody<TaskRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<TaskResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"createTask", HTTPMethod::post,
                                                    "/api/workspaces/{}/projects/{}/tasks", Output::statuses};
};

// Answers 200 where CreateTask answers 201; the 400 and the empty 404 are the same in both.
struct UpdateTask {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = TaskPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<TaskRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<TaskResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    // TaskPath has to supply three values in the order of the template: workspace w, project p and
    // task t give /api/workspaces/w/projects/p/tasks/t.
    static constexpr OperationDescriptor descriptor{"updateTask", HTTPMethod::put,
                                                    "/api/workspaces/{}/projects/{}/tasks/{}", Output::statuses};
};

// Follows DeleteProject one level deeper: neither the 204 nor the 404 has content, so there is no
// Accept to send.
struct DeleteTask {
    using Path = TaskPath;
    struct Input {
        Path path;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, NotFound<>>;
    // Shares its template with updateTask, so the method alone decides between changing and
    // deleting.
    static constexpr OperationDescriptor descriptor{"deleteTask", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/projects/{}/tasks/{}", Output::statuses};
};

} // namespace QuorvelAPI::Operations
