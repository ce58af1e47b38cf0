/*
 * Describes calls that act on whoever is signed in, so no Input has a path and no template has a
 * {} slot. Two calls read, and three send one part of the user by PUT as a request body. GetMe and
 * the three updates share MeResponse as their success type, so one handler can take the result of
 * any of the four. The running time entry stands apart, with a response type of its own.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/FirstStepsRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/MeResponse.h"
#include "Records/PreferencesRequest.h"
#include "Records/ProblemDetails.h"
#include "Records/ProfileRequest.h"
#include "Records/TimeEntryResponse.h"

namespace QuorvelAPI::Operations {

// The signed-in user under "/api/me": the running entry, the user record and
// its changes, each answered with the whole user.

// Two successes: the running entry, or no content when no timer runs.
// Documents no error status.
struct GetCurrentTimeEntry {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json>;
    // Headers is the sole member and has a default, so Input{} is already a complete input.
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<TimeEntryResponse>>, NoContent>;
    // The statuses come from the two successes alone, so 401 is not among them, unlike in the
    // other four calls.
    static constexpr OperationDescriptor descriptor{"getCurrentTimeEntry", HTTPMethod::get,
                                                    "/api/me/time-entries/current", Output::statuses};
};

// Accept names both formats because both kinds of answer have content: json for the user, problem
// JSON for the 401.
struct GetMe {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<MeResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"getMe", HTTPMethod::get, "/api/me", Output::statuses};
};

// No 400 is listed, unlike in UpdatePreferences, so field errors have no typed answer here.
struct UpdateProfile {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        // The {} gives the body a default, so a caller who forgets to set it gets no compile error
        // and an input with a default body.
        RequestBody<ProfileRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<MeResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The path is fixed: which user is changed follows from the sign-in, not from a value in
    // Input.
    static constexpr OperationDescriptor descriptor{"updateProfile", HTTPMethod::put, "/api/me/profile",
                                                    Output::statuses};
};

// The one update here that documents a 400. That answer has the type with field errors while the
// 401 has the plain problem, so a handler must tell two error body types apart.
struct UpdatePreferences {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<PreferencesRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<MeResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"updatePreferences", HTTPMethod::put, "/api/me/preferences",
                                                    Output::statuses};
};

// Has the same headers and answers as UpdateProfile; the body type, the id and the last path
// segment differ.
struct UpdateFirstSteps {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<FirstStepsRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<MeResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The path segment is hyphenated, first-steps, while the id is camel case, updateFirstSteps.
    // They are two separate literals, so changing one does not change the other.
    static constexpr OperationDescriptor descriptor{"updateFirstSteps", HTTPMethod::put, "/api/me/first-steps",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
