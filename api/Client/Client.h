#pragma once

#include "Client/CallAbort.h"
#include "Client/OperationList.h"
#include "Coding/CodingOptions.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace QuorvelAPI {

class ClientMiddleware;
class ClientTransport;

// The REST client: a value made from the server URL, the coding
// configuration, the transport and the middlewares (the first is the
// outermost). Copies share the transport and the middlewares. Its calls
// abort when its `abort` handle fires; `abortingWith` gives a copy whose
// calls abort with another handle.
//
// This header names no operation type: a caller includes the group header
// of each operation it calls (Operations/…Operations.h). The typed call
// path is defined in Client/ClientCall.h and instantiated once per
// operation in its group's .cpp.
class Client final {
public:
    struct Parts {
        QUrl serverURL;
        CodingOptions configuration;
        std::shared_ptr<ClientTransport> transport;
        std::vector<std::shared_ptr<ClientMiddleware>> middlewares;
        // Handed to the transport with every request.
        CallAbort abort;
    };

    Client(QUrl serverURL, CodingOptions configuration, std::shared_ptr<ClientTransport> transport,
           std::vector<std::shared_ptr<ClientMiddleware>> middlewares = {});

    const Parts& client() const { return *m_client; }

    // The same client, its calls aborting when `abort` fires: a request in
    // flight fails at once (a transport error), and one not yet sent is not
    // sent.
    Client abortingWith(CallAbort abort) const;

    // Calls the operation `Op` (a row of the operation table with its Input
    // and Output). Throws ClientCallError.
    template <typename Op>
    QCoro::Task<typename Op::Output> call(typename Op::Input input) const;

    // One named call per operation (`client.login({.body = …})`), the same
    // as call<Operations::Login>.
#define QUORVEL_DECLARE_OPERATION(name, Type)                                   \
    template <typename Op = Operations::Type>                                  \
    QCoro::Task<typename Op::Output> name(typename Op::Input input) const      \
    {                                                                          \
        return call<Op>(std::move(input));                                    \
    }
    QUORVEL_API_OPERATIONS(QUORVEL_DECLARE_OPERATION)
#undef QUORVEL_DECLARE_OPERATION

private:
    explicit Client(std::shared_ptr<const Parts> parts) : m_client(std::move(parts)) {}

    // One call, typed parts erased (Client/ClientCall.h).
    struct Call;

    // The one call path: builds the request, runs the chain and reads the
    // response up to the typed output, which the call's `decode` makes.
    static QCoro::Task<void> perform(std::shared_ptr<const Parts> client, std::shared_ptr<Call> call);

    template <typename Op>
    static QCoro::Task<typename Op::Output> callOperation(std::shared_ptr<const Parts> client,
                                                          typename Op::Input input);

    std::shared_ptr<const Parts> m_client;
};

} // namespace QuorvelAPI
