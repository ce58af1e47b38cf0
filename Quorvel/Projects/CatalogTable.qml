import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The catalog screens' table: a header of column titles and the rows of
// `rows`, each a TableRow given as `delegate`. Columns are {title, width}:
// a width of -1 fills the room left (from its `ideal` width, 100 unless
// given), any other is fixed unless a `minimum` lets it shrink; the rows
// use the same widths. Single selection by row id; a right-click asks for the row's
// menu and a double-click (or Return) is the row's primary action.
ColumnLayout {
    id: root

    property var columns: []
    property alias rows: list.model
    property alias delegate: list.delegate
    property string selection: ""

    signal select(string id)
    signal menuRequested(string id)
    signal activated(string id)

    spacing: 0

    RowLayout {
        objectName: "header"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.preferredHeight: 28
        spacing: 12

        Repeater {
            model: root.columns
            delegate: Label {
                required property var modelData
                text: modelData.title
                font.pixelSize: Brand.calloutSize
                font.weight: Font.Medium
                color: Brand.secondary
                elide: Text.ElideRight
                // A column with a minimum shrinks down to it, from its width.
                Layout.fillWidth: modelData.width < 0 || modelData.minimum !== undefined
                Layout.preferredWidth: modelData.width < 0 ? (modelData.ideal || 100) : modelData.width
                Layout.maximumWidth: modelData.width < 0 ? Infinity : modelData.width
                Layout.minimumWidth: modelData.minimum !== undefined ? modelData.minimum
                                   : modelData.width < 0 ? 0 : modelData.width
            }
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Brand.separator }

    ListView {
        id: list
        objectName: "rows"
        property Item table: root
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Keys.onReturnPressed: if (root.selection.length > 0) root.activated(root.selection)
    }
}
