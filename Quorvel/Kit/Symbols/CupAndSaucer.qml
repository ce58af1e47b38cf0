import QtQuick

// A cup with its handle on a saucer.
Item {
    id: root
    property color color

    readonly property real line: Math.max(1.2, root.width / 11)

    // The cup: open at the top, rounded at the bottom.
    Rectangle {
        x: root.width * 0.14
        y: root.height * 0.24
        width: root.width * 0.56
        height: root.height * 0.5
        radius: width * 0.22
        color: "transparent"
        border.width: root.line
        border.color: root.color
        antialiasing: true
    }
    // The handle.
    Rectangle {
        x: root.width * 0.64
        y: root.height * 0.34
        width: root.width * 0.22
        height: root.height * 0.22
        radius: width / 2
        color: "transparent"
        border.width: root.line
        border.color: root.color
        antialiasing: true
    }
    // The saucer.
    Rectangle {
        x: root.width * 0.04
        y: root.height * 0.82
        width: root.width * 0.84
        height: root.line
        radius: height / 2
        color: root.color
    }
}
