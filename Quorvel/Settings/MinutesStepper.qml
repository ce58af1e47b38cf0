import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A labelled row with a number of minutes and a stepper. The value is shown
// as given, neither snapped to the step nor clamped to the range; a click
// reports the stepped value (`stepped`) and the owner writes it.
SettingsRow {
    id: root

    property int minutes
    property int lower
    property int upper
    property int step: 1
    signal stepped(int minutes)

    Label {
        objectName: root.objectName + "Text"
        text: MinutesStepping.text(root.minutes)
        textFormat: Text.PlainText
        color: root.enabled ? palette.windowText : Brand.secondary
    }

    RowLayout {
        spacing: 0
        Accessible.name: root.label

        Button {
            objectName: root.objectName + "Down"
            text: "−"
            implicitWidth: 26
            enabled: MinutesStepping.canStepDown(root.minutes, root.lower)
            Accessible.name: qsTr("Decrement")
            onClicked: root.stepped(MinutesStepping.down(root.minutes, root.lower, root.upper, root.step))
        }
        Button {
            objectName: root.objectName + "Up"
            text: "+"
            implicitWidth: 26
            enabled: MinutesStepping.canStepUp(root.minutes, root.upper)
            Accessible.name: qsTr("Increment")
            onClicked: root.stepped(MinutesStepping.up(root.minutes, root.lower, root.upper, root.step))
        }
    }
}
