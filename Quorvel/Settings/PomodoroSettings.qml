import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The Pomodoro tab: the account's focus and break intervals, 360 high. Each
// time the tab comes into view the form is filled from the user's record;
// nothing is saved until Save is pressed.
Item {
    id: root
    objectName: "PomodoroSettings"

    readonly property PomodoroSettingsModel pomodoro: pomodoroModel

    implicitWidth: 560
    implicitHeight: 360

    PomodoroSettingsModel {
        id: pomodoroModel
        app: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
    }

    Shown {
        item: root
        onShown: pomodoroModel.load()
    }

    Label {
        objectName: "pomodoroSignIn"
        visible: !pomodoroModel.hasValues
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 20
        text: qsTr("Sign in to set up the Pomodoro.")
        textFormat: Text.PlainText
        color: Brand.secondary
    }

    SettingsForm {
        objectName: "pomodoroForm"
        visible: pomodoroModel.hasValues
        anchors.fill: parent

        SettingsSection {
            objectName: "pomodoroSection"
            footer: qsTr("Work in focused intervals with short breaks. You get a reminder when each interval ends. These settings are your account's, the same on every device.")

            SettingsSwitch {
                objectName: "pomodoroEnabled"
                title: qsTr("Use the Pomodoro")
                checked: pomodoroModel.pomodoroEnabled
                onToggled: (on) => pomodoroModel.pomodoroEnabled = on
            }
            MinutesStepper {
                objectName: "focusMinutes"
                label: qsTr("Focus")
                enabled: pomodoroModel.pomodoroEnabled
                minutes: pomodoroModel.pomodoroMinutes
                lower: 5
                upper: 180
                step: 5
                onStepped: (minutes) => pomodoroModel.pomodoroMinutes = minutes
            }
            MinutesStepper {
                objectName: "breakMinutes"
                label: qsTr("Break")
                enabled: pomodoroModel.pomodoroEnabled
                minutes: pomodoroModel.pomodoroBreakMinutes
                lower: 1
                upper: 60
                step: 1
                onStepped: (minutes) => pomodoroModel.pomodoroBreakMinutes = minutes
            }
            SettingsSwitch {
                objectName: "pomodoroAutoStop"
                title: qsTr("Stop the timer when a focus interval ends")
                enabled: pomodoroModel.pomodoroEnabled
                checked: pomodoroModel.pomodoroAutoStop
                onToggled: (on) => pomodoroModel.pomodoroAutoStop = on
            }
            SaveRow {
                objectName: "pomodoroSaveRow"
                label: qsTr("Save")
                error: pomodoroModel.error
                saving: pomodoroModel.saving
                changed: pomodoroModel.changed
                onSave: pomodoroModel.save()
            }
        }
    }
}
