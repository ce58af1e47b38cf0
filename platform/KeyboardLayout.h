#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace QuorvelPlatform {

// The current keyboard layout: what a key prints with no modifiers.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The character of the key with this evdev code at the layout's first
    // level; none when the key prints nothing.
    virtual std::optional<QString> character(int evdevCode) const = 0;

    // The system's layout as it is now: the X server's keyboard mapping where
    // a display is reachable, else (a Wayland session without XWayland,
    // whose compositor tells its keymap to no one but the toolkit) the US
    // layout.
    static std::unique_ptr<KeyboardLayout> current();
    // What the keys of a US keyboard print.
    static std::unique_ptr<KeyboardLayout> usLayout();
};

// A fixed table: tests and previews.
class MemoryKeyboardLayout final : public KeyboardLayout {
public:
    explicit MemoryKeyboardLayout(QHash<int, QString> characters = {}) : m_characters(std::move(characters)) {}
    std::optional<QString> character(int evdevCode) const override
    {
        const auto it = m_characters.constFind(evdevCode);
        if (it == m_characters.constEnd()) return std::nullopt;
        return *it;
    }

private:
    QHash<int, QString> m_characters;
};

} // namespace QuorvelPlatform
