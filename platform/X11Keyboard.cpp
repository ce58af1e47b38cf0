/*
 * Blocking lookups of the X server's keyboard and modifier mappings, and the step from a keysym to
 * a character. modifierMaskOf calls keysyms for each keycode it tries, so one lookup can cost many
 * round trips. A failed request reads as an empty list or 0.
 */
#include "X11Keyboard.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace QuorvelPlatform::X11Keyboard {

std::vector<quint32> keysyms(xcb_connection_t* connection, quint8 keycode)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The protocol answers a keycode outside the server's range with an error, so none is sent.
    if (keycode < setup->min_keycode || keycode > setup->max_keycode) return {};
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, keycode, 1), nullptr);
    if (!reply) return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int count = xcb_get_keyboard_mapping_keysyms_length(reply);
    // Copied out because syms points into the reply, which is freed next.
    std::vector<quint32> out(syms, syms + std::max(count, 0));
    std::free(reply);
    return out;
}

quint16 modifierMaskOf(xcb_connection_t* connection, quint32 keysym)
{
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (!reply) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    quint16 mask = 0;
    // Rows 3 … 7 are Mod1 … Mod5.
    for (int modifier = 3; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < perModifier && !mask; ++i) {
            // With 4 keycodes per modifier, Mod4 (row 6) starts at codes[24] and gives the mask
            // 0x40.
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            // Zero marks an unused slot.
            if (!code) continue;
            for (quint32 sym : keysyms(connection, code))
                if (sym == keysym) mask = quint16(1u << modifier);
        }
    }
    std::free(reply);
    return mask;
}

std::optional<char32_t> characterOf(quint32 keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return char32_t(keysym);
    // 0x010020ac gives U+20AC.
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff) return char32_t(keysym - 0x01000000);
    return std::nullopt;
}

} // namespace QuorvelPlatform::X11Keyboard
