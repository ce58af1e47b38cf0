/*
 * Binds system-wide shortcuts through the desktop portal and reports their presses. grab and
 * ungrab only edit m_grabs and schedule a bind; from the event loop, bind then closes the old
 * session and sends CreateSession, whose answer leads to BindShortcuts with the whole set. Answers
 * come as Response signals, which onResponse matches to the callbacks in m_pending by request
 * path. m_generation numbers the binds so that answers to an earlier one are dropped. A true from
 * grab is provisional: a later refusal reaches the owner through m_refusalHandler.
 */
#include "PortalHotKeyGrabber.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcPortalKeys, "quorvel.hotkeys.portal")

// One shortcut of BindShortcuts and of its answer: (s id, a{sv} details).
struct PortalShortcut {
    QString id;
    QVariantMap details;
};

// The order and nesting of the fields give the D-Bus type (sa{sv}) that the portal expects, and
// the reader below takes them in the same order, so the two must change together.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.details;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace QuorvelPlatform {

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Qt needs both types registered before it can send a list of shortcuts or read one back. The
// local static does this once, however many grabbers are made.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The keysym names of the keys a shortcut may take, by evdev code.
struct KeyName {
    int evdev;
    const char* name;
};

// trigger looks here only for keys that rowKeyName doesn't know, so letters and digits are left
// out.
constexpr KeyName kKeyNames[] = {
    {1, "Escape"},       {14, "BackSpace"},   {15, "Tab"},          {28, "Return"},     {57, "space"},
    {12, "minus"},       {13, "equal"},       {26, "bracketleft"},  {27, "bracketright"}, {39, "semicolon"},
    {40, "apostrophe"},  {41, "grave"},       {43, "backslash"},    {51, "comma"},      {52, "period"},
    {53, "slash"},       {59, "F1"},          {60, "F2"},           {61, "F3"},         {62, "F4"},
    {63, "F5"},          {64, "F6"},          {65, "F7"},           {66, "F8"},         {67, "F9"},
    {68, "F10"},         {87, "F11"},         {88, "F12"},          {102, "Home"},      {103, "Up"},
    {104, "Page_Up"},    {105, "Left"},       {106, "Right"},       {107, "End"},       {108, "Down"},
    {109, "Page_Down"},  {110, "Insert"},     {111, "Delete"},
};

// Letters and digits, by the rows of evdev codes.
QString rowKeyName(int evdev)
{
    const struct {
        int first;
        const char* keys;
    } rows[] = {{2, "1234567890"}, {16, "qwertyuiop"}, {30, "asdfghjkl"}, {44, "zxcvbnm"}};
    for (const auto& row : rows) {
        // Code 18 lies 2 past the row that starts at 16 and gives e; code 11 lies 9 past 2 and
        // gives 0. Codes between the rows fit none and give an empty text.
        const int at = evdev - row.first;
        if (at >= 0 && at < int(qstrlen(row.keys))) return QString(QChar(row.keys[at]));
    }
    return {};
}

} // namespace

PortalHotKeyGrabber::PortalHotKeyGrabber(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
    registerTypes();
    m_bus.connect(service, path, interface, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    // Every request's answer, sorted by its path: subscribed before any
    // request is made, so that no answer can come first.
    m_bus.connect(service, QString(), kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    // Found once: the service's version (the portal starts on demand).
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    // Waits up to 25 seconds for a portal that is still starting, without blocking the
    // constructor.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, 25000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // An error and a version of 0 both count as no portal.
        const uint version = reply.isError() ? 0 : reply.value().variant().toUInt();
        if (version == 0) {
            qCInfo(lcPortalKeys, "No desktop portal offers global shortcuts: they work in Quorvel's windows only");
            m_portal = Portal::absent;
            refuseAll();
            return;
        }
        m_portal = Portal::present;
        // bind does nothing until the portal is known to be present, so grabs made before now need
        // a new one.
        if (!m_grabs.isEmpty()) scheduleBind();
    });
}

PortalHotKeyGrabber::~PortalHotKeyGrabber()
{
    closeSession();
    m_bus.disconnect(service, path, interface, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    m_bus.disconnect(service, QString(), kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
}

QString PortalHotKeyGrabber::shortcutId(int evdevCode, Modifiers modifiers)
{
    // The combination alone makes the id: key 16 with modifier value 5 gives k-16-5.
    // m_idsByShortcut uses the same text to lead an activation back to its grab.
    return QStringLiteral("k-%1-%2").arg(evdevCode).arg(modifiers.toInt());
}

// Builds the portal's text for a combination, such as CTRL+SHIFT+q for key 16 with control and
// shift. It is empty for a key in neither table, which makes grab return false.
QString PortalHotKeyGrabber::trigger(int evdevCode, Modifiers modifiers)
{
    QString key = rowKeyName(evdevCode);
    if (key.isEmpty())
        for (const KeyName& named : kKeyNames)
            if (named.evdev == evdevCode) key = QString::fromLatin1(named.name);
    if (key.isEmpty()) return {};
    QString text;
    if (modifiers & Modifier::control) text += QStringLiteral("CTRL+");
    if (modifiers & Modifier::alt) text += QStringLiteral("ALT+");
    if (modifiers & Modifier::shift) text += QStringLiteral("SHIFT+");
    if (modifiers & Modifier::super) text += QStringLiteral("LOGO+");
    return text + key;
}

bool PortalHotKeyGrabber::grab(unsigned id, int evdevCode, Modifiers modifiers)
{
    if (m_portal == Portal::absent || trigger(evdevCode, modifiers).isEmpty()) return false;
    m_grabs.insert(id, Grab{evdevCode, modifiers});
    scheduleBind();
    return true;
}

void PortalHotKeyGrabber::ungrab(unsigned id)
{
    // An unknown id changes nothing and starts no new bind.
    if (m_grabs.remove(id)) scheduleBind();
}

void PortalHotKeyGrabber::scheduleBind()
{
    // The grabs of one registration are bound together.
    if (m_bindScheduled) return;
    // The zero timer runs bind once control is back in the event loop, so ten grabs in a row lead
    // to one bind, not ten. It is tied to this object and doesn't fire after its destruction.
    m_bindScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_bindScheduled = false;
        bind();
    });
}

void PortalHotKeyGrabber::bind()
{
    // The portal's answer binds what was grabbed meanwhile.
    if (m_portal != Portal::present) return;
    // Raised before the return for an empty set, so that dropping the last grab also makes answers
    // still on their way stale.
    const quint64 generation = ++m_generation;
    closeSession();
    m_idsByShortcut.clear();
    if (m_grabs.isEmpty()) return;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it)
        m_idsByShortcut.insert(shortcutId(it->evdevCode, it->modifiers), it.key());
    createSession(generation);
}

QString PortalHotKeyGrabber::requestPath(const QString& token) const
{
    // The portal's documented form: the caller's unique name without its
    // colon and with underscores for dots.
    QString sender = m_bus.baseService();
    // With the unique name :1.42 and the token quorvel_0 the path ends in 1_42/quorvel_0.
    sender.remove(0, 1).replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

void PortalHotKeyGrabber::callWithRequest(const QString& method, QList<QVariant> arguments, const QString& token,
                                          std::function<void(uint, const QVariantMap&)> answered)
{
    const QString expected = requestPath(token);
    // Stored before the call goes out, so that onResponse finds the callback however soon the
    // signal comes.
    m_pending.insert(expected, answered);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, expected, answered](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            qCWarning(lcPortalKeys, "The desktop portal refused the global shortcuts: %s",
                      qPrintable(reply.error().message()));
            m_pending.remove(expected);
            // A failed call brings no Response signal, so the callback is run here. The callers
            // treat any answer but 0 as failure.
            answered(2, {});
            return;
        }
        // A portal older than the handle_token option answers elsewhere.
        const QString actual = reply.value().path();
        if (actual != expected) {
            // If the answer already came under the expected path, take returns an empty function
            // and nothing is stored again.
            if (auto found = m_pending.take(expected)) m_pending.insert(actual, found);
        }
    });
}

void PortalHotKeyGrabber::createSession(quint64 generation)
{
    // The number grows with each request, so no two requests of this object share a path in
    // m_pending.
    const QString token = QStringLiteral("quorvel_%1").arg(m_nextToken++);
    const QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("session_handle_token"), token}};
    QPointer<PortalHotKeyGrabber> self(this);
    callWithRequest(QStringLiteral("CreateSession"), {options}, token,
                    [self, generation](uint response, const QVariantMap& results) {
                        // An answer that comes after a newer bind must not set that bind's session
                        // or refuse its grabs.
                        if (!self || generation != self->m_generation) return;
                        // A text by the portal's documentation; some portals send an object path.
                        const QVariant handle = results.value(QStringLiteral("session_handle"));
                        const QString session = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                            ? handle.value<QDBusObjectPath>().path()
                            : handle.toString();
                        if (response != 0 || session.isEmpty()) {
                            qCWarning(lcPortalKeys, "The desktop portal made no session for the global shortcuts");
                            self->refuseAll();
                            return;
                        }
                        // Kept because onActivated accepts presses of this session only, and
                        // closeSession needs its path.
                        self->m_session = session;
                        self->bindShortcuts(generation, session);
                    });
}

void PortalHotKeyGrabber::bindShortcuts(quint64 generation, const QString& session)
{
    QList<PortalShortcut> shortcuts;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        const QString trigger = PortalHotKeyGrabber::trigger(it->evdevCode, it->modifiers);
        shortcuts.append({shortcutId(it->evdevCode, it->modifiers),
                          {{QStringLiteral("description"), QStringLiteral("Quorvel: %1").arg(trigger)},
                           {QStringLiteral("preferred_trigger"), trigger}}});
    }
    const QString token = QStringLiteral("quorvel_%1").arg(m_nextToken++);
    QPointer<PortalHotKeyGrabber> self(this);
    callWithRequest(QStringLiteral("BindShortcuts"),
                    {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString(),
                     QVariantMap{{QStringLiteral("handle_token"), token}}},
                    token, [self, generation](uint response, const QVariantMap& results) {
                        if (!self || generation != self->m_generation) return;
                        if (response != 0) {
                            qCWarning(lcPortalKeys, "The global shortcuts were not bound (answer %u)", response);
                            self->refuseAll();
                            return;
                        }
                        QSet<QString> bound;
                        const QVariant given = results.value(QStringLiteral("shortcuts"));
                        for (const PortalShortcut& shortcut :
                             qdbus_cast<QList<PortalShortcut>>(given.value<QDBusArgument>()))
                            bound.insert(shortcut.id);
                        QList<unsigned> refused;
                        // A shortcut missing from the answer counts as refused: if k-16-5 and
                        // k-17-5 were asked for and only k-16-5 comes back, the grab behind k-17-5
                        // is dropped. The ids are gathered first because removing entries would
                        // disturb this walk through the map.
                        for (auto it = self->m_idsByShortcut.cbegin(); it != self->m_idsByShortcut.cend(); ++it)
                            if (!bound.contains(it.key())) refused.append(it.value());
                        for (const unsigned id : refused) {
                            self->m_grabs.remove(id);
                            self->m_idsByShortcut.removeIf([id](const auto& entry) { return entry.value() == id; });
                        }
                        // The handlers run once both maps are settled, since one may grab again or
                        // destroy this object; hence the check of self before each call.
                        for (const unsigned id : refused)
                            if (self && self->m_refusalHandler) self->m_refusalHandler(id);
                    });
}

void PortalHotKeyGrabber::refuseAll()
{
    // The ids are copied and the maps emptied before any handler runs, so that a grab made from a
    // handler is neither wiped nor caught up in this loop.
    const QList<unsigned> ids = m_grabs.keys();
    m_grabs.clear();
    m_idsByShortcut.clear();
    QPointer<PortalHotKeyGrabber> self(this);
    for (const unsigned id : ids)
        if (self && m_refusalHandler) m_refusalHandler(id);
}

void PortalHotKeyGrabber::closeSession()
{
    if (m_session.isEmpty()) return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(service, m_session, kSessionInterface, QStringLiteral("Close")));
    // Clearing the path at once makes onActivated ignore presses that the old session still sends;
    // the reply to Close isn't awaited.
    m_session.clear();
}

void PortalHotKeyGrabber::onResponse(const QDBusMessage& message)
{
    // take removes the entry, so a repeated signal finds nothing, and neither does a Response on a
    // path that isn't pending here.
    const auto answered = m_pending.take(message.path());
    if (!answered) return;
    const QList<QVariant> arguments = message.arguments();
    const uint response = arguments.value(0).toUInt();
    QVariantMap results;
    if (arguments.size() > 1) {
        // The map may arrive still packed in a QDBusArgument or already decoded; both forms end up
        // in results.
        const QVariant value = arguments.at(1);
        results = value.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(value.value<QDBusArgument>())
                                                    : value.toMap();
    }
    answered(response, results);
}

void PortalHotKeyGrabber::onActivated(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || m_session.isEmpty()) return;
    if (arguments.at(0).value<QDBusObjectPath>().path() != m_session) return;
    const auto found = m_idsByShortcut.constFind(arguments.at(1).toString());
    // Between ungrab and the bind it schedules, the shortcut is still in m_idsByShortcut; the look
    // into m_grabs keeps such a press from the handler.
    if (found == m_idsByShortcut.constEnd() || !m_grabs.contains(*found)) return;
    // The portal's time stamp counts milliseconds, not X server time.
    if (m_pressHandler) m_pressHandler(*found, 0);
}

} // namespace QuorvelPlatform

#include "moc_PortalHotKeyGrabber.cpp"
