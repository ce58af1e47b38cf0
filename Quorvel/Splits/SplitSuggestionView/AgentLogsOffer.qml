import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The timer screen's one-time offer to read the coding agents' logs for
// split suggestions, with "Turn On" and "Not Now".
Pane {
    id: root


    objectName: "AgentLogsOffer"
    padding: 14
    background: CardBackground {}

    AgentLogsOfferModel {
        id: offer
        desktop: ScreenEnvironment.desktop
    }

    RowLayout {
        width: root.availableWidth
        spacing: 12

        SymbolIcon {
            name: "sparkles"
            size: 22
            color: Brand.brandText
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Label {
                text: "Split parallel work between projects"
                font.pixelSize: Brand.bodySize
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "agentLogsText"
                text: offer.text
                textFormat: Text.PlainText
                color: Brand.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.topMargin: 4
                BrandButton {
                    objectName: "turnOn"
                    text: "Turn On"
                    onClicked: offer.turnOn()
                }
                Button {
                    objectName: "notNow"
                    text: "Not Now"
                    onClicked: offer.notNow()
                }
            }
        }
    }
}
