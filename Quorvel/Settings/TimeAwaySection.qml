import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Time away": whether to ask about time away from a running timer, and
// after how many minutes without input.
SettingsSection {
    id: root

    required property GeneralSettingsModel general

    header: qsTr("Time away")
    footer: qsTr("When you come back, keep the time, drop it, or drop it and go on with the same entry.")

    SettingsSwitch {
        objectName: "detectIdle"
        title: qsTr("Ask about time away from a running timer")
        checked: ScreenEnvironment.desktop.settings.detectIdle
        onToggled: (on) => root.general.setDetectIdle(on)
    }
    SettingsRow {
        label: qsTr("When away for")
        enabled: ScreenEnvironment.desktop.settings.detectIdle

        MinutePicker {
            objectName: "idleMinutes"
            label: qsTr("When away for")
            choices: root.general.idleChoices
            chosenIndex: root.general.idleIndex
            onChosen: (i) => root.general.chooseIdle(i)
        }
    }
}
