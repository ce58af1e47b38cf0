import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The current in-app notice as one row: its symbol, the sentence exactly as
// given (wrapping, never cut), the action's button when it has one and a
// close button. Screens place it over their content; it shows itself while
// `notices` has a notice. The action button runs `Notices.performAction`,
// the close button clears the notice.
Item {
    id: root
    objectName: "NoticeView"

    property Notices notices
    readonly property bool shown: root.notices !== null && root.notices.hasNotice
    readonly property var notice: root.shown ? root.notices.notice : null
    readonly property real maximumWidth: 480

    function perform() { root.notices.performAction() }
    function dismiss() { root.notices.dismiss() }

    visible: root.shown
    implicitWidth: card.width
    implicitHeight: card.height

    // The shadow: black at 12 %, spread about 10 px, 4 px down.
    Repeater {
        model: 5
        Rectangle {
            required property int index
            x: -(index + 1) * 2
            y: 4 - (index + 1) * 2
            width: card.width + (index + 1) * 4
            height: card.height + (index + 1) * 4
            radius: 10 + (index + 1) * 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(0, 0, 0, 0.12 * (5 - index) / 15)
        }
    }

    Rectangle {
        id: card
        objectName: "noticeRow"
        width: Math.min(root.maximumWidth, row.implicitWidth + 28)
        height: row.implicitHeight + 20
        radius: 10
        color: Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.96)
        border.width: 1
        border.color: Brand.separator

        Accessible.role: Accessible.Grouping
        Accessible.name: root.notice ? root.notice.text : ""

        RowLayout {
            id: row
            x: 14
            y: 10
            width: card.width - 28
            spacing: 10

            SymbolIcon {
                objectName: "noticeSymbol"
                Layout.alignment: Qt.AlignVCenter
                name: root.notice && root.notice.isError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                color: root.notice && root.notice.isError ? Brand.red : Brand.brandText
            }

            Text {
                id: sentence
                objectName: "noticeText"
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                Layout.maximumWidth: root.maximumWidth - 28 - 16 - closeButton.implicitWidth
                                     - (actionButton.visible ? actionButton.implicitWidth + 10 : 0) - 2 * row.spacing
                text: root.notice ? root.notice.text : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Brand.primary
                font.pixelSize: Brand.bodySize
            }

            BrandLinkButton {
                id: actionButton
                objectName: "noticeAction"
                Layout.alignment: Qt.AlignVCenter
                visible: root.notice !== null && root.notice.hasAction
                text: root.notice ? root.notice.actionTitle : ""
                font.weight: Font.DemiBold
                font.pixelSize: Brand.bodySize
                Accessible.name: text
                onClicked: root.perform()
            }

            ToolButton {
                id: closeButton
                objectName: "noticeDismiss"
                Layout.alignment: Qt.AlignVCenter
                flat: true
                padding: 4
                implicitWidth: Brand.captionSize + 8
                implicitHeight: Brand.captionSize + 8
                Accessible.name: "Dismiss"
                contentItem: SymbolIcon {
                    name: "xmark"
                    size: Brand.captionSize
                    color: Brand.secondary
                }
                onClicked: root.dismiss()
            }
        }
    }
}
