import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel
import Quorvel.Style as QuorvelStyle

// A waiting proposal's piece on one day: a dashed outline in the project's
// colour (the accent without one) over the window's background, with the
// proposed description and, when there is room, what kind of proposal it
// is. It takes no clicks itself: the grid routes a click on it to the
// proposals review. Its accessibility press action asks for the review
// (`review`), also on a locked day, where a click begins nothing. One row
// of the grid's proposal list.
Item {
    id: root

    required property string pieceId
    required property real pieceX
    required property real pieceY
    required property real pieceWidth
    required property real pieceHeight
    required property string title
    required property string detail
    required property real topInset
    required property string colorText
    required property string help
    required property string accessibleName

    readonly property color tone: colorText === "" ? Brand.marigold : Brand.fromHex(colorText)

    signal review()

    objectName: "proposalPiece-" + pieceId
    x: pieceX
    y: pieceY
    width: pieceWidth
    height: pieceHeight
    // One element for a screen reader, its lines joined; a Tab stop whose
    // Return or Space does what a click on it does.
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.description: help
    Accessible.focusable: true
    Accessible.onPressAction: root.review()
    activeFocusOnTab: visible
    Keys.onReturnPressed: root.review()
    Keys.onEnterPressed: root.review()
    Keys.onSpacePressed: root.review()

    // Over the window's background, so it hides the grid beneath.
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: palette.window
    }
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.1)
    }
    DashedOutline {
        anchors.fill: parent
        strokeColor: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.8)
        strokeWidth: 1.5
        radius: 5
        dashPattern: [5 / 1.5, 3 / 1.5]
    }

    ColumnLayout {
        x: 6
        y: root.topInset
        width: Math.max(0, root.width - 12)
        height: Math.max(0, root.height - root.topInset)
        spacing: 1
        clip: true
        RowLayout {
            Layout.fillWidth: true
            spacing: 3
            SymbolIcon {
                name: "sparkles"
                size: 10
                color: root.tone
            }
            Label {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: Brand.captionSize
                font.weight: Font.Medium
                color: Brand.primary
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
        Label {
            Layout.fillWidth: true
            visible: root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            font.pixelSize: Brand.captionSize
            color: Brand.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        Item {
            Layout.fillHeight: true
        }
    }

    QuorvelStyle.FocusFrame {
        shown: root.activeFocus
        inset: -1
    }
}
