#pragma once

#include "KeyCombo.h"

#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "HotKeyGrabber.h"

namespace Quorvel {

// The app's global hot keys: binds key combinations to actions through the
// system's key grabs. Every call of `register_` replaces all earlier
// bindings; identifiers are never reused within a run. A combination the
// system refused still runs its action while a window of the app has the
// keys (an application event filter takes its press before any window).
// Used on the main thread; actions run there.
class HotKeys : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    struct Registration {
        KeyCombo combo;
        Action action;
    };

    // The system's grabber (`systemGrabber`) unless another is given.
    explicit HotKeys(std::unique_ptr<QuorvelPlatform::HotKeyGrabber> grabber = systemGrabber(),
                     QObject* parent = nullptr);
    ~HotKeys() override;

    // Releases every earlier binding, then grabs each combination in order.
    // A combination without control, option or command is skipped: neither
    // grabbed nor returned. Returns the combinations the system refused, in
    // the input's order; the others are bound all the same. `refusedAt`, when
    // given, receives the refused bindings' positions in `bindings`: of two
    // bindings of one combination only the later is refused.
    QList<KeyCombo> register_(const QList<std::pair<KeyCombo, Action>>& bindings,
                              QList<qsizetype>* refusedAt = nullptr);

    const std::map<unsigned, Registration>& registered() const { return m_registered; }
    // The refused combinations, bound to the app's own windows only.
    const QList<Registration>& inWindow() const { return m_inWindow; }
    // Whether the session lets the app take keys from other apps at all.
    bool isGlobal() const { return m_grabber->isGlobal(); }
    unsigned nextId() const { return m_nextId; }

    // The session's grabber: on Wayland the desktop portal's global
    // shortcuts where a portal offers them, else one that refuses everything;
    // elsewhere the X11 grabber on the display of DISPLAY (one that refuses
    // everything where there is none).
    static std::unique_ptr<QuorvelPlatform::HotKeyGrabber> systemGrabber();

signals:
    // A bound combination was pressed, just before its action runs; the
    // system's time stamp of the key event activates a window it raises.
    void pressed(unsigned id, qulonglong timestamp);
    // The system refused a combination after `register_` had accepted it
    // (the desktop portal answers later); it now works in the app's windows.
    void refusedLater(const Quorvel::KeyCombo& combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handlePress(unsigned id, unsigned long timestamp);
    void handleLateRefusal(unsigned id);

    std::unique_ptr<QuorvelPlatform::HotKeyGrabber> m_grabber;
    std::map<unsigned, Registration> m_registered;
    QList<Registration> m_inWindow;
    unsigned m_nextId = 1;
};

} // namespace Quorvel
