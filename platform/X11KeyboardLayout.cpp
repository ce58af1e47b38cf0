/*
 * Finds the character an evdev key code prints. current() hands a connection to the DISPLAY server
 * to a layout that queries it for each key; with no usable display, a fixed US table answers
 * instead.
 */
#include "KeyboardLayout.h"

#include "X11Keyboard.h"

#include <xcb/xcb.h>

namespace QuorvelPlatform {

namespace {

// The X server's mapping, read afresh for each key.
class X11KeyboardLayout final : public KeyboardLayout {
public:
    explicit X11KeyboardLayout(xcb_connection_t* connection) : m_connection(connection) {}
    // The layout owns the connection it was given.
    ~X11KeyboardLayout() override { xcb_disconnect(m_connection); }

    std::optional<QString> character(int evdevCode) const override
    {
        // X keycodes are evdev codes plus 8 and fit one byte, so 247 is the last code accepted.
        if (evdevCode < 0 || evdevCode + 8 > 255) return std::nullopt;
        const std::vector<quint32> syms = X11Keyboard::keysyms(m_connection, quint8(evdevCode + 8));
        if (syms.empty()) return std::nullopt;
        // The first keysym is the one without Shift.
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
        // xcb_connect returns an object even on failure, and it must still be released.
        xcb_disconnect(connection);
    }
    return usLayout();
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::usLayout()
{
    // Evdev codes of the rows of a US keyboard, and what each key prints.
    const struct {
        int firstCode;
        const char* characters;
    } rows[] = {
        {2, "1234567890-="}, {16, "qwertyuiop[]"}, {30, "asdfghjkl;'`"}, {43, "\\zxcvbnm,./"},
    };
    QHash<int, QString> characters;
    // Codes run on within a row: 16 is "q", so 18 is "e". Code 42, left Shift, falls between the
    // last two rows.
    for (const auto& row : rows)
        for (int i = 0; row.characters[i]; ++i) characters.insert(row.firstCode + i, QString(QChar(row.characters[i])));
    return std::make_unique<MemoryKeyboardLayout>(std::move(characters));
}

} // namespace QuorvelPlatform
