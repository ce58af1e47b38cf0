import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A figure with its symbol and caption on a faint rounded background; read
// as one element.
Rectangle {
    id: root
    required property string symbol
    required property string value
    required property string caption

    radius: 10
    color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.04)
    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: root.value + " " + root.caption

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 4

        SymbolIcon {
            name: root.symbol
            color: Brand.secondary
            size: Brand.calloutSize + 2
        }
        Label {
            objectName: "tileValue"
            Accessible.ignored: true
            Layout.topMargin: 2
            text: root.value
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "tileCaption"
            Accessible.ignored: true
            Layout.fillWidth: true
            text: root.caption
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Brand.secondary
            font.pixelSize: Brand.captionSize + 1
        }
    }
}
