import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The reminder's days: a labelled row "On" with one toggle button per day,
// Monday to Sunday. `days` is [{day, name, fullName, on}] in that order; a
// change is reported by `toggled` and written by the owner.
SettingsRow {
    id: root

    required property var days
    signal toggled(int day, bool on)

    label: qsTr("On")

    RowLayout {
        spacing: 4
        Repeater {
            model: root.days
            Button {
                required property var modelData
                objectName: "day" + modelData.day
                checkable: true
                checked: modelData.on
                text: modelData.name
                Accessible.name: modelData.fullName
                implicitWidth: 30
                onToggled: {
                    const on = checked
                    root.toggled(modelData.day, on)
                    checked = Qt.binding(() => modelData.on)
                }
            }
        }
    }
}
