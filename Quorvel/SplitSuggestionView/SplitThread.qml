import QtQuick
import Quorvel

// The parts of a split entry as a thin thread along a block's bottom edge:
// one segment per part, as wide as its percent, in the part's project
// colour. `parts` are maps of "color" (the colour text) and "percent".
Row {
    id: root

    required property var parts

    objectName: "SplitThread"
    height: 3
    spacing: 1
    Accessible.ignored: true

    Repeater {
        model: root.parts
        Rectangle {
            required property var modelData
            width: Math.max(1, (root.width - root.spacing * (root.parts.length - 1)) * modelData.percent / 100)
            height: root.height
            radius: 1.5
            color: Brand.fromHex(modelData.color)
        }
    }
}
