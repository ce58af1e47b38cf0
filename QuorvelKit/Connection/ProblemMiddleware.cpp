/*
 * Passes a request on and decides by the status of the answer: below 400 it goes through
 * untouched, from 400 on its body is read and an error is thrown in its place. The body is parsed
 * up to twice, first for the general problem members, then, for one problem type, for the entry
 * the server holds. Reading is best effort: a body that is missing or cannot be read costs the
 * details, not the status.
 */
#include "Connection/ProblemMiddleware.h"

#include "Client/URLLoadingTransport.h"
#include "Coding/Codec.h"
#include "Connection/APIError.h"

namespace QuorvelKit {

namespace {

// The problem-details keys the app reads; "instance" and others are ignored.
struct Problem {
    std::optional<QString> type;
    std::optional<QString> title;
    std::optional<QString> detail;
    std::optional<qint64> status;  // read, not used: the response's status counts
    std::optional<std::map<QString, std::vector<QString>>> errors;

    static constexpr auto fields()
    {
        using S = Problem;
        using QuorvelAPI::field;
        return std::tuple{field("type", &S::type), field("title", &S::title), field("detail", &S::detail),
                          field("status", &S::status), field("errors", &S::errors)};
    }
};

// The server's entry in an entry-changed refusal.
struct Changed {
    QuorvelAPI::TimeEntryResponse current;

    static constexpr auto fields() { return std::tuple{QuorvelAPI::field("current", &Changed::current)}; }
};

// Turns a decoding failure into an absent value, so a malformed error body cannot put a decoding
// error in the place of the HTTP one.
template <typename T>
std::optional<T> readOrNothing(const QByteArray& bytes)
{
    try {
        // Dates by the lenient ISO 8601 reader.
        return QuorvelAPI::json::decode<T>(QuorvelAPI::json::parse(bytes), QuorvelAPI::CodingOptions::rest());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<QuorvelAPI::ResponseWithBody> ProblemMiddleware::intercept(QuorvelAPI::HTTPRequest request,
                                                                       std::optional<QByteArray> body, QUrl baseURL,
                                                                       QString operationID, Next next)
{
    Q_UNUSED(operationID);
    QuorvelAPI::ResponseWithBody received;
    std::optional<ConnectionError> unreachable;
    try {
        received = co_await next(std::move(request), std::move(body), std::move(baseURL));
    } catch (const QuorvelAPI::NetworkError& e) {
        // Reached only when a transport's failure comes unwrapped; the
        // frame's own wrapping passes on unchanged.
        unreachable.emplace(e.description());
    }
    // Thrown outside the handler, once the caught NetworkError is done with. Other exceptions from
    // next are not caught and have already left the coroutine.
    if (unreachable) throw *unreachable;

    const int status = received.response.status;
    if (status < 400) co_return received;

    std::optional<QByteArray> bytes;
    if (received.body) {
        auto source = received.body;
        try {
            // Whatever collect throws, the bytes stay absent and the error below carries the
            // status alone.
            bytes = co_await source->collect(bodyLimit);
        } catch (...) {
            bytes.reset();
        }
    }

    std::optional<Problem> problem;
    std::optional<QuorvelAPI::TimeEntryResponse> current;
    if (bytes) {
        problem = readOrNothing<Problem>(*bytes);
        // An absent type equals no string, so it skips the second parse. If the entry cannot be
        // read, the error still carries its type, just without an entry.
        if (problem && problem->type == APIError::entryChangedType) {
            if (auto changed = readOrNothing<Changed>(*bytes)) current = std::move(changed->current);
        }
    }
    // A 502 with an HTML page ends here, as no problem can be read from it.
    if (!problem) throw APIError(status);
    // The status is the response's: a 409 whose body says 400 is reported as 409.
    throw APIError(status, problem->title, problem->detail, problem->errors.value_or(APIError::FieldErrors{}),
                   problem->type, std::move(current));
}

} // namespace QuorvelKit
