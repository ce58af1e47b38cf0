/*
 * Describes one read and four writes for a project's billing sheet. The read takes a project path
 * and a range of days and answers with JSON; the writes address one entry through four
 * placeholders and succeed with a 204. Billed time and description are separate resources, each
 * with a PUT to set it and a DELETE to clear it on the same template. Since a write returns no
 * data, a caller that needs the server's new state has to read the sheet again.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/BilledDayDescriptionRequest.h"
#include "Records/BilledTimeRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProjectBillingResponse.h"

namespace QuorvelAPI::Operations {

// A project's billing sheet: billed time and day descriptions per person and day.
// Days (`day`, `from`, `to`) are the server's texts, passed on unchanged.

struct GetProjectBilling {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProjectPath;
    struct Query {
        QString from;
        QString to;
        // Returns both pairs in a fixed order, also when a text is empty: from "A" and to "B" give
        // from=A and to=B. The texts are neither parsed nor compared here.
        std::vector<QueryItem> items() const { return {{"from", from}, {"to", to}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        // Sits between path and headers, so Input{path, query} is enough and leaves the headers at
        // their default.
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProjectBillingResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    // The template covers the path alone. The range of days belongs to Query and must not be given
    // a placeholder here.
    static constexpr OperationDescriptor descriptor{"getProjectBilling", HTTPMethod::get,
                                                    "/api/workspaces/{}/projects/{}/billing", Output::statuses};
};

// The 204 and the 404 have no content, so the 400 is the one answer with a body, and the Accept
// names only its type.
struct SetBilledTime {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = BilledDayPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<BilledTimeRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    // Four placeholders: workspace, project and the two values after billing. Nothing in the
    // template tells those last two apart, so their order rests on BilledDayPath.
    static constexpr OperationDescriptor descriptor{"setBilledTime", HTTPMethod::put,
                                                    "/api/workspaces/{}/projects/{}/billing/{}/{}", Output::statuses};
};

struct ClearBilledTime {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = BilledDayPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    // Has no body member: the path alone says what to clear, so equal paths and headers make equal
    // inputs.
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"clearBilledTime", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/projects/{}/billing/{}/{}", Output::statuses};
};

// Uses the same path type as SetBilledTime. Only the /description ending of the template separates
// the two PUTs; without it this request would go to the address of the billed time.
struct DescribeBilledDay {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = BilledDayPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<BilledDayDescriptionRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"describeBilledDay", HTTPMethod::put,
                                                    "/api/workspaces/{}/projects/{}/billing/{}/{}/description", Output::statuses};
};

// Clearing is a DELETE of its own, so sending an empty text through DescribeBilledDay is a
// different request. Path and template match that PUT, and only the method and the absent body
// differ.
struct ClearBilledDayDescription {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = BilledDayPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"clearBilledDayDescription", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/projects/{}/billing/{}/{}/description", Output::statuses};
};

} // namespace QuorvelAPI::Operations
