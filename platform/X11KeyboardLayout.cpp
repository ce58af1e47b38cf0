#include "KeyboardLayout.h"

#include "X11Keyboard.h"

#include <xcb/xcb.h>

namespace QuorvelPlatform {

namespace {

// The X server's mapping, read afresh for each key.
class X11KeyboardLayout final : public KeyboardLayout {
public:
    explicit X11KeyboardLayout(xcb_connection_t* connection) : m_connection(connection) {}
    ~X11KeyboardLayout() override { xcb_disconnect(m_connection); }

    std::optional<QString> character(int evdevCode) const override
    {
        if (evdevCode < 0 || evdevCode + 8 > 255) return std::nullopt;
        const std::vector<quint32> syms = X11Keyboard::keysyms(m_connection, quint8(evdevCode + 8));
        if (syms.empty()) return std::nullopt;
        const std::optional<char32_t> c = X11Keyboard::characterOf(syms.front());
        if (!c) return std::nullopt;
        return QString::fromUcs4(&*c, 1);
    }

private:
    xcb_connection_t* m_connection;
};

} // namespace

std::unique_ptr<KeyboardLayout> KeyboardLayout::current()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (!display.isEmpty()) {
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        if (!xcb_connection_has_error(connection)) return std::make_unique<X11KeyboardLayout>(connection);
        xcb_disconnect(connection);
    }
    return std::make_unique<MemoryKeyboardLayout>();
}

} // namespace QuorvelPlatform
