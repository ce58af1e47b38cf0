/*
 * Adds the X-Sync-Connection header to a request when the shared SyncConnection holds an id, then
 * passes it to next.
 */
#include "Connection/SyncConnectionMiddleware.h"

namespace QuorvelKit {

QCoro::Task<QuorvelAPI::ResponseWithBody> SyncConnectionMiddleware::intercept(QuorvelAPI::HTTPRequest request,
                                                                              std::optional<QByteArray> body,
                                                                              QUrl baseURL, QString operationID,
                                                                              Next next)
{
    Q_UNUSED(operationID);
    // Read anew for each request; the local copy stays valid if another thread changes the id.
    if (const auto id = connection->connectionId()) request.headerFields.set("X-Sync-Connection", id->toUtf8());
    co_return co_await next(std::move(request), std::move(body), std::move(baseURL));
}

} // namespace QuorvelKit
