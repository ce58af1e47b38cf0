#pragma once

#include "HotKeyGrabber.h"

#include <QList>

#include <map>
#include <utility>

namespace QuorvelPlatform {

// Grabs kept in memory: tests say which combinations the "system" refuses
// and press held ones.
class MemoryHotKeyGrabber final : public HotKeyGrabber {
public:
    struct Held {
        int evdevCode;
        Modifiers modifiers;
    };

    bool grab(unsigned id, int evdevCode, Modifiers modifiers) override
    {
        grabs.append({evdevCode, modifiers});
        if (!global) return false;
        for (const auto& [code, mods] : refused)
            if (code == evdevCode && mods == modifiers) return false;
        held[id] = Held{evdevCode, modifiers};
        return true;
    }
    void ungrab(unsigned id) override { held.erase(id); }
    void setPressHandler(PressHandler handler) override { m_handler = std::move(handler); }
    bool isGlobal() const override { return global; }

    // Presses the combination held under `id` (or an id that is not held).
    void press(unsigned id, unsigned long timestamp = 0) const
    {
        if (m_handler) m_handler(id, timestamp);
    }

    // False: a session without system-wide grabs, which refuses them all.
    bool global = true;
    // Combinations another app holds.
    QList<std::pair<int, Modifiers>> refused;
    // Every grab asked for, refused ones included, in order.
    QList<std::pair<int, Modifiers>> grabs;
    std::map<unsigned, Held> held;

private:
    PressHandler m_handler;
};

} // namespace QuorvelPlatform
