#pragma once

#include "Client/APIProtocol.h"
#include "Client/ClientCallError.h"
#include "Client/ClientMiddleware.h"
#include "Client/ClientTransport.h"
#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Coding/CodingOptions.h"

#include <QUrl>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace QuorvelAPI {

// The REST client: a value made from the server URL, the coding
// configuration, the transport and the middlewares (the first is the
// outermost). Copies share the transport and the middlewares.
class Client final : public APIProtocol {
public:
    struct Parts {
        QUrl serverURL;
        CodingOptions configuration;
        std::shared_ptr<ClientTransport> transport;
        std::vector<std::shared_ptr<ClientMiddleware>> middlewares;
    };

    Client(QUrl serverURL, CodingOptions configuration, std::shared_ptr<ClientTransport> transport,
           std::vector<std::shared_ptr<ClientMiddleware>> middlewares = {});

    const Parts& client() const { return *m_client; }

    // Calls the operation `Op` (a row of the operation table with its Input
    // and Output). Throws ClientCallError.
    template <typename Op>
    QCoro::Task<typename Op::Output> call(typename Op::Input input) const
    {
        return callOperation<Op>(m_client, std::move(input));
    }

#define QUORVEL_DECLARE_OPERATION(name, Type) \
    QCoro::Task<Operations::Type::Output> name(Operations::Type::Input input) const override;
    QUORVEL_API_OPERATIONS(QUORVEL_DECLARE_OPERATION)
#undef QUORVEL_DECLARE_OPERATION

private:
    // One call, typed parts erased.
    struct Call {
        const OperationDescriptor* operation = nullptr;
        std::any input;
        std::function<RequestParts()> build;
        std::function<void(const ReadResponse&)> decode;
    };

    // The one call path: builds the request, runs the chain and reads the
    // response up to the typed output, which `decode` makes.
    static QCoro::Task<void> perform(std::shared_ptr<const Parts> client, std::shared_ptr<Call> call);

    template <typename Op>
    static QCoro::Task<typename Op::Output> callOperation(std::shared_ptr<const Parts> client,
                                                          typename Op::Input input);

    std::shared_ptr<const Parts> m_client;
};

// ---- Input to request parts, for every operation alike ----

template <typename T>
std::optional<QByteArray> writeRequestBody(const RequestBody<T>& body, const CodingOptions& options)
{
    return encodeJsonBody(body.json, options);
}

template <typename T>
std::optional<QByteArray> writeRequestBody(const std::optional<RequestBody<T>>& body, const CodingOptions& options)
{
    if (!body) return std::nullopt;
    return encodeJsonBody(body->json, options);
}

template <typename Input>
RequestParts requestParts(const Input& input, const CodingOptions& options)
{
    RequestParts parts;
    if constexpr (requires { input.path.values(); }) parts.pathParameters = input.path.values();
    if constexpr (requires { input.query.items(); }) parts.query = input.query.items();
    if constexpr (requires { input.headers; }) {
        if constexpr (requires { input.headers.ifMatch; }) parts.ifMatch = input.headers.ifMatch;
        if constexpr (requires { input.headers.accept; }) parts.accept = input.headers.accept;
    }
    if constexpr (requires { input.body; }) parts.jsonBody = writeRequestBody(input.body, options);
    return parts;
}

template <typename Op>
QCoro::Task<typename Op::Output> Client::callOperation(std::shared_ptr<const Parts> client, typename Op::Input input)
{
    auto output = std::make_shared<std::optional<typename Op::Output>>();
    const CodingOptions options = client->configuration;
    auto call = std::make_shared<Call>();
    call->operation = &Op::descriptor;
    call->input = input;
    call->build = [input, options] { return requestParts(input, options); };
    call->decode = [output, options](const ReadResponse& read) { output->emplace(Op::Output::read(read, options)); };
    co_await perform(client, call);
    co_return std::move(**output);
}

} // namespace QuorvelAPI
