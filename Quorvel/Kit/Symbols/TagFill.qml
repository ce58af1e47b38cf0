import QtQuick

// A filled price tag leaning left, its hole cut out.
Item {
    id: root
    property color color

    Rectangle {
        id: body
        anchors.centerIn: parent
        width: root.width * 0.62
        height: root.height * 0.62
        rotation: 45
        radius: width * 0.18
        color: root.color
        antialiasing: true
    }
    Rectangle {
        x: root.width * 0.5 - width / 2
        y: root.height * 0.26 - height / 2
        width: Math.max(2, root.width * 0.16)
        height: width
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.9)
    }
}
