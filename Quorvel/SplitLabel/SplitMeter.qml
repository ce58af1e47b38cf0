import QtQuick
import Quorvel

// The shares of a split entry as one bar, each part as wide as its percent
// and in its project's colour (grey without one).
Item {
    id: root

    required property var catalog
    required property var parts

    objectName: "SplitMeter"
    implicitWidth: 56
    implicitHeight: 6
    Accessible.ignored: true

    Row {
        anchors.fill: parent
        spacing: 1

        Repeater {
            model: root.parts
            Rectangle {
                required property var modelData
                width: Math.max(2, (root.width - (root.parts.length - 1)) * modelData.percent / 100)
                height: root.height
                radius: 2
                color: modelData.color.length > 0 ? Brand.fromHex(modelData.color) : Brand.secondary
            }
        }
    }
}
