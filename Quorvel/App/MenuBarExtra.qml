import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Window
import Quorvel

// The tray item's panel window: frameless, a tool window, placed at the item
// by the extra's model, shown while the model says the panel is open and
// closed when it loses the focus or the panel asks (Escape, Open Quorvel).
// The description field takes the focus each time it opens. The panel (its
// file too) is made when it first opens and then kept, so the app starts
// without it: the window shows once the panel is made, at its size and place.
Window {
    id: window
    objectName: "menuBarExtra"

    required property MenuBarExtraModel extra
    // The panel may go before the window as the app quits.
    readonly property Item panel: content.item

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    visible: false
    x: extra.panelPosition.x
    y: extra.panelPosition.y
    width: panel ? panel.width : 0
    height: panel ? panel.implicitHeight : 0
    // On Wayland the compositor places the window (x and y are not the
    // app's to give), and a tiling one tiles a window it may resize: one of
    // a fixed size it floats, whole.
    readonly property bool fixedSize: Qt.platform.pluginName.startsWith("wayland")
    minimumWidth: fixedSize ? width : 0
    maximumWidth: fixedSize ? width : 16777215
    minimumHeight: fixedSize ? height : 0
    maximumHeight: fixedSize ? height : 16777215
    color: palette.window

    function follow() {
        if (extra.panelOpen) content.active = true
        visible = extra.panelOpen && panel !== null
    }
    Component.onCompleted: follow()
    Connections {
        target: window.extra
        function onPanelOpenChanged() { window.follow() }
    }

    onWidthChanged: extra.setPanelSize(width, height)
    onHeightChanged: extra.setPanelSize(width, height)
    onVisibleChanged: if (visible) {
        requestActivate()
        panel.focusDescription()
    }
    onActiveChanged: if (!active) extra.panelDeactivated()

    Loader {
        id: content
        active: false
        Component.onCompleted: setSource("qrc:/Quorvel/Timer/MenuBarTimer/MenuBarPanel.qml")
    }
    Connections {
        target: window.panel
        function onCloseRequested() { window.extra.panelOpen = false }
    }
}
