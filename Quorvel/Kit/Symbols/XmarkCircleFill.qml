import QtQuick

// A filled circle with a cross cut out of it: two strokes of the window's
// colour over a disc.
Item {
    id: root
    property color color

    readonly property real stroke: Math.max(1.2, width / 9)

    SystemPalette { id: system }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.color
        antialiasing: true
    }
    Repeater {
        model: [45, -45]
        Rectangle {
            required property var modelData
            width: root.width * 0.46
            height: root.stroke
            radius: height / 2
            anchors.centerIn: parent
            rotation: modelData
            color: system.window
            antialiasing: true
        }
    }
}
