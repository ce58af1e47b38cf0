import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Keyboard shortcuts": one row per action with its recorder; a refused
// combination turns the row's second line red. Where the desktop lets no app
// use shortcuts from other apps, the quick-entry row shows the command to
// bind in the desktop's own keyboard settings, with a button that copies it.
SettingsSection {
    id: root

    required property GeneralSettingsModel general

    header: qsTr("Keyboard shortcuts")

    Repeater {
        model: root.general.shortcutRows
        ColumnLayout {
            id: entry
            required property var modelData
            Layout.fillWidth: true
            spacing: 6

            SettingsRow {
                id: row
                objectName: "shortcut-" + entry.modelData.action
                label: entry.modelData.title
                secondLine: entry.modelData.help
                secondLineIsError: entry.modelData.refused

                ShortcutRecorder {
                    objectName: "recorder-" + entry.modelData.action
                    combo: entry.modelData.combo
                    title: entry.modelData.title
                    onRecorded: (keyCode, modifiers) => root.general.setShortcut(entry.modelData.action, keyCode, modifiers)
                    onRemoved: root.general.removeShortcut(entry.modelData.action)
                }
            }
            RowLayout {
                visible: entry.modelData.command.length > 0
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    objectName: "command-" + entry.modelData.action
                    text: entry.modelData.command
                    readOnly: true
                    selectByMouse: true
                    font.family: "monospace"
                    Layout.fillWidth: true
                    Accessible.name: qsTr("Command for quick entry")
                }
                Button {
                    objectName: "copyCommand-" + entry.modelData.action
                    text: qsTr("Copy")
                    onClicked: root.general.copyQuickEntryCommand()
                }
            }
        }
    }
}
