import QtQuick

// Two office buildings side by side, outlined in `color`, with windows.
Item {
    id: root
    property color color
    readonly property real line: Math.max(1, width / 16)

    Rectangle {
        x: root.width * 0.1
        y: root.height * 0.12
        width: root.width * 0.46
        height: root.height * 0.8
        color: "transparent"
        border.width: root.line
        border.color: root.color
        Grid {
            anchors.centerIn: parent
            columns: 2
            spacing: root.width * 0.08
            Repeater {
                model: 6
                Rectangle { width: root.width * 0.08; height: width; color: root.color }
            }
        }
    }
    Rectangle {
        x: root.width * 0.56 - root.line
        y: root.height * 0.42
        width: root.width * 0.34 + root.line
        height: root.height * 0.5
        color: "transparent"
        border.width: root.line
        border.color: root.color
        Column {
            anchors.centerIn: parent
            spacing: root.width * 0.08
            Repeater {
                model: 2
                Rectangle { width: root.width * 0.08; height: width; color: root.color }
            }
        }
    }
}
