import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A screen's empty state: a large symbol, a title and a description,
// centred; no actions.
Item {
    id: root

    required property string symbol
    required property string title
    required property string description

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 420)
        spacing: 8

        SymbolIcon {
            name: root.symbol
            size: 40
            color: Brand.secondary
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "emptyTitle"
            text: root.title
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Brand.primary
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "emptyDescription"
            text: root.description
            color: Brand.secondary
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
    }
}
