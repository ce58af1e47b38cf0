#pragma once

#include <memory>
#include <optional>

namespace QuorvelPlatform {

// Seconds since the user's last input of any kind. Never blocks: a source
// that must ask another process answers what it last heard and asks again.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    // None when the system gives no idle time.
    virtual std::optional<double> idleSeconds() = 0;

    // The X screen-saver extension where an X11 session's display has it;
    // drawn natively on Wayland, the compositor's idle notices where it has
    // them; else the desktop's idle monitor on the session bus (GNOME's, or
    // the freedesktop screen saver's of KDE Plasma); else a source that
    // knows nothing.
    static std::unique_ptr<IdleSource> system();
};

// A value set by hand: tests and previews.
class MemoryIdleSource final : public IdleSource {
public:
    std::optional<double> idleSeconds() override { return seconds; }
    std::optional<double> seconds;
};

} // namespace QuorvelPlatform
