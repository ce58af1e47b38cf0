import QtQuick

// A folder outline with a minus badge at its lower right.
Item {
    id: root
    property color color
    readonly property real stroke: Math.max(1.2, width / 11)

    // The folder's tab.
    Rectangle {
        x: root.width * 0.08
        y: root.height * 0.2
        width: root.width * 0.34
        height: root.height * 0.16
        radius: height * 0.3
        color: root.color
        antialiasing: true
    }
    // The folder's body.
    Rectangle {
        x: root.width * 0.08
        y: root.height * 0.3
        width: root.width * 0.72
        height: root.height * 0.5
        radius: root.width * 0.08
        color: "transparent"
        border.width: root.stroke
        border.color: root.color
        antialiasing: true
    }
    // The badge: a ring with a minus inside.
    Rectangle {
        id: badge
        x: root.width * 0.56
        y: root.height * 0.56
        width: root.width * 0.42
        height: width
        radius: width / 2
        color: "transparent"
        border.width: root.stroke
        border.color: root.color
        antialiasing: true
    }
    Rectangle {
        anchors.centerIn: badge
        width: badge.width * 0.5
        height: root.stroke
        radius: height / 2
        color: root.color
    }
}
