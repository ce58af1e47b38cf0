#pragma once

// The common wrapper pattern of QuorvelClient and the sign-in calls of
// AuthSession. Include only in their .cpp files.

#include "Client/Client.h"
#include "Connection/normalizeError.h"
#include "Support/CancelToken.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace QuorvelKit::facade {

[[noreturn]] inline void rethrowNormalized(std::exception_ptr error)
{
    std::rethrow_exception(normalizeError(std::move(error)));
}

// Awaits the call and takes the one expected case through `expected` (an
// output accessor, which throws UnexpectedResponseError for any other case);
// every failure passes once through normalizeError.
template <typename Output, typename Expected>
QCoro::Task<std::invoke_result_t<Expected&, const Output&>> expectOutcome(QCoro::Task<Output> call,
                                                                          Expected expected)
{
    using Result = std::invoke_result_t<Expected&, const Output&>;
    std::exception_ptr failure;
    try {
        const Output output = co_await std::move(call);
        if constexpr (std::is_void_v<Result>) {
            expected(output);
            co_return;
        } else {
            co_return expected(output);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowNormalized(failure);
}

// The client of one call that a CancelToken aborts: its requests abort with
// `abort`, which fires at once when the token is already cancelled (nothing
// is sent then).
struct Cancellable {
    Cancellable(const QuorvelAPI::Client& client, const CancelToken& cancel) : api(client.abortingWith(abort))
    {
        if (cancel.isCancelled()) abort.abort();
    }

    QuorvelAPI::CallAbort abort;
    QuorvelAPI::Client api;
};

// Awaits a call made on a `Cancellable`'s client: cancelling `cancel` (from
// any thread) aborts its request in flight, and the call then ends with
// CancellationError, whatever the request's own failure.
template <typename R>
QCoro::Task<R> untilCancelled(CancelToken cancel, QuorvelAPI::CallAbort abort, QCoro::Task<R> call)
{
    std::exception_ptr failure;
    try {
        // The abort only posts to the transport's thread: safe on the cancelling one.
        const CancelToken::Subscription subscription = cancel.onCancel([abort] { abort.abort(); });
        co_return co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    cancel.check();
    std::rethrow_exception(failure);
}

// The If-Match value: none for an absent or empty version.
inline std::optional<QString> ifMatch(const std::optional<QString>& version)
{
    if (!version || version->isEmpty()) return std::nullopt;
    return version;
}

} // namespace QuorvelKit::facade
