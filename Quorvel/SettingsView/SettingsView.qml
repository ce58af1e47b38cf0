import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The settings window's content: the menu-bar timer and, where the app can
// update itself, automatic update checks.
Pane {
    id: view
    objectName: "SettingsView"

    required property AppModel model
    required property Desktop desktop
    required property Updates updates
    required property Notices notices

    padding: 24

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        Label {
            text: qsTr("General")
            font.pixelSize: Brand.bodySize + 4
            font.weight: Font.DemiBold
        }
        CheckBox {
            objectName: "showMenuBarTimer"
            text: qsTr("Show the timer in the tray")
            checked: view.desktop.settings.showMenuBarTimer
            onToggled: view.desktop.settings.showMenuBarTimer = checked
        }
        CheckBox {
            objectName: "checksAutomatically"
            visible: view.updates.isAvailable
            text: qsTr("Check for updates automatically")
            checked: view.updates.checksAutomatically
            onToggled: view.updates.checksAutomatically = checked
        }
        Label {
            objectName: "trayNote"
            text: qsTr("The tray shows the running time in its tooltip and opens a small timer panel.")
            color: Brand.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
