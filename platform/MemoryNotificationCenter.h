#pragma once

#include "NotificationCenter.h"

#include <QHash>

#include <functional>
#include <optional>
#include <stdexcept>

namespace QuorvelPlatform {

// A centre in memory: tests read what was shown and click.
class MemoryNotificationCenter final : public NotificationCenter {
public:
    void setCategories(const QList<NotificationCategory>& given) override
    {
        categories = given;
        ++categoryUpdates;
    }
    void add(const NotificationRequest& request) override
    {
        added.append(request);
        shown.insert(request.identifier, request);
    }
    void removeDelivered(const QStringList& identifiers) override
    {
        for (const QString& id : identifiers) shown.remove(id);
    }
    QCoro::Task<bool> notificationsDenied() override
    {
        if (deniedFailure) throw std::runtime_error(deniedFailure->toStdString());
        co_return denied;
    }
    QCoro::Task<bool> requestAuthorization() override
    {
        ++authorizationRequests;
        if (onAuthorizationRequest) onAuthorizationRequest();
        if (requestFailure) throw std::runtime_error(requestFailure->toStdString());
        if (answerRequest) co_return co_await answerRequest();
        co_return !denied;
    }
    void setResponseHandler(ResponseHandler handler) override { m_handler = std::move(handler); }

    void respond(const QString& action, const QString& category) const
    {
        if (m_handler) m_handler(action, category);
    }
    // The category with this identifier as last given.
    const NotificationCategory* category(const QString& identifier) const
    {
        for (const NotificationCategory& c : categories)
            if (c.identifier == identifier) return &c;
        return nullptr;
    }

    QList<NotificationCategory> categories;
    int categoryUpdates = 0;
    QList<NotificationRequest> added;
    QHash<QString, NotificationRequest> shown;
    bool denied = false;
    int authorizationRequests = 0;
    // Runs at each permission request (tests check what came before it).
    std::function<void()> onAuthorizationRequest;
    // The answer to a permission request, when it is not at once the
    // opposite of `denied` (a test holds it, or answers in its own order).
    std::function<QCoro::Task<bool>()> answerRequest;
    // While set, the permission request, or the question whether
    // notifications are refused, fails with this text.
    std::optional<QString> requestFailure;
    std::optional<QString> deniedFailure;

private:
    ResponseHandler m_handler;
};

} // namespace QuorvelPlatform
