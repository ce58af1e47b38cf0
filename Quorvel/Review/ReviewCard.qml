import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The day-review card at the top of the timer screen: the most recent of
// the last three days with suggestions waiting, its count and summary, Not
// Now and "Review…". Takes no room while it does not show.
Item {
    id: root

    required property Tracker tracker
    readonly property ReviewCardModel cardModel: card

    objectName: "ReviewCard"
    visible: opacity > 0
    opacity: card.shows ? 1 : 0
    implicitWidth: row.implicitWidth + 28 + 40
    implicitHeight: card.shows ? row.implicitHeight + 20 + 16 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    ReviewCardModel {
        id: card
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
    }

    CardBackground {
        objectName: "cardBackground"
        x: 20
        y: 16
        width: root.width - 40
        height: row.implicitHeight + 20
        cornerRadius: 10
    }
    RowLayout {
        id: row
        x: 34
        y: 26
        width: root.width - 68
        spacing: 12

        SymbolIcon {
            name: "sparkles"
            size: 18
            color: Brand.brandText
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Label {
                objectName: "cardTitle"
                text: card.title
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                font.weight: Font.DemiBold
                color: Brand.primary
            }
            Label {
                objectName: "cardSummary"
                text: card.summary
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                color: Brand.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
        Item {
            Layout.minimumWidth: 12
            Layout.fillWidth: true
        }
        Button {
            objectName: "cardNotNow"
            flat: true
            text: "Not Now"
            font.pixelSize: Brand.calloutSize
            palette.buttonText: Brand.secondary
            ToolTip.visible: hovered
            ToolTip.text: "Hide this until the next day; the review stays in the day's header"
            onClicked: card.notNow()
        }
        BrandButton {
            objectName: "cardReview"
            controlSize: "small"
            text: "Review\u2026"
            font.pixelSize: Brand.calloutSize
            onClicked: card.review()
        }
    }
}
