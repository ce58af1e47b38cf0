import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel
import Quorvel.Style as QuorvelStyle

// Agent work with nothing tracked, on one day: a hatched rim in the first
// project's colour (the secondary colour without one), no fill, with the
// projects' names and the range. The grid routes a click on it to the
// editor and a right click to its menu. One row of the grid's untracked list.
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

    readonly property color tone: colorText === "" ? Brand.secondary : Brand.fromHex(colorText)

    // The accessibility press action adds an entry for the block.
    signal add()

    objectName: "untrackedPiece-" + pieceId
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
    Accessible.onPressAction: root.add()
    activeFocusOnTab: visible
    Keys.onReturnPressed: root.add()
    Keys.onEnterPressed: root.add()
    Keys.onSpacePressed: root.add()

    HatchedEdge {
        anchors.fill: parent
        color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.7)
    }

    ColumnLayout {
        x: 8
        y: root.topInset
        width: Math.max(0, root.width - 16)
        height: Math.max(0, root.height - root.topInset)
        spacing: 1
        clip: true
        RowLayout {
            Layout.fillWidth: true
            spacing: 3
            SymbolIcon {
                name: "sparkles"
                size: 10
                color: Brand.secondary
            }
            Label {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: Brand.captionSize
                font.weight: Font.Medium
                color: Brand.secondary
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
