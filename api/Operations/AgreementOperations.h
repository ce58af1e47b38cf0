/*
 * Describes five HTTP calls as types that hold data and constants but send nothing themselves. A
 * caller fills an Input with the path values, the Accept headers and, where the call has one, a
 * body or a query. The constexpr descriptor gives the id, the method and the path template. Output
 * lists the documented answers as template arguments, and the descriptor takes its statuses from
 * there, so the answers are written down in one place.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/AgreementRequest.h"
#include "Records/AgreementResponse.h"
#include "Records/AgreementTimeRequest.h"
#include "Records/AgreementTimeResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/ProfitabilityResponse.h"

namespace QuorvelAPI::Operations {

// A project's agreements, and the workspace's profitability.

struct CreateAgreement {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // The member order matters to callers: positional and designated initialisers must follow
    // path, headers, body. Headers has a default, so a designated initialiser may name just path
    // and body.
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<AgreementRequest> body;
        // Defaulted equality compares the members in declaration order and works only while each
        // member type has an == of its own. A new member joins the comparison without further
        // edits.
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<AgreementResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    // Must stay below Output, because the initialiser of a static member can use just what the
    // class has declared so far. The template has two {} slots, after workspaces and after
    // projects, so Path has to yield two values in that order.
    static constexpr OperationDescriptor descriptor{"createAgreement", HTTPMethod::post,
                                                    "/api/workspaces/{}/projects/{}/agreements", Output::statuses};
};

// Takes the same body type as CreateAgreement and lists the same errors, but success is 200 rather
// than 201 and the path names one agreement.
struct UpdateAgreement {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = AgreementPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<AgreementRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AgreementResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"updateAgreement", HTTPMethod::put,
                                                    "/api/workspaces/{}/projects/{}/agreements/{}", Output::statuses};
};

// Sends no body and lists no 400. Success is 204 without content, so the 403 problem is the one
// answer with a body to read, and Accept names problem JSON alone.
struct DeleteAgreement {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = AgreementPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, Forbidden<ProblemResponseBody<ProblemDetails>>, NotFound<>>;
    // The method is spelled delete_ because delete is a C++ keyword.
    static constexpr OperationDescriptor descriptor{"deleteAgreement", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/projects/{}/agreements/{}", Output::statuses};
};

// A POST whose success is 200, not 201 as in CreateAgreement, so handling copied from there has to
// expect Ok.
struct MoveTimeToAgreement {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = AgreementPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<AgreementTimeRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AgreementTimeResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    // The three slots come before the fixed /time suffix, so the path type is the one that update
    // and delete use.
    static constexpr OperationDescriptor descriptor{"moveTimeToAgreement", HTTPMethod::post,
                                                    "/api/workspaces/{}/projects/{}/agreements/{}/time", Output::statuses};
};

struct GetProfitability {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    struct Query {
        // Unset and empty differ: an optional that holds an empty string does not compare equal to
        // one that holds nothing.
        std::optional<QString> projectId;
        // Returns one item even when projectId is unset, so the code that reads the list has to
        // cope with an item that has no value.
        std::vector<QueryItem> items() const { return {{"projectId", projectId}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProfitabilityResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    // One slot is enough: the project goes into the query, so the template is the same with or
    // without one.
    static constexpr OperationDescriptor descriptor{"getProfitability", HTTPMethod::get,
                                                    "/api/workspaces/{}/profitability", Output::statuses};
};

} // namespace QuorvelAPI::Operations
