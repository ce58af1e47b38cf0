#pragma once

#include "Client/CallAbort.h"
#include "Client/HTTPBody.h"
#include "Client/HTTPTypes.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace QuorvelAPI {

// A response with its body; `body` is null when the response had none.
struct ResponseWithBody {
    HTTPResponse response;
    std::shared_ptr<HTTPBody> body;
};

// Sends one request and answers once the status and header fields are in.
// Must be usable by many calls at once. When `abort` fires, the request (and
// the reading of its body) ends with a failure as soon as it can.
class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    virtual QCoro::Task<ResponseWithBody> send(HTTPRequest request, std::optional<QByteArray> body,
                                               QUrl baseURL, QString operationID, CallAbort abort) = 0;
};

} // namespace QuorvelAPI
