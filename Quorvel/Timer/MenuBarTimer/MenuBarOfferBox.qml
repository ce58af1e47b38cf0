import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The look both offer boxes share: a faint rounded box padded 10 with the
// offer's headline (with "sparkles"), its detail, and a row of the refusing
// button, a flexible space and the accepting brand button. The texts and the
// answers come from the panel's model.
Rectangle {
    id: box

    required property MenuBarPanelModel panelModel

    implicitHeight: column.implicitHeight + 20
    radius: 8
    color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.045)
    border.width: 1
    border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.1)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        RowLayout {
            spacing: 6
            Layout.fillWidth: true

            SymbolIcon {
                name: "sparkles"
                color: Brand.brandText
                size: Brand.calloutSize + 2
                Layout.alignment: Qt.AlignTop
            }
            Label {
                objectName: "offerTitle"
                text: box.panelModel.offerTitle
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                font.weight: Font.DemiBold
                color: Brand.primary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        Label {
            objectName: "offerDetail"
            text: box.panelModel.offerDetail
            textFormat: Text.PlainText
            font.pixelSize: Brand.calloutSize
            color: Brand.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true

            Button {
                objectName: "refuseOffer"
                text: box.panelModel.offerRefuseTitle
                font.pixelSize: Brand.calloutSize
                ToolTip.text: box.panelModel.offerRefuseHelp
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: box.panelModel.refuseOffer()
            }
            Item { Layout.fillWidth: true }
            BrandButton {
                objectName: "takeOffer"
                text: box.panelModel.offerTakeTitle
                controlSize: "small"
                font.pixelSize: Brand.calloutSize
                onClicked: box.panelModel.takeOffer()
            }
        }
    }
}
