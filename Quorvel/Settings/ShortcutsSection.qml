import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Keyboard shortcuts": one row per action with its recorder; a refused
// combination turns the row's second line red.
SettingsSection {
    id: root

    required property GeneralSettingsModel general

    header: qsTr("Keyboard shortcuts")

    Repeater {
        model: root.general.shortcutRows
        SettingsRow {
            id: row
            required property var modelData
            objectName: "shortcut-" + modelData.action
            label: modelData.title
            secondLine: modelData.help
            secondLineIsError: modelData.refused

            ShortcutRecorder {
                objectName: "recorder-" + row.modelData.action
                combo: row.modelData.combo
                onRecorded: (keyCode, modifiers) => root.general.setShortcut(row.modelData.action, keyCode, modifiers)
                onRemoved: root.general.removeShortcut(row.modelData.action)
            }
        }
    }
}
