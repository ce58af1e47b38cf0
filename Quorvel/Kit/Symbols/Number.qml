import QtQuick

// A number sign in `color`, sized to the symbol's height.
Item {
    id: root
    property color color

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "#"
        color: root.color
        font.pixelSize: Math.max(6, root.height * 0.95)
        font.bold: true
    }
}
