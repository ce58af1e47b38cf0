#pragma once

#include "NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <deque>
#include <optional>
#include <utility>

class QDBusPendingCallWatcher;

namespace QuorvelPlatform {

// The desktop's notification server (org.freedesktop.Notifications) on the
// session bus. A request replaces the notification its identifier showed
// last (replaces_id); buttons are sent as actions only when the server lists
// "actions" among its capabilities. The server answers each Notify later,
// so the operations of one request identifier run one after the other: a
// second post waits for the first one's id, and a removal for the post it
// follows. Clicks (ActionInvoked) on notifications shown by this centre reach
// the response handler; those of other apps are not ours and are ignored.
class FreedesktopNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    explicit FreedesktopNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(),
                                           QString appName = QStringLiteral("Quorvel"), QObject* parent = nullptr);
    ~FreedesktopNotificationCenter() override;

    void setCategories(const QList<NotificationCategory>& categories) override;
    void add(const NotificationRequest& request) override;
    void removeDelivered(const QStringList& identifiers) override;
    // True exactly when nobody owns the notifications name, or there is no bus.
    QCoro::Task<bool> notificationsDenied() override;
    // There is no permission to ask for: granted exactly when a notification
    // server owns its name (the opposite of notificationsDenied).
    QCoro::Task<bool> requestAuthorization() override;
    void setResponseHandler(ResponseHandler handler) override { m_handler = std::move(handler); }
    QByteArray takeActivationToken() override { return std::exchange(m_activationToken, {}); }

signals:
    // Diagnostics for tests: the operations of every identifier have run.
    void idle();

private slots:
    void actionInvoked(uint id, const QString& action);
    // Sent by servers of version 1.2 just before the ActionInvoked it goes with.
    void activationTokenGiven(uint id, const QString& token);
    void notificationClosed(uint id, uint reason);

private:
    struct Slot {
        uint serverId = 0;
        bool busy = false;
        std::deque<std::function<void()>> queue;
    };
    void enqueue(const QString& identifier, std::function<void()> operation);
    void finish(const QString& identifier);
    void notify(const QString& identifier, const NotificationRequest& request);
    QString bodyText(const QString& body) const;
    void close(const QString& identifier);
    QDBusPendingCallWatcher* call(const QString& method, const QVariantList& arguments);

    QDBusConnection m_bus;
    QString m_appName;
    QHash<QString, NotificationCategory> m_categories;
    QHash<QString, Slot> m_slots;
    // Every notification shown in this run: its server id and its category.
    QHash<uint, QString> m_shownCategories;
    // What the server announced (GetCapabilities), asked before the first notification.
    std::optional<bool> m_actionsSupported;
    bool m_bodyMarkup = false;
    ResponseHandler m_handler;
    // Activation tokens by notification, until its ActionInvoked.
    QHash<uint, QByteArray> m_tokens;
    QByteArray m_activationToken;
};

} // namespace QuorvelPlatform
