import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// An explanatory row: a symbol on a marigold square, a title and a caption
// that wraps as far as it needs; read as one element.
RowLayout {
    id: root
    required property string symbol
    required property string title
    required property string caption

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: root.title + ". " + root.caption

    Rectangle {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 30
        implicitHeight: 30
        radius: 8
        color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.16)
        SymbolIcon {
            anchors.centerIn: parent
            name: root.symbol
            color: Brand.brandText
            size: Brand.calloutSize + 2
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 2
        Label {
            objectName: "wayTitle"
            Accessible.ignored: true
            text: root.title
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "wayCaption"
            Accessible.ignored: true
            Layout.fillWidth: true
            text: root.caption
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Brand.secondary
            font.pixelSize: Brand.calloutSize
        }
    }
}
