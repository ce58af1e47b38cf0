#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace QuorvelPlatform {
class TrayIcon;
}

namespace Quorvel {

class DesktopSettings;
class MenuBarLabel;

// Whether the app ends when its last window closes: only without a tray
// icon, since a hidden window comes back only through the tray (or a second
// launch while the app runs).
bool quitOnLastWindowClosed(bool trayIconVisible);

// The tray item and its panel: the item shows while a tray host runs and
// `showMenuBarTimer` is on; its tooltip is the label's text and its icon the
// mark, with the marker while the label is marked; a click opens
// the panel at the item (at the pointer when the tray does not say where the
// item is) or closes it. Without a tray host nothing shows and the setting
// stays as it is; a tray host that starts later (or again) gets the item.
class MenuBarExtraModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(bool trayVisible READ trayVisible NOTIFY trayVisibleChanged)
    Q_PROPERTY(bool panelOpen READ panelOpen WRITE setPanelOpen NOTIFY panelOpenChanged)
    Q_PROPERTY(QSize panelSize READ panelSize NOTIFY panelPlaceChanged)
    Q_PROPERTY(QPoint panelPosition READ panelPosition NOTIFY panelPlaceChanged)

public:
    MenuBarExtraModel(DesktopSettings& settings, MenuBarLabel& label, QuorvelPlatform::TrayIcon& tray,
                      QObject* parent = nullptr);
    ~MenuBarExtraModel() override;

    bool trayVisible() const { return m_trayVisible; }
    bool panelOpen() const { return m_panelOpen; }
    void setPanelOpen(bool open);
    QSize panelSize() const { return m_panelSize; }
    // The panel's window took this size.
    Q_INVOKABLE void setPanelSize(int width, int height) { setPanelSize(QSize(width, height)); }
    void setPanelSize(QSize size);
    QPoint panelPosition() const { return m_panelPosition; }

    // Opens the panel at the item, or closes it.
    Q_INVOKABLE void togglePanel();
    // The panel lost the focus: it closes (a click on the item right after
    // does not open it again).
    Q_INVOKABLE void panelDeactivated();

    // Where a panel of `size` goes: under an item in the upper half of the
    // screen, above one in the lower half, right-aligned to it when it sits
    // in the right half; anchored at `cursor` when `item` is empty; kept
    // inside `screen`.
    static QPoint placePanel(QRect item, QPoint cursor, QSize size, QRect screen);

signals:
    void trayVisibleChanged();
    void panelOpenChanged();
    void panelPlaceChanged();

private:
    void updateTray();
    void place();

    DesktopSettings& m_settings;
    MenuBarLabel& m_label;
    QuorvelPlatform::TrayIcon& m_tray;
    bool m_trayVisible = false;
    bool m_panelOpen = false;
    QSize m_panelSize{320, 160};
    QPoint m_panelPosition;
    QRect m_anchor;
    QElapsedTimer m_closedByFocus;
};

} // namespace Quorvel
