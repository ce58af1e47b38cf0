import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A key cap with its caption, such as "↩" with "Take"; read as one element.
Row {
    id: root

    required property string keys
    required property string text

    objectName: "KeyHint"
    spacing: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: root.keys + " " + root.text

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: cap.implicitWidth + 10
        implicitHeight: cap.implicitHeight + 2
        width: implicitWidth
        height: implicitHeight
        radius: 4
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.07)
        border.width: 1
        border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.12)
        Accessible.ignored: true

        Text {
            id: cap
            anchors.centerIn: parent
            text: root.keys
            font.pixelSize: Brand.captionSize
            font.weight: Font.DemiBold
            font.family: "monospace"
            textFormat: Text.PlainText
            color: Brand.primary
        }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font.pixelSize: Brand.captionSize
        textFormat: Text.PlainText
        color: Brand.secondary
        Accessible.ignored: true
    }
}
