import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quorvel

// The settings window: one, opened by "Settings…", holding the settings view
// with the app's shared objects. Its width is fixed at 560; its height is the
// settings view's, which follows the tab shown.
Window {
    id: window
    objectName: "settings"
    title: qsTr("Settings")
    width: 560
    height: content.implicitHeight
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: content.implicitHeight
    maximumHeight: content.implicitHeight
    color: palette.window

    required property AppModel model
    required property Desktop desktop
    required property Updates updates
    required property Notices notices

    SettingsView {
        id: content
        anchors.fill: parent
        model: window.model
        desktop: window.desktop
        updates: window.updates
        notices: window.notices
    }
}
