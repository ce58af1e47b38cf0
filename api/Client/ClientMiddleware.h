#pragma once

#include "Client/ClientTransport.h"

#include <functional>

namespace QuorvelAPI {

// A request and response hook. `next` runs the rest of the chain and the
// transport; a middleware may change the request, call next more than once,
// change the response or throw instead.
class ClientMiddleware {
public:
    using Next = std::function<QCoro::Task<ResponseWithBody>(HTTPRequest, std::optional<QByteArray>, QUrl)>;

    virtual ~ClientMiddleware() = default;

    virtual QCoro::Task<ResponseWithBody> intercept(HTTPRequest request, std::optional<QByteArray> body,
                                                    QUrl baseURL, QString operationID, Next next) = 0;

    // The plain type name that call errors give ("ProblemMiddleware").
    virtual QString typeName() const = 0;
};

} // namespace QuorvelAPI
