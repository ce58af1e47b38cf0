import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Window
import Quorvel

// The settings window: one, opened by "Settings…", holding the settings view
// with the app's shared objects. Its width is fixed at 560; its height is the
// settings view's, which follows the tab shown, as far as the free height of
// its screen allows with room for the window's frame (a taller tab scrolls
// within it). The view is made when the
// window first shows (a window's visibility changes before it maps, so it
// maps at the view's height) and then kept, so the app starts without it.
Window {
    id: window
    objectName: "settings"
    title: qsTr("Settings")
    width: 560
    height: fittedHeight
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: fittedHeight
    maximumHeight: fittedHeight
    color: palette.window

    required property Updates updates

    property bool opened: false
    readonly property real viewHeight: content && content.item ? content.item.implicitHeight : 400
    // The free height of the window's screen, which the app sets (0 while unknown).
    property int availableHeight: 0
    // Left above and below for the window manager's title bar and border.
    readonly property int frameAllowance: 64
    readonly property real fittedHeight: availableHeight > frameAllowance + 200
        ? Math.min(viewHeight, availableHeight - frameAllowance) : viewHeight

    onVisibleChanged: if (visible) opened = true

    // The control that takes the keys scrolls into view.
    FocusInView {
        window: window
    }

    // The view's file is compiled when the window first shows, too.
    Loader {
        id: content
        anchors.fill: parent
        active: window.opened || window.visible
        Component.onCompleted: setSource("qrc:/Quorvel/Settings/SettingsView.qml", {
            updates: Qt.binding(function() { return window.updates })
        })
    }
}
