import QtQuick

// A chevron pointing up above one pointing down, drawn with four strokes.
Item {
    id: root
    property color color

    readonly property real stroke: Math.max(1.2, width / 9)
    readonly property real arm: width * 0.36

    Repeater {
        // Each stroke: its centre (as parts of the size) and its angle.
        model: [[0.37, 0.27, -45], [0.63, 0.27, 45], [0.37, 0.73, 45], [0.63, 0.73, -45]]
        Rectangle {
            required property var modelData
            width: root.arm
            height: root.stroke
            radius: height / 2
            x: root.width * modelData[0] - width / 2
            y: root.height * modelData[1] - height / 2
            rotation: modelData[2]
            color: root.color
            antialiasing: true
        }
    }
}
