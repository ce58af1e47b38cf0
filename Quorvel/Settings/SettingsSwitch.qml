import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A switch with its title and an optional description under it. It shows
// `checked` as given: a click only reports `toggled`, and the owner writes
// the value, so a switch whose value the system or the server decides shows
// what they hold.
SettingsRow {
    id: root

    property string title
    property string description
    property bool checked
    signal toggled(bool on)

    label: root.title
    secondLine: root.description

    Switch {
        id: control
        objectName: root.objectName + "Switch"
        checked: root.checked
        Accessible.name: root.label
        onToggled: {
            const on = control.checked
            root.toggled(on)
            control.checked = Qt.binding(() => root.checked)
        }
    }
}
