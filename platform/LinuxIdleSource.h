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
// seconds). Each reading answers the last reply and sends a new question.
class DBusIdleSource final : public IdleSource {
public:
    explicit DBusIdleSource(QDBusConnection bus);
    ~DBusIdleSource() override;
    std::optional<double> idleSeconds() override;

private:
    struct State;
    std::shared_ptr<State> m_state;
    QDBusConnection m_bus;
    // Parent of the questions out: they go with the source.
    std::unique_ptr<QObject> m_questions;
};

} // namespace QuorvelPlatform
