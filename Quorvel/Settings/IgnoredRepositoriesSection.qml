import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Ignored repositories": each ignored repository by its name (or as one
// ignored on another device) with Stop Ignoring.
SettingsSection {
    id: root

    required property GeneralSettingsModel general

    header: qsTr("Ignored repositories")
    footer: qsTr("Their agent work shows nowhere and is never uploaded; their prompts only end the time before them. The logs stay as they are, so it comes back when you stop ignoring one. Your account keeps only a fingerprint of each, never its name.")

    Repeater {
        model: root.general.ignoredRows
        SettingsRow {
            id: row
            required property string hash
            required property string name
            required property bool hasName

            objectName: "ignored-" + hash
            label: hasName ? name : ""
            secondLine: hasName ? "" : qsTr("A repository ignored on another device")

            Button {
                objectName: "stopIgnoring"
                text: qsTr("Stop Ignoring")
                Accessible.name: qsTr("Stop ignoring ") + (row.hasName ? row.name : qsTr("this repository"))
                onClicked: root.general.stopIgnoring(row.hash)
            }
        }
    }
}
