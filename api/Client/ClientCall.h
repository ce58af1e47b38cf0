#pragma once

// The typed call layer of Client: an operation's Input taken apart into
// request parts, and its Output read from the response. Include it only in
// an operation group's .cpp (which instantiates the call of each of its
// operations with QUORVEL_DEFINE_OPERATION) and in Client.cpp; every other
// caller sees the declaration in Client.h and links to that instance.

#include "Client/Client.h"
#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace QuorvelAPI {

struct Client::Call {
    const OperationDescriptor* operation = nullptr;
    std::any input;
    std::function<RequestParts()> build;
    std::function<void(const ReadResponse&)> decode;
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
QCoro::Task<typename Op::Output> Client::call(typename Op::Input input) const
{
    return callOperation<Op>(m_client, std::move(input));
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

// The one instance of the typed call of operation `Type`, in the .cpp of its
// group.
#define QUORVEL_DEFINE_OPERATION(Type)                                                                  \
    template QCoro::Task<::QuorvelAPI::Operations::Type::Output>                                        \
    QuorvelAPI::Client::call<::QuorvelAPI::Operations::Type>(::QuorvelAPI::Operations::Type::Input) const;
