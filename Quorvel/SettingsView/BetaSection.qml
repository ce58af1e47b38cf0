import QtQuick
import Quorvel

// "Beta": features that are still being built.
SettingsSection {
    id: root

    required property GeneralSettingsModel general
    required property Desktop desktop

    header: qsTr("Beta")
    showsRows: false
    footer: qsTr("Features that are still being built. They may change or go away.")
}
