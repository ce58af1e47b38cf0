#pragma once

#include <QFlags>

#include <functional>

namespace QuorvelPlatform {

// System-wide key grabs: a grabbed combination reaches the app whichever app
// is in front. Used on the main thread.
class HotKeyGrabber {
public:
    enum class Modifier { shift = 1, control = 2, alt = 4, super = 8 };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    // A press of a grabbed combination: its id and the system's time stamp of
    // the key event (0 when the system gives none), with which a window that
    // the press raises can be activated.
    using PressHandler = std::function<void(unsigned id, unsigned long timestamp)>;
    // A grab that `grab` accepted and the system refused afterwards (a
    // desktop service that answers later, or the user declined it).
    using RefusalHandler = std::function<void(unsigned id)>;

    virtual ~HotKeyGrabber() = default;

    // Grabs the key with this evdev code with exactly these modifiers under
    // `id`. False when the system refuses it (another app holds it, or there
    // is nothing to grab on); nothing is then held.
    virtual bool grab(unsigned id, int evdevCode, Modifiers modifiers) = 0;
    // Releases the grab of `id`; nothing for an unknown id.
    virtual void ungrab(unsigned id) = 0;
    // Called on the main thread for each press of a grabbed combination.
    virtual void setPressHandler(PressHandler handler) = 0;
    // Called on the main thread for each later refusal; grabbers that answer
    // at once never call it.
    virtual void setRefusalHandler(RefusalHandler) {}
    // Whether a grab can reach the app from other apps at all. False where
    // the session lets no app take keys system-wide (Wayland without the
    // desktop's global-shortcuts service): every grab is then refused, not
    // because another app holds the combination.
    virtual bool isGlobal() const { return true; }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(HotKeyGrabber::Modifiers)

} // namespace QuorvelPlatform
