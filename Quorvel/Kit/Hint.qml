import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A short label followed by the caps of its keys ("Back" ⌫, "Start" ↩). A
// strong hint draws its label in medium weight and the primary colour, any
// other in regular weight and the secondary colour; the caps look the same.
// The label keeps to one line and is cut short rather than wrapped; its size
// comes from the surroundings (`fontSize`, the caption size by default).
Row {
    id: root

    required property string label
    property var keys: []
    property bool strong: false
    property int fontSize: Brand.captionSize

    spacing: 5
    height: Math.max(18, implicitHeight) // as tall as a cap, also without keys
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        objectName: "hintLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        font.pixelSize: root.fontSize
        font.weight: root.strong ? Font.Medium : Font.Normal
        color: root.strong ? Brand.primary : Brand.secondary
        Accessible.ignored: true
    }

    Row {
        objectName: "hintKeys"
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        visible: root.keys.length > 0

        Repeater {
            model: root.keys
            Keycap {
                required property string modelData
                key: modelData
            }
        }
    }
}
