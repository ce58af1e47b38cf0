#pragma once

#include "IdleSource.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>

struct _XDisplay;

namespace QuorvelPlatform {

// XScreenSaverQueryInfo on a display connection of its own.
class X11IdleSource final : public IdleSource {
public:
    explicit X11IdleSource(const QByteArray& display);
    ~X11IdleSource() override;
    // Whether the display was reached and has the screen-saver extension.
    bool available() const { return m_display != nullptr; }
    std::optional<double> idleSeconds() override;

private:
    _XDisplay* m_display = nullptr;
};

// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor GetIdletime, in
// milliseconds) or else org.freedesktop.ScreenSaver GetSessionIdleTime (in
// seconds; KDE Plasma's). Which of them the session has is found once, when
// the source is made, and followed as they come and go on the bus (no
// polling): only a service that is there is asked. Each reading answers the
// last reply and sends a new question.
class DBusIdleSource final : public IdleSource {
public:
    static inline const QString mutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
    static inline const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");

    explicit DBusIdleSource(QDBusConnection bus);
    ~DBusIdleSource() override;
    std::optional<double> idleSeconds() override;

    // The service asked now: one of the two names, or empty for none (yet).
    QString service() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    QDBusConnection m_bus;
    // Parent of the questions out and of the watch: they go with the source.
    std::unique_ptr<QObject> m_questions;
};

} // namespace QuorvelPlatform
