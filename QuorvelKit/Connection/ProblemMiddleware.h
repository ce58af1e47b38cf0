#pragma once

#include "Client/ClientMiddleware.h"

namespace QuorvelKit {

// Turns every response with a status of 400 or more into an APIError read
// from its problem-details body (any content type, at most 1 MiB), and an
// unwrapped network failure into a ConnectionError. Stateless.
class ProblemMiddleware final : public QuorvelAPI::ClientMiddleware {
public:
    static constexpr qint64 bodyLimit = 1'048'576;

    QCoro::Task<QuorvelAPI::ResponseWithBody> intercept(QuorvelAPI::HTTPRequest request,
                                                        std::optional<QByteArray> body, QUrl baseURL,
                                                        QString operationID, Next next) override;
    QString typeName() const override { return QStringLiteral("ProblemMiddleware"); }
};

} // namespace QuorvelKit
