import QtQuick
import QtQuick.Controls
import Quorvel

// "Updates": automatic update checks, where the app can update itself.
SettingsSection {
    id: root

    required property Updates updates

    header: qsTr("Updates")
    showsRows: root.updates.isAvailable

    CheckBox {
        objectName: "checksAutomatically"
        visible: root.updates.isAvailable
        text: qsTr("Check for updates automatically")
        checked: root.updates.checksAutomatically
        onToggled: root.updates.checksAutomatically = checked
    }
}
