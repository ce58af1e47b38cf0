import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A part's share in percent: a text field and "%", 58 points wide. Return
// and the loss of focus commit what was typed; Up and Down commit the value
// ± 1. `onCommit` is called with the entered percent.
RowLayout {
    id: root

    required property int value
    required property var onCommit
    property alias field: input

    objectName: "PercentField"
    spacing: 2
    Layout.preferredWidth: 58
    Layout.maximumWidth: 58

    PercentFieldModel {
        id: percent
        value: root.value
        onCommitted: p => root.onCommit(p)
    }

    TextField {
        id: input
        objectName: "percentInput"
        text: percent.text
        horizontalAlignment: Text.AlignRight
        font.family: "DejaVu Sans"
        font.pixelSize: Brand.bodySize
        Layout.fillWidth: true
        leftPadding: 4
        rightPadding: 4
        onTextEdited: percent.text = text
        onAccepted: percent.commit()
        onActiveFocusChanged: if (!activeFocus) percent.commit()
        Keys.onUpPressed: percent.step(1)
        Keys.onDownPressed: percent.step(-1)
        Accessible.name: root.Accessible.name
    }
    Label {
        text: "%"
        color: Brand.secondary
    }
}
