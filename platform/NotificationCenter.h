#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <functional>

namespace QuorvelPlatform {

// One button of a notification.
struct NotificationAction {
    QString identifier;
    QString title;
    // The button brings the app to the front.
    bool foreground = false;

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

// A named set of buttons that notifications refer to.
struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;

    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

// A notification to show at once. A request with the identifier of one still
// shown replaces it.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    bool sound = false;
    QString categoryIdentifier;

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// The system's notification centre. Used on the main thread.
class NotificationCenter {
public:
    // The action identifier of a click on the notification itself.
    static constexpr const char16_t* defaultActionIdentifier = u"default";

    // A click on a notification or one of its buttons: the action
    // identifier and the category identifier of the notification.
    using ResponseHandler = std::function<void(const QString& action, const QString& category)>;

    virtual ~NotificationCenter() = default;

    // The categories notifications may name, all of them each time.
    virtual void setCategories(const QList<NotificationCategory>& categories) = 0;
    // Shows the request; its outcome is not reported.
    virtual void add(const NotificationRequest& request) = 0;
    // Removes the shown notifications with these request identifiers.
    virtual void removeDelivered(const QStringList& identifiers) = 0;
    // Whether the user turned notifications off (or nothing can show them).
    virtual QCoro::Task<bool> notificationsDenied() = 0;
    // Asks for permission to show notifications; true when granted.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Called on the main thread for every click.
    virtual void setResponseHandler(ResponseHandler handler) = 0;
    // While a response is handled: the activation token the desktop gave
    // with the click (with which a window it raises is let to the front on
    // Wayland), spent by the call; empty when it gave none.
    virtual QByteArray takeActivationToken() { return {}; }
};

} // namespace QuorvelPlatform
