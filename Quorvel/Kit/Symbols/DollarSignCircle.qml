import QtQuick

// A dollar sign in a ring, in `color`.
Item {
    id: root
    property color color

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(root.width, root.height) * 0.9
        height: width
        radius: width / 2
        color: "transparent"
        border.width: Math.max(1, width * 0.09)
        border.color: root.color
        antialiasing: true
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "$"
        color: root.color
        font.pixelSize: Math.max(5, root.height * 0.62)
        font.bold: true
    }
}
