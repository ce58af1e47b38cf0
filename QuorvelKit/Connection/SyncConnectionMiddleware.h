#pragma once

#include "Client/ClientMiddleware.h"
#include "Connection/SyncConnection.h"

#include <memory>

namespace QuorvelKit {

// Sets "X-Sync-Connection" to the live-sync connection id, when one is held,
// on every request that passes (a repeat by an outer middleware included).
class SyncConnectionMiddleware final : public QuorvelAPI::ClientMiddleware {
public:
    explicit SyncConnectionMiddleware(std::shared_ptr<SyncConnection> connection)
        : connection(std::move(connection)) {}

    std::shared_ptr<SyncConnection> connection;

    QCoro::Task<QuorvelAPI::ResponseWithBody> intercept(QuorvelAPI::HTTPRequest request,
                                                        std::optional<QByteArray> body, QUrl baseURL,
                                                        QString operationID, Next next) override;
    QString typeName() const override { return QStringLiteral("SyncConnectionMiddleware"); }
};

} // namespace QuorvelKit
