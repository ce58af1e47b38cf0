import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One section of a grouped form: an optional header, its rows in a rounded
// box, and an optional footer under it.
ColumnLayout {
    id: root

    property string header
    property string footer
    // False for a section that shows its header and footer alone.
    property bool showsRows: true
    default property alias rows: box.data

    Layout.fillWidth: true
    spacing: 6

    Label {
        objectName: "sectionHeader"
        visible: root.header.length > 0
        text: root.header
        textFormat: Text.PlainText
        font.pixelSize: Brand.bodySize
        font.weight: Font.DemiBold
        Layout.leftMargin: 2
    }

    Rectangle {
        objectName: "sectionBox"
        visible: root.showsRows
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 20
        radius: 8
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.04)
        border.width: 1
        border.color: Brand.separator

        ColumnLayout {
            id: box
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            anchors.topMargin: 10
            spacing: 10
        }
    }

    Label {
        objectName: "sectionFooter"
        visible: root.footer.length > 0
        text: root.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.secondary
        font.pixelSize: Brand.calloutSize
        Layout.fillWidth: true
        Layout.leftMargin: 2
        Layout.rightMargin: 2
    }
}
