#include "Connection/AuthMiddleware.h"

#include "Connection/APIError.h"

namespace QuorvelKit {

QCoro::Task<QuorvelAPI::ResponseWithBody> AuthMiddleware::intercept(QuorvelAPI::HTTPRequest request,
                                                                    std::optional<QByteArray> body, QUrl baseURL,
                                                                    QString, Next next)
{
    const QPointer<AuthSession> session = this->session;
    // A session that is gone has nothing to sign requests with.
    if (!session) throw APIError::sessionEnded();

    QString sent;
    if (const std::optional<QString> current = session->currentAccessToken()) sent = *current;
    else sent = co_await session->renewAccessToken();

    request.headerFields.set("Authorization", bearerAuthorization(sent));
    QuorvelAPI::ResponseWithBody first = co_await next(request, body, baseURL);
    if (first.response.status != 401 || !session) co_return first;

    // Another request may have renewed the token meanwhile; otherwise force
    // a renewal (or join the one in flight), whatever the local expiry says.
    QString second;
    const std::optional<QString> current = session->currentAccessToken();
    if (current && *current != sent) second = *current;
    else second = co_await session->renewAccessToken();

    request.headerFields.set("Authorization", bearerAuthorization(second));
    co_return co_await next(std::move(request), std::move(body), std::move(baseURL));
}

} // namespace QuorvelKit
