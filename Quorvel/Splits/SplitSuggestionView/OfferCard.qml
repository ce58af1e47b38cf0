import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The frame of the main window's split and drift cards: the symbol, the two
// text lines (and the strip for a split), "Keep as Is"/"Not Now",
// "Review…" and the take button, which Return presses. The card withdraws
// its offer after 45 s on screen.
Pane {
    id: root

    required property Tracker tracker
    required property string kind
    readonly property OfferCardModel model: card

    padding: 0
    leftPadding: 14
    rightPadding: 14
    topPadding: 10
    bottomPadding: 10
    implicitWidth: Math.min(640, contentRow.implicitWidth + leftPadding + rightPadding)
    focus: true
    Keys.onReturnPressed: card.take()
    Keys.onEnterPressed: card.take()

    background: Item {
        PanelShadow {
            anchors.fill: parent
            cornerRadius: 12
            blur: 10
            offsetY: 4
            strength: 0.12
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: palette.window
            border.width: 1
            border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.12)
        }
    }

    OfferCardModel {
        id: card
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
        kind: root.kind
        shown: root.visible
    }

    RowLayout {
        id: contentRow
        width: root.availableWidth
        spacing: 12

        SymbolIcon {
            name: "sparkles"
            size: 18
            color: Brand.brandText
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                objectName: "cardTitle"
                text: card.title
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                font.weight: Font.DemiBold
                color: Brand.primary
                // Beside three buttons in at most 640 wide, a title with a
                // description takes a second line rather than lose its end.
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                Layout.fillWidth: true
            }
            Label {
                objectName: "cardDetail"
                text: card.detail
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                font.family: "DejaVu Sans"
                color: Brand.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            EvidenceStrip {
                visible: root.kind === "split" && card.hasOffer
                suggestion: card.suggestion
                catalog: root.tracker
                time: card.time
                Layout.topMargin: 3
                Layout.fillWidth: true
                Layout.maximumWidth: 260
            }
            LaterInReview {}
        }
        Item {
            Layout.preferredWidth: 12
        }
        Button {
            objectName: "keepButton"
            text: card.keepTitle
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: card.keepHelp
            onClicked: card.keep()
        }
        Button {
            objectName: "reviewButton"
            text: "Review\u2026"
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: card.reviewHelp
            onClicked: card.review()
        }
        BrandButton {
            objectName: "takeButton"
            controlSize: "small"
            text: card.takeTitle
            onClicked: card.take()
        }
    }
}
