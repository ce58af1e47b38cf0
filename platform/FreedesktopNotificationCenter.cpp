/*
 * Posts, replaces and closes desktop notifications over D-Bus and passes clicks on them to a
 * response handler. Each request identifier has a slot with the server's id for its notification
 * and a queue of operations; add and removeDelivered put work there, and each operation ends by
 * calling finish, which starts the next. The server's capabilities are asked before a first post
 * goes out and decide on buttons and escaping. Signals arrive keyed by server id, so a second map
 * leads from that id to the category the handler needs.
 */
#include "FreedesktopNotificationCenter.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <qcoro/qcorodbuspendingcall.h>

namespace QuorvelPlatform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection bus, QString appName, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_appName(std::move(appName))
{
    if (!m_bus.isConnected()) return;
    // An empty service name matches the signal from whichever connection sends it, so a
    // notification server that starts later or replaces another is heard too.
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActivationToken"), this,
                  SLOT(activationTokenGiven(uint, QString)));
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter()
{
    if (!m_bus.isConnected()) return;
    m_bus.disconnect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(actionInvoked(uint, QString)));
    m_bus.disconnect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(notificationClosed(uint, uint)));
    m_bus.disconnect(QString(), kPath, kInterface, QStringLiteral("ActivationToken"), this,
                     SLOT(activationTokenGiven(uint, QString)));
}

void FreedesktopNotificationCenter::setCategories(const QList<NotificationCategory>& categories)
{
    m_categories.clear();
    for (const NotificationCategory& category : categories) m_categories.insert(category.identifier, category);
}

void FreedesktopNotificationCenter::add(const NotificationRequest& request)
{
    if (!m_bus.isConnected()) return;
    enqueue(request.identifier, [this, request] { notify(request.identifier, request); });
}

void FreedesktopNotificationCenter::removeDelivered(const QStringList& identifiers)
{
    if (!m_bus.isConnected()) return;
    for (const QString& identifier : identifiers) enqueue(identifier, [this, identifier] { close(identifier); });
}

QCoro::Task<bool> FreedesktopNotificationCenter::notificationsDenied()
{
    QDBusConnection bus = m_bus;
    if (!bus.isConnected()) co_return true;
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    question << kService;
    const QDBusPendingCall pending = bus.asyncCall(question);
    const QDBusMessage reply = co_await pending;
    // No usable answer counts as denied, the same as having no bus.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return true;
    co_return !reply.arguments().constFirst().toBool();
}

QCoro::Task<bool> FreedesktopNotificationCenter::requestAuthorization()
{
    co_return !(co_await notificationsDenied());
}

// While an operation of this identifier is in flight, later ones just wait: add, add,
// removeDelivered for one identifier gives one running and two queued. An operation leaves the
// queue before it runs, because it may call finish before it returns.
void FreedesktopNotificationCenter::enqueue(const QString& identifier, std::function<void()> operation)
{
    Slot& slot = m_slots[identifier];
    slot.queue.push_back(std::move(operation));
    if (slot.busy) return;
    slot.busy = true;
    auto next = std::move(slot.queue.front());
    slot.queue.pop_front();
    next();
}

// Must be called once at the end of each operation: without it the slot stays busy and its later
// operations never run. A slot also stays busy from one queued operation to the next, so idle is
// emitted only when no identifier has work left.
void FreedesktopNotificationCenter::finish(const QString& identifier)
{
    Slot& slot = m_slots[identifier];
    if (slot.queue.empty()) {
        slot.busy = false;
        for (const Slot& other : std::as_const(m_slots))
            if (other.busy) return;
        emit idle();
        return;
    }
    auto next = std::move(slot.queue.front());
    slot.queue.pop_front();
    next();
}

QDBusPendingCallWatcher* FreedesktopNotificationCenter::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
}

void FreedesktopNotificationCenter::notify(const QString& identifier, const NotificationRequest& request)
{
    if (!m_actionsSupported) {
        // Asked once, before the first notification.
        QDBusPendingCallWatcher* watcher = call(QStringLiteral("GetCapabilities"), {});
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier, request](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QStringList> reply = *w;
            // Posts under several identifiers may each have asked before the first answer came;
            // that first answer is kept. An error counts as a server without actions or markup.
            if (!m_actionsSupported) {
                const QStringList capabilities = reply.isError() ? QStringList() : reply.value();
                m_actionsSupported = capabilities.contains(QStringLiteral("actions"));
                m_bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
            }
            notify(identifier, request);
        });
        return;
    }
    QStringList actions;
    if (*m_actionsSupported) {
        // Actions go out as a flat list of pairs, key then label. With one button the list has
        // four entries: the default action with an empty label, then the button's identifier and
        // title.
        actions = {QString::fromUtf16(defaultActionIdentifier), QString()};
        for (const NotificationAction& action : m_categories.value(request.categoryIdentifier).actions)
            actions << action.identifier << action.title;
    }
    QVariantMap hints;
    if (request.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // Zero asks for a new notification, another value replaces the one with that id. The closing
    // -1 below leaves the expiry to the server.
    const uint replaces = m_slots.value(identifier).serverId;
    QDBusPendingCallWatcher* watcher =
        call(QStringLiteral("Notify"), {m_appName, replaces, QString(), request.title, bodyText(request.body), actions, hints, -1});
    const QString category = request.categoryIdentifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier, category](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        // After an error the slot keeps its former id, and finish still runs so that the queue
        // moves on.
        if (!reply.isError()) {
            m_slots[identifier].serverId = reply.value();
            m_shownCategories.insert(reply.value(), category);
        }
        finish(identifier);
    });
}

QString FreedesktopNotificationCenter::bodyText(const QString& body) const
{
    // A server that announces body markup reads the body as a small subset of
    // HTML; bodies hold names and descriptions ("R&D", "a<b"), shown as typed.
    if (!m_bodyMarkup) return body;
    QString escaped;
    escaped.reserve(body.size());
    // A single pass keeps the ampersand of an entity just inserted from being escaped again.
    for (const QChar c : body) {
        if (c == u'&')
            escaped += QLatin1String("&amp;");
        else if (c == u'<')
            escaped += QLatin1String("&lt;");
        else if (c == u'>')
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void FreedesktopNotificationCenter::close(const QString& identifier)
{
    // The id is cleared before the call goes out, so the next post starts a new notification
    // instead of replacing the one being closed. Zero means there is nothing to close.
    const uint serverId = std::exchange(m_slots[identifier].serverId, 0);
    if (!serverId) {
        finish(identifier);
        return;
    }
    QDBusPendingCallWatcher* watcher = call(QStringLiteral("CloseNotification"), {serverId});
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        finish(identifier);
    });
}

void FreedesktopNotificationCenter::actionInvoked(uint id, const QString& action)
{
    // Taken even when the click is then ignored, so no token stays behind. The handler must call
    // takeActivationToken while it runs, since what is left is cleared when it returns.
    const QByteArray token = m_tokens.take(id);
    const auto it = m_shownCategories.constFind(id);
    if (it == m_shownCategories.constEnd() || !m_handler) return;
    m_activationToken = token;
    m_handler(action, *it);
    m_activationToken.clear();
}

void FreedesktopNotificationCenter::activationTokenGiven(uint id, const QString& token)
{
    // Only tokens of our own notifications, and only the last one of each.
    if (!m_shownCategories.contains(id)) return;
    m_tokens.insert(id, token.toUtf8());
}

// Forgets the id so that the identifier's next post is a new notification; an id that no slot
// holds changes nothing.
void FreedesktopNotificationCenter::notificationClosed(uint id, uint)
{
    for (Slot& slot : m_slots)
        if (slot.serverId == id) slot.serverId = 0;
}

} // namespace QuorvelPlatform

#include "moc_FreedesktopNotificationCenter.cpp"
