/*
 * Carries one call from erased input to decoded output: perform builds the request, sends it
 * through the middlewares to the transport, and hands the response to the call's decode. runChain
 * handles one index and gives each middleware a function that starts the next, until the list is
 * used up and the transport sends. The steps share a CallContext filled before the chain starts,
 * so an error made at any depth names the same operation, input and first request. Failures in
 * building, sending and reading leave as ClientCallError.
 */
#include "Client/ClientCall.h"

#include "Client/ClientCallError.h"
#include "Client/ClientMiddleware.h"
#include "Client/ClientTransport.h"

#include "Client/ClientErrors.h"

namespace QuorvelAPI {

namespace {

// What every error of one call holds.
struct CallContext {
    QString operationID;
    std::any input;
    HTTPRequest request;
    std::optional<QByteArray> body;
    QUrl baseURL;
};

// Sets request, body and base URL from the context, so it suits only failures after the request
// was built. A response, if one arrived, is added by the caller.
ClientCallError callError(const CallContext& context, QString cause, std::exception_ptr underlying)
{
    ClientCallError error;
    error.operationID = context.operationID;
    error.input = context.input;
    error.request = context.request;
    error.requestBody = context.body;
    error.baseURL = context.baseURL;
    error.causeDescription = std::move(cause);
    error.underlyingError = std::move(underlying);
    return error;
}

// A failure of the frame's own is described by its description; any other by "Unknown".
QString causeOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FrameError& e) {
        return e.description();
    } catch (...) {
        // A std::runtime_error from decoding gives this text; its own message stays reachable
        // through underlyingError.
        return QStringLiteral("Unknown");
    }
}

using Parts = Client::Parts;

// Runs middleware `index` (or the transport past the last one). Each step
// wraps its own failure; a ClientCallError from further in passes unchanged.
QCoro::Task<ResponseWithBody> runChain(std::shared_ptr<const Parts> client, size_t index,
                                       std::shared_ptr<const CallContext> context, HTTPRequest request,
                                       std::optional<QByteArray> body, QUrl baseURL)
{
    std::exception_ptr failure;
    QString cause;
    if (index == client->middlewares.size()) {
        try {
            co_return co_await client->transport->send(std::move(request), std::move(body), std::move(baseURL),
                                                       context->operationID, client->abort);
        } catch (const ClientCallError&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        cause = QStringLiteral("Transport threw an error.");
    } else {
        const std::shared_ptr<ClientMiddleware> middleware = client->middlewares[index];
        // Captures by value, because the middleware may run it later, and moves only its own
        // arguments, so a second call starts the rest of the chain anew. With two middlewares,
        // perform starts at index 0, next leads to 1 and then to 2, which equals the size and
        // reaches the transport.
        ClientMiddleware::Next next = [client, index, context](HTTPRequest r, std::optional<QByteArray> b, QUrl u) {
            return runChain(client, index + 1, context, std::move(r), std::move(b), std::move(u));
        };
        try {
            co_return co_await middleware->intercept(std::move(request), std::move(body), std::move(baseURL),
                                                     context->operationID, std::move(next));
        } catch (const ClientCallError&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        cause = QStringLiteral("Middleware of type '") + middleware->typeName() + QStringLiteral("' threw an error.");
    }
    // The context supplies the request as first built, not as a middleware may have changed it on
    // the way.
    throw callError(*context, cause, failure);
}

} // namespace

Client::Client(QUrl serverURL, CodingOptions configuration, std::shared_ptr<ClientTransport> transport,
               std::vector<std::shared_ptr<ClientMiddleware>> middlewares)
    : m_client(std::make_shared<const Parts>(
          Parts{std::move(serverURL), configuration, std::move(transport), std::move(middlewares), CallAbort()}))
{
}

Client Client::abortingWith(CallAbort abort) const
{
    // The parts are const and shared by copies of this client, so the handle is replaced in a copy
    // of them; the original keeps its own.
    auto parts = std::make_shared<Parts>(*m_client);
    parts->abort = std::move(abort);
    return Client(std::shared_ptr<const Parts>(std::move(parts)));
}

QCoro::Task<void> Client::perform(std::shared_ptr<const Parts> client, std::shared_ptr<Call> call)
{
    const OperationDescriptor* operation = call->operation;
    auto context = std::make_shared<CallContext>();
    context->operationID = QString::fromLatin1(operation->id.data(), qsizetype(operation->id.size()));
    context->input = call->input;

    BuiltRequest built;
    try {
        built = buildRequest(*operation, call->build());
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Filled by hand, since callError would set request, body and base URL although none is
        // ready at this stage.
        ClientCallError error;
        error.operationID = context->operationID;
        error.input = context->input;
        error.causeDescription = causeOf(failure);
        error.underlyingError = failure;
        throw error;
    }
    context->request = built.request;
    context->body = built.body;
    context->baseURL = client->serverURL;

    HTTPRequest request = built.request;
    std::optional<QByteArray> body = built.body;
    QUrl baseURL = client->serverURL;
    ResponseWithBody received =
        co_await runChain(client, 0, context, std::move(request), std::move(body), std::move(baseURL));

    std::exception_ptr failure;
    try {
        // Reading takes a copy, so that received still holds the response and body for the error
        // below.
        ResponseWithBody toRead = received;
        const ReadResponse read = co_await readResponse(operation, std::move(toRead));
        call->decode(read);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    ClientCallError error = callError(*context, causeOf(failure), failure);
    error.response = received.response;
    error.responseBody = received.body;
    throw error;
}

} // namespace QuorvelAPI
