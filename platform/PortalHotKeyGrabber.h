#pragma once

#include "HotKeyGrabber.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QDBusMessage;

namespace QuorvelPlatform {

// Global shortcuts through the desktop portal's GlobalShortcuts service
// (xdg-desktop-portal 1.16 and later: GNOME 48, KDE Plasma 5.27, Hyprland),
// the one way a Wayland app gets keys from other apps.
//
// The portal answers later, and may ask the user first: `grab` accepts a
// combination at once, the grabs of one turn of the event loop are bound
// together (CreateSession, then BindShortcuts with each combination as its
// preferred trigger), and a combination the portal or the user did not bind
// comes back through the refusal handler. Each binding makes a session of its
// own and closes the one before. Presses arrive as the portal's Activated
// signal. Main thread only.
//
// Whether a portal offers the service at all is asked once, when the grabber
// is made, without waiting: grabs wait for the answer, and where there is no
// such portal every grab is refused and the grabber is not global.
class PortalHotKeyGrabber final : public QObject, public HotKeyGrabber {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

    explicit PortalHotKeyGrabber(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalHotKeyGrabber() override;

    bool grab(unsigned id, int evdevCode, Modifiers modifiers) override;
    void ungrab(unsigned id) override;
    void setPressHandler(PressHandler handler) override { m_pressHandler = std::move(handler); }
    void setRefusalHandler(RefusalHandler handler) override { m_refusalHandler = std::move(handler); }
    // Until the portal answers, and wherever it offers the service.
    bool isGlobal() const override { return m_portal != Portal::absent; }
    // The portal's answer is in: it offers the service, or it does not.
    bool knowsPortal() const { return m_portal != Portal::unknown; }

    // The shortcut's id at the portal, the same for a combination in every
    // run ("k-37-13": the evdev code and the modifier bits), so that the
    // desktop keeps what the user chose for it.
    static QString shortcutId(int evdevCode, Modifiers modifiers);
    // The combination in the shortcuts format the portal reads
    // ("CTRL+ALT+LOGO+k"); empty for a key it has no name for.
    static QString trigger(int evdevCode, Modifiers modifiers);

private:
    struct Grab {
        int evdevCode;
        Modifiers modifiers;
    };

    void scheduleBind();
    void bind();
    void createSession(quint64 generation);
    void bindShortcuts(quint64 generation, const QString& session);
    void refuseAll();
    void closeSession();
    QString requestPath(const QString& token) const;
    // Calls `method` and hands the Request's Response to `answered`.
    void callWithRequest(const QString& method, QList<QVariant> arguments, const QString& token,
                         std::function<void(uint response, const QVariantMap& results)> answered);

private slots:
    void onActivated(const QDBusMessage& message);
    void onResponse(const QDBusMessage& message);

private:
    enum class Portal { unknown, present, absent };
    Portal m_portal = Portal::unknown;
    QDBusConnection m_bus;
    QHash<unsigned, Grab> m_grabs;
    // The grabs the session binds or asks for.
    QHash<QString, unsigned> m_idsByShortcut;
    QString m_session;
    bool m_bindScheduled = false;
    // Rises with every binding: a late answer to an earlier one is dropped.
    quint64 m_generation = 0;
    quint64 m_nextToken = 1;
    QHash<QString, std::function<void(uint, const QVariantMap&)>> m_pending;
    PressHandler m_pressHandler;
    RefusalHandler m_refusalHandler;
};

} // namespace QuorvelPlatform
