#pragma once

#include "Services/Desktop/DesktopServices.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;
class QWindow;

namespace Quorvel {

class AppModel;
class Desktop;
class QuickEntry;
class QuickEntryViewModel;

// The floating quick-entry palette: owns the palette's model and, from the
// first showing on, its panel, a frameless window that stays on top, takes
// the keyboard and hides as soon as it loses the focus. Each showing resets
// the palette and places the panel again, in the upper part of the screen
// under the pointer. Main thread only.
class QuickEntryController : public QObject, public QuickEntryInterface {
    Q_OBJECT

public:
    static constexpr int width = 640;
    // The narrowest a compositor's tile may make it (Wayland).
    static constexpr int narrowest = 320;
    static constexpr int maximumHeight = 680;
    // The card's corner radius: the window's shape follows it, so a screen
    // without a compositor shows no black corners around the card.
    static constexpr int cornerRadius = 16;

    // The app's palette: the model over the app model, its desktop controller
    // (which also raises the panel with the hot key's time stamp) and the app
    // model's current tracker, handed again at each change.
    QuickEntryController(AppModel& app, Desktop& desktop, QObject* parent = nullptr);
    ~QuickEntryController() override;

    QuickEntry& quick() const { return *m_quick; }
    QuickEntryViewModel& viewModel() const { return *m_viewModel; }
    // None until the first showing.
    QQuickWindow* window() const { return m_window.get(); }
    bool isVisible() const;

    void show() override;
    void toggle() override;
    void undoLast() override;
    void hide();

    // Ctrl with Return, Z or W, seen before the field; whether it was taken.
    bool handleKeyEquivalent(int key, int modifiers);
    // The panel is as tall as the card: on the next turn of the event loop
    // its height (at most its placement's) and its input mask become the
    // card's current rectangle. A desktop without a compositor draws what a
    // window leaves transparent black, so the panel leaves nothing below the
    // card.
    void refreshShadow();

    // Where the panel goes on a screen's available area (y downwards): its
    // top a fifth of the height below the area's top, 640 wide and centred,
    // reaching at most 680 down and never past the area's bottom.
    static QRect placement(const QRect& available);
    // The screen under the pointer: the first whose geometry holds it, else
    // the primary one.
    static int screenIndexAt(const QPoint& pointer, const QList<QRect>& geometries, int primary);

signals:
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makePanel();
    // Shows the palette afresh; `timestamp` is the X time stamp of the key
    // press that asked for it (the hot key's), 0 without one.
    void open(unsigned long timestamp);
    void place();
    // Sizes the panel and its input mask to the card now.
    void fitToCard();
    void activate(unsigned long timestamp);
    // The keys left the panel, or went elsewhere before it had them. A
    // window manager whose focus follows the pointer may, as it maps the
    // panel under the pointer, hand the keys to the app's window beneath or
    // to whatever window the pointer is in; nobody else asked for them, so
    // the panel takes them back (twice at most a showing). Keys another
    // client took, or taken with the pointer away from the panel, close a
    // panel that had them.
    void keysMoved();
    // Where the X server has the keys: with the panel, with another of the
    // app's windows or following the pointer (PointerRoot), or elsewhere
    // (another client, none, or not known off X11).
    enum class Keys { withThePanel, inTheApp, elsewhere };
    Keys keys() const;
    static constexpr quintptr pointerRoot = 1;

    QuickEntry* m_quick;
    QuickEntryViewModel* m_viewModel;
    QPointer<AppModel> m_app;
    QPointer<Desktop> m_desktop;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_view;
    // The panel hides on losing the focus only once it had it since it was
    // shown: window managers report it inactive while they map it.
    bool m_activeSinceShown = false;
    // How often the panel took the keys back since it was shown.
    int m_keysTakenBack = 0;
    // Whether the first frame since it was shown checks where the keys are.
    bool m_checkKeysAtFrame = false;
    // The height of the panel's placement on its screen: the card's at most.
    int m_tallest = maximumHeight;
    // Where the panel shows on its screen, as tall as the card may grow: the
    // card laid out afresh may still have its last height as it maps.
    QRect m_placed;
    // What had the keys before the panel took them.
    quintptr m_focusBefore = 0;
    // The time stamp of the last input the panel had.
    unsigned long m_lastInputTime = 0;
};

} // namespace Quorvel
