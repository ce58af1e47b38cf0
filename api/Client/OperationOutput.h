/*
 * Builds an operation's typed result at compile time from a list of documented statuses and their
 * body types. The same list gives the status table, which tells what each status may carry, and
 * the variant that holds the answer. Output::read turns a read response into the matching case,
 * whose body type decodes the bytes or passes the stream on; a status outside the list keeps its
 * raw response. Callers then use the accessor of the case they expect, which throws when another
 * case arrived.
 */
#pragma once

#include "Client/ClientErrors.h"
#include "Client/JsonBodies.h"
#include "Client/OperationDescriptor.h"
#include "Client/ResponseReader.h"

#include <array>
#include <memory>
#include <type_traits>
#include <variant>

namespace QuorvelAPI {

// The case name of a documented status ("ok", "notFound"); "undocumented"
// for any other.
QString outputCaseName(int status);

// ---- Response bodies: one case per allowed content type ----

template <typename T>
struct JsonResponseBody {
    // Every body type offers `kind`, `allowed`, `caseName()` and `read()`: the status table copies
    // the first two, and Output calls the others for its description and to make a case. A new
    // body type needs all four.
    static constexpr BodyKind kind = BodyKind::json;
    static constexpr std::array<ContentType, 1> allowed{ContentType::json};

    T value;

    const T& json() const { return value; }
    static QString caseName() { return QStringLiteral("json"); }
    static JsonResponseBody read(const ReadResponse& r, const CodingOptions& o) { return {decodeJsonBody<T>(r.bytes, o)}; }
    friend bool operator==(const JsonResponseBody&, const JsonResponseBody&) = default;
};

template <typename T>
struct ProblemResponseBody {
    static constexpr BodyKind kind = BodyKind::problem;
    static constexpr std::array<ContentType, 1> allowed{ContentType::applicationProblemJson};

    T value;

    const T& applicationProblemJson() const { return value; }
    static QString caseName() { return QStringLiteral("applicationProblemJson"); }
    // The same JSON decoding as for a plain JSON body; only the kind and the allowed content type
    // differ.
    static ProblemResponseBody read(const ReadResponse& r, const CodingOptions& o) { return {decodeJsonBody<T>(r.bytes, o)}; }
    friend bool operator==(const ProblemResponseBody&, const ProblemResponseBody&) = default;
};

// An export body, handed over unread in the content type that arrived.
template <ContentType... Types>
struct FileResponseBody {
    static constexpr BodyKind kind = BodyKind::file;
    static constexpr std::array<ContentType, sizeof...(Types)> allowed{Types...};

    ContentType contentType;
    std::shared_ptr<HTTPBody> stream;

    // Exists only when csv is among Types, so asking for a type the operation never documents
    // fails to compile. A documented type that did not arrive this time throws from expect().
    const std::shared_ptr<HTTPBody>& csv() const requires((Types == ContentType::csv) || ...)
    {
        return expect(ContentType::csv);
    }
    const std::shared_ptr<HTTPBody>& applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet() const
        requires((Types == ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet) || ...)
    {
        return expect(ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet);
    }
    const std::shared_ptr<HTTPBody>& pdf() const requires((Types == ContentType::pdf) || ...)
    {
        return expect(ContentType::pdf);
    }

    QString caseName() const { return rawValue(contentType); }
    // Needs `r.contentType` to be set, as it is dereferenced without a check. The stream is
    // shared, not collected, so a large export is not loaded here.
    static FileResponseBody read(const ReadResponse& r, const CodingOptions&) { return {*r.contentType, r.body}; }
    // Streams compare by pointer: two bodies with equal bytes in different stream objects are not
    // equal.
    friend bool operator==(const FileResponseBody&, const FileResponseBody&) = default;

private:
    const std::shared_ptr<HTTPBody>& expect(ContentType type) const
    {
        if (contentType != type)
            throw UnexpectedResponseBodyError(rawValue(type), QStringLiteral("body(") + rawValue(contentType) + QLatin1Char(')'));
        return stream;
    }
};

// ---- Output cases ----

// A documented status; `Body` void means the status has no content.
template <int Status, typename Body = void>
struct Documented {
    static constexpr int status = Status;
    Body body;
    friend bool operator==(const Documented&, const Documented&) = default;
};

// A member of type void is not allowed, so the case without content needs this form, which has no
// `body` at all.
template <int Status>
struct Documented<Status, void> {
    static constexpr int status = Status;
    friend bool operator==(const Documented&, const Documented&) = default;
};

// A status is reachable by name through three places that must agree: the alias here, the accessor
// in Output and the name in outputCaseName().
template <typename B = void> using Ok = Documented<200, B>;
template <typename B = void> using Created = Documented<201, B>;
using Accepted = Documented<202>;
using NoContent = Documented<204>;
template <typename B = void> using Found = Documented<302, B>;
template <typename B = void> using BadRequest = Documented<400, B>;
template <typename B = void> using Unauthorized = Documented<401, B>;
template <typename B = void> using Forbidden = Documented<403, B>;
template <typename B = void> using NotFound = Documented<404, B>;
template <typename B = void> using Conflict = Documented<409, B>;
template <typename B = void> using PreconditionFailed = Documented<412, B>;
template <typename B = void> using TooManyRequests = Documented<429, B>;
template <typename B = void> using ServiceUnavailable = Documented<503, B>;

// Any status the operation does not document.
struct Undocumented {
    int statusCode = 0;
    HeaderFields headerFields;
    std::shared_ptr<HTTPBody> body;  // null when the response had none
    friend bool operator==(const Undocumented&, const Undocumented&) = default;
};

namespace detail {

// Gives the body type of a case, or void for anything that is not a Documented, which includes
// Undocumented.
template <typename C>
struct CaseBody { using type = void; };
template <int S, typename B>
struct CaseBody<Documented<S, B>> { using type = B; };

template <typename C>
constexpr DocumentedStatus documentedStatus()
{
    using B = typename CaseBody<C>::type;
    DocumentedStatus d;
    d.status = C::status;
    if constexpr (!std::is_void_v<B>) {
        d.kind = B::kind;
        // DocumentedStatus has room for three types. A body type that lists more fails to compile,
        // because this loop runs in the constant evaluation of `statuses`.
        for (size_t i = 0; i < B::allowed.size(); ++i) d.allowed[i] = B::allowed[i];
        d.allowedCount = int(B::allowed.size());
    }
    return d;
}

// Finds the case with status S by walking the list; the first match wins and an exhausted list
// gives void. For S = 404 in <Ok<A>, NotFound<B>>, Ok is passed over and NotFound<B> is the
// result.
template <int S, typename... Cases>
struct CaseFor;
template <int S, typename First, typename... Rest>
struct CaseFor<S, First, Rest...> {
    using type = std::conditional_t<First::status == S, First, typename CaseFor<S, Rest...>::type>;
};
template <int S>
struct CaseFor<S> { using type = void; };

} // namespace detail

// An operation's output: one case per documented status, or `undocumented`.
// Accessors give a case's record or throw UnexpectedResponseError.
template <typename... Cases>
class Output {
public:
    using Value = std::variant<Cases..., Undocumented>;
    // One entry per case, in the order of Cases. It has static storage, so an OperationDescriptor
    // can keep a span of it.
    static constexpr std::array<DocumentedStatus, sizeof...(Cases)> statuses{detail::documentedStatus<Cases>()...};
    template <int S>
    static constexpr bool documents = ((Cases::status == S) || ...);

    Output() : value(Undocumented{}) {}
    Output(Value v) : value(std::move(v)) {} // NOLINT: implicit from a case
    // Undocumented is not one of Cases, so it does not match here. It goes through the Value
    // constructor and has to be wrapped explicitly, as read() does.
    template <typename C>
    requires(std::is_same_v<C, Cases> || ...)
    Output(C c) : value(std::move(c)) {} // NOLINT

    Value value;

    // These accessors return a reference into `value`, so it must not outlive this Output. The
    // `requires` keeps expect() from being used with a status that has no case, where CaseFor
    // would give void.
    decltype(auto) ok() const requires documents<200> { return expect<200>(); }
    decltype(auto) created() const requires documents<201> { return expect<201>(); }
    decltype(auto) accepted() const requires documents<202> { return expect<202>(); }
    decltype(auto) noContent() const requires documents<204> { return expect<204>(); }
    decltype(auto) found() const requires documents<302> { return expect<302>(); }
    decltype(auto) badRequest() const requires documents<400> { return expect<400>(); }
    decltype(auto) unauthorized() const requires documents<401> { return expect<401>(); }
    decltype(auto) forbidden() const requires documents<403> { return expect<403>(); }
    decltype(auto) notFound() const requires documents<404> { return expect<404>(); }
    decltype(auto) conflict() const requires documents<409> { return expect<409>(); }
    decltype(auto) preconditionFailed() const requires documents<412> { return expect<412>(); }
    decltype(auto) tooManyRequests() const requires documents<429> { return expect<429>(); }
    decltype(auto) serviceUnavailable() const requires documents<503> { return expect<503>(); }

    const Undocumented* undocumented() const { return std::get_if<Undocumented>(&value); }
    template <typename C>
    bool holds() const { return std::holds_alternative<C>(value); }

    int statusCode() const
    {
        return std::visit(
            [](const auto& c) {
                // An undocumented status is known only at run time, from the response; a
                // documented one is part of the case's type.
                if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Undocumented>) return c.statusCode;
                else return std::decay_t<decltype(c)>::status;
            },
            value);
    }

    // "ok(json)", "noContent", "undocumented(statusCode: 500)".
    QString description() const
    {
        return std::visit(
            [](const auto& c) -> QString {
                using C = std::decay_t<decltype(c)>;
                // Has to be tested first: Undocumented also has a void CaseBody, but no static
                // `status` for the next branch to read.
                if constexpr (std::is_same_v<C, Undocumented>) {
                    return QStringLiteral("undocumented(statusCode: %1)").arg(c.statusCode);
                } else if constexpr (std::is_void_v<typename detail::CaseBody<C>::type>) {
                    return outputCaseName(C::status);
                } else {
                    return outputCaseName(C::status) + QLatin1Char('(') + c.body.caseName() + QLatin1Char(')');
                }
            },
            value);
    }

    static Output read(const ReadResponse& r, const CodingOptions& options)
    {
        if (!r.documented) return Output(Undocumented{r.response.status, r.response.headerFields, r.body});
        // The fold stops at the first case whose status equals the response's. `r.documented` must
        // therefore be set only for a status in Cases, or `out` would still be empty when it is
        // dereferenced. An error thrown while a body is read passes through to the caller.
        std::optional<Output> out;
        (void)((Cases::status == r.response.status ? (out.emplace(makeCase<Cases>(r, options)), true) : false) || ...);
        return std::move(*out);
    }

    friend bool operator==(const Output&, const Output&) = default;

private:
    template <int S>
    const typename detail::CaseFor<S, Cases...>::type& expect() const
    {
        using C = typename detail::CaseFor<S, Cases...>::type;
        // Calling ok() on a 404 with a problem body throws an error built from "ok" and
        // "notFound(applicationProblemJson)".
        if (const C* c = std::get_if<C>(&value)) return *c;
        throw UnexpectedResponseError(outputCaseName(S), description());
    }

    template <typename C>
    static C makeCase(const ReadResponse& r, const CodingOptions& options)
    {
        using B = typename detail::CaseBody<C>::type;
        // A status without content ignores whatever the response carried.
        if constexpr (std::is_void_v<B>) return C{};
        else return C{B::read(r, options)};
    }
};

// ---- Input parts ----

// The `body` part of an Input: the single case `json` carrying the record.
template <typename T>
struct RequestBody {
    T json;
    friend bool operator==(const RequestBody&, const RequestBody&) = default;
};

} // namespace QuorvelAPI
