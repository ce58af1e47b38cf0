import QtQuick
import QtQuick.Layouts
import Quorvel

// A titled, rounded box of the report views: the title in the headline
// size, an optional accessory at its trailing end, and the content below,
// padded 16 on the control background with a separator-coloured border.
Rectangle {
    id: root

    property string title
    // The views at the trailing end of the title line.
    default property alias content: body.data
    property alias accessory: accessoryRow.data

    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: systemPalette.base
    border.color: Brand.separator
    border.width: 1

    SystemPalette { id: systemPalette; colorGroup: SystemPalette.Active }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "cardTitle"
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: Brand.bodySize
                font.weight: Font.DemiBold
                color: Brand.primary
            }
            Item { Layout.fillWidth: true }
            Row {
                id: accessoryRow
                Layout.alignment: Qt.AlignVCenter
                spacing: 6
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            // The content is one item that takes the body's width.
            implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
            Layout.preferredHeight: implicitHeight
        }
    }
}
