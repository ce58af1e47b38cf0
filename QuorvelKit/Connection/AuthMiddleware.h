#pragma once

#include "Client/ClientMiddleware.h"
#include "Connection/AuthSession.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

namespace QuorvelKit {

// The "Authorization" header value for an access token.
inline QByteArray bearerAuthorization(const QString& token) { return "Bearer " + token.toUtf8(); }

// Puts the session's access token on every request as "Authorization:
// Bearer <token>", renewing it first when 60 s or less are left, and retries
// once after a 401: with a token another request renewed meanwhile, or after
// a forced renewal. A second 401 goes up unchanged. A failed renewal fails
// the request before it is sent.
//
// Sits between ProblemMiddleware (outside) and SyncConnectionMiddleware.
// Runs on the session's (main) thread.
class AuthMiddleware final : public QuorvelAPI::ClientMiddleware {
public:
    explicit AuthMiddleware(AuthSession* session) : session(session) {}

    QPointer<AuthSession> session;

    QCoro::Task<QuorvelAPI::ResponseWithBody> intercept(QuorvelAPI::HTTPRequest request,
                                                        std::optional<QByteArray> body, QUrl baseURL,
                                                        QString operationID, Next next) override;
    QString typeName() const override { return QStringLiteral("AuthMiddleware"); }
};

} // namespace QuorvelKit
