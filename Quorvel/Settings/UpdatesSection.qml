import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Updates": the version and, where the app can update itself, automatic
// checks and a check at once.
SettingsSection {
    id: root

    required property Updates updates

    header: qsTr("Updates")

    SettingsSwitch {
        objectName: "checksAutomatically"
        visible: root.updates.isAvailable
        title: qsTr("Check for updates automatically")
        checked: root.updates.checksAutomatically
        onToggled: (on) => root.updates.checksAutomatically = on
    }
    SettingsRow {
        objectName: "versionRow"
        label: AboutTexts.version()
        secondLine: root.updates.isAvailable ? "" : qsTr("This build doesn't update itself.")

        Button {
            objectName: "checkNow"
            visible: root.updates.isAvailable
            enabled: root.updates.canCheck
            text: qsTr("Check Now")
            onClicked: root.updates.checkForUpdates()
        }
    }
}
