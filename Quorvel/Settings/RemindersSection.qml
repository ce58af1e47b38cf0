import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Reminders": the reminder to track, its days, hours and interval, and the
// warning when notifications are refused.
SettingsSection {
    id: root

    required property GeneralSettingsModel general
    readonly property bool reminding: ScreenEnvironment.desktop.settings.remindToTrack

    header: qsTr("Reminders")
    footer: qsTr("A notification when nothing is running during your working hours and you're at the computer.")

    SettingsSwitch {
        objectName: "remindToTrack"
        title: qsTr("Remind me to track my time")
        checked: root.reminding
        onToggled: (on) => root.general.setNotifyingSwitch("remindToTrack", on)
    }
    ReminderDays {
        objectName: "reminderDays"
        enabled: root.reminding
        days: root.general.reminderDays
        onToggled: (day, on) => root.general.setReminderDay(day, on)
    }
    SettingsRow {
        label: qsTr("From")
        enabled: root.reminding

        RowLayout {
            spacing: 8
            MinutePicker {
                objectName: "reminderFrom"
                label: qsTr("From")
                choices: root.general.minuteChoices
                chosenIndex: root.general.fromIndex
                onChosen: (i) => root.general.chooseFrom(i)
            }
            Label {
                text: qsTr("to")
                color: Brand.secondary
            }
            MinutePicker {
                objectName: "reminderTo"
                label: qsTr("To")
                choices: root.general.minuteChoices
                chosenIndex: root.general.toIndex
                onChosen: (i) => root.general.chooseTo(i)
            }
        }
    }
    SettingsRow {
        label: qsTr("Every")
        enabled: root.reminding

        MinutePicker {
            objectName: "reminderEvery"
            label: qsTr("Every")
            choices: root.general.everyChoices
            chosenIndex: root.general.everyIndex
            onChosen: (i) => root.general.chooseEvery(i)
        }
    }
    Label {
        objectName: "remindersWarning"
        visible: root.general.notificationsDenied
        text: qsTr("Notifications are off for Quorvel. Turn them on in System Settings \u203A Notifications.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.red
        font.pixelSize: Brand.captionSize + 1
        Layout.fillWidth: true
    }
}
