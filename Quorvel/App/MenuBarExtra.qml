import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quorvel

// The tray item's panel window: frameless, a tool window, placed at the item
// by the extra's model, shown while the model says the panel is open and
// closed when it loses the focus or the panel asks (Escape, Open Quorvel).
// The description field takes the focus each time it opens.
Window {
    id: window
    objectName: "menuBarExtra"

    required property MenuBarExtraModel extra

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    visible: extra.panelOpen
    x: extra.panelPosition.x
    y: extra.panelPosition.y
    // The panel may go before the window as the app quits.
    width: panel ? panel.width : 0
    height: panel ? panel.implicitHeight : 0
    color: palette.window

    onWidthChanged: extra.setPanelSize(width, height)
    onHeightChanged: extra.setPanelSize(width, height)
    onVisibleChanged: if (visible) {
        requestActivate()
        panel.focusDescription()
    }
    onActiveChanged: if (!active) extra.panelDeactivated()

    MenuBarPanel {
        id: panel
        onCloseRequested: window.extra.panelOpen = false
    }
}
