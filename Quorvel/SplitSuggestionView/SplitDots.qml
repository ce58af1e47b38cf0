import QtQuick
import Quorvel

// Stands in for the compact dots of an entry split between projects: one dot
// per part, in the part's project colour text.
Row {
    id: root
    objectName: "SplitDots"

    // The parts' colour texts, in order.
    required property var parts
    property real size: 7

    spacing: 2
    Repeater {
        model: root.parts
        ProjectDot {
            required property var modelData
            color: modelData
            size: root.size
        }
    }
}
