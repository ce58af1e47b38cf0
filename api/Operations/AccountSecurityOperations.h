/*
 * Describes the requests and responses of the account endpoints as types and compile-time
 * constants; no code here sends anything. In each operation, Input holds what the caller sets,
 * Output names the documented responses, and the descriptor joins the operation's name, method and
 * path to the status table of that Output. Each Output includes a 401 with problem details, so a
 * caller has to expect an unauthorized answer from every one of these calls. Only RevokeSession
 * puts a value into its path.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/ChangePasswordRequest.h"
#include "Records/DeleteAccountRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/PushDeviceRequest.h"
#include "Records/SessionResponse.h"

namespace QuorvelAPI::Operations {

// The signed-in user's account: password, e-mail confirmation, sessions, data
// export, deletion and the push device. Where only a problem can carry
// content, the problem type is the whole Accept.

struct ChangePassword {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    // An aggregate: initializers without member names are taken in declaration order, headers
    // before body, so moving a member changes what such callers mean.
    struct Input {
        Headers headers{};
        RequestBody<ChangePasswordRequest> body{};
        // Compares member by member, headers and then body. As a defaulted operator it is deleted
        // if a member's type has no usable ==, so a new member must be comparable too.
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // Has to stay below Output: the initializer of a static data member sees only names already
    // declared in the class. The statuses come from Output itself, so the list of responses is
    // kept in one place.
    static constexpr OperationDescriptor descriptor{"changePassword", HTTPMethod::post, "/api/me/password",
                                                    Output::statuses};
};

// A POST without a body; two successes.
struct SendConfirmationEmail {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Accepted, NoContent, Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>,
                                      ServiceUnavailable<ProblemResponseBody<ProblemDetails>>>;
    // Both successes, 202 and 204, come without a body type, so the caller can tell them apart by
    // status alone.
    static constexpr OperationDescriptor descriptor{"sendConfirmationEmail", HTTPMethod::post,
                                                    "/api/me/confirmation-email", Output::statuses};
};

// The 200 is a bare JSON array read into a vector, not an object around one. Input has nothing but
// headers, so a caller cannot filter or page the list.
struct ListSessions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<SessionResponse>>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listSessions", HTTPMethod::get, "/api/me/sessions",
                                                    Output::statuses};
};

// The 404 carries nothing: its body is not read.
struct RevokeSession {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    struct Path {
        QString sessionId;
        // One text for the one {} in the descriptor's path; a further placeholder there would need
        // a further entry here. The ID is returned as given, without percent-encoding at this
        // point.
        std::vector<QString> values() const { return {sessionId}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        // The caller has to set this: a default-built Input holds an empty sessionId.
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, NotFound<>, Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The method's name ends in an underscore because delete is a C++ keyword.
    static constexpr OperationDescriptor descriptor{"revokeSession", HTTPMethod::delete_, "/api/me/sessions/{}",
                                                    Output::statuses};
};

// A POST without a body.
struct RevokeOtherSessions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The fixed segment revoke-others stands where RevokeSession has a session ID. The two
    // requests differ by method, POST here and DELETE there, so the method must not be changed on
    // its own.
    static constexpr OperationDescriptor descriptor{"revokeOtherSessions", HTTPMethod::post,
                                                    "/api/me/sessions/revoke-others", Output::statuses};
};

// The 200 is one JSON string.
struct ExportMyData {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<QString>>, Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The 200 gives the caller a single text; the type says nothing of any structure inside that
    // text.
    static constexpr OperationDescriptor descriptor{"exportMyData", HTTPMethod::get, "/api/me/export",
                                                    Output::statuses};
};

// A POST, not a DELETE.
struct DeleteAccount {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        // The request carries content, for which HTTP defines no general meaning in a DELETE.
        RequestBody<DeleteAccountRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"deleteAccount", HTTPMethod::post, "/api/me/delete",
                                                    Output::statuses};
};

// The 200 is one JSON Boolean; the 400 carries nothing and is not read.
struct RegisterPushDevice {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<PushDeviceRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<bool>>, BadRequest<>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The Boolean is the content of a 200, so false still arrives as a documented success. A
    // caller has to look at both the status and the value, and gets no validation details with a
    // 400, unlike in ChangePassword.
    static constexpr OperationDescriptor descriptor{"registerPushDevice", HTTPMethod::put, "/api/me/push-device",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
