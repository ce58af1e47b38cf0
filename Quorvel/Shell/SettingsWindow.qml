import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quorvel

// The settings window: one, opened by "Settings…", holding the settings view
// with the app's shared objects.
Window {
    id: window
    objectName: "settings"
    title: qsTr("Settings")
    width: 560
    height: 400
    minimumWidth: 480
    minimumHeight: 320
    color: palette.window

    required property AppModel model
    required property Desktop desktop
    required property Updates updates
    required property Notices notices

    SettingsView {
        anchors.fill: parent
        model: window.model
        desktop: window.desktop
        updates: window.updates
        notices: window.notices
    }
}
