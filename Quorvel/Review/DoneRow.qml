import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// An answered item of the day review: the check mark (or "moon.zzz" when put
// off), what was done, the item's times and, unless it was saved in the
// editor, an Undo. `row` is DayReviewView's done row (see DayReviewRows.h).
Item {
    id: root

    required property var row
    signal undo()

    objectName: "DoneRow"
    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 16
    Accessible.role: Accessible.Grouping

    Rectangle {
        anchors.fill: parent
        radius: 10
        visible: !root.row.dashed
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.03)
        border.width: 1
        border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.12)
    }
    DashedOutline {
        objectName: "dashedBorder"
        anchors.fill: parent
        visible: root.row.dashed
        radius: 10
        strokeWidth: 1
        strokeColor: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.12)
        dashPattern: [4, 3]
    }

    RowLayout {
        id: content
        x: 12
        y: 8
        width: root.width - 24
        spacing: 8

        SymbolIcon {
            objectName: "doneIcon"
            name: root.row.icon
            size: 14
            color: root.row.muted ? Brand.secondary : Brand.brandText
        }
        Label {
            objectName: "doneTitle"
            text: root.row.title
            textFormat: Text.PlainText
            font.pixelSize: Brand.calloutSize
            font.weight: Font.Medium
            color: root.row.muted ? Brand.secondary : Brand.primary
            elide: Text.ElideRight
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: Math.min(implicitWidth, 40)
        }
        Label {
            objectName: "doneTimes"
            visible: text.length > 0
            text: root.row.times
            textFormat: Text.PlainText
            font.pixelSize: Brand.calloutSize
            font.family: Brand.evenDigitsFamily
            color: Brand.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: Math.min(implicitWidth, 40)
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Button {
            objectName: "undoButton"
            visible: root.row.hasUndo
            flat: true
            text: "Undo"
            font.pixelSize: Brand.calloutSize
            padding: 4
            // As wide as its word: the style's 80-wide frame would leave it
            // floating short of the row's edge.
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: root.row.undoHelp
            Accessible.name: root.row.undoLabel
            Accessible.description: root.row.undoHelp
            onClicked: root.undo()
        }
    }
}
