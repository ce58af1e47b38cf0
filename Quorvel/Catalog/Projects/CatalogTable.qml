import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The catalog screens' table: a header of column titles and the rows of
// `rows`, each a TableRow given as `delegate`. Columns are {title, width}:
// a width of -1 fills the room left (from its `ideal` width, 100 unless
// given), any other is fixed unless a `minimum` lets it shrink; the rows
// use the same widths. Single selection by row id; a right-click asks for
// the row's menu and a double-click (or Return) is the row's primary action.
// A click gives the table the keys (Tab reaches it too): Up and Down move the
// selection and keep its row in view, Return is the primary action.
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
        activeFocusOnTab: true
        keyNavigationEnabled: false
        currentIndex: -1

        // The row of this id, or -1: the row the last click or key went
        // to when it is that one, else a made row of that id.
        function indexOf(id) {
            const current = itemAtIndex(currentIndex)
            if (current && current.rowId === id) return currentIndex
            for (let i = 0; i < count; ++i) {
                const item = itemAtIndex(i)
                if (item && item.rowId === id) return i
            }
            return -1
        }
        // One row up (-1) or down (+1) from the selected one (from the
        // first row when none is selected), kept in view.
        function step(by) {
            if (count === 0) return
            const at = indexOf(root.selection)
            const next = at < 0 ? 0 : Math.max(0, Math.min(count - 1, at + by))
            currentIndex = next
            positionViewAtIndex(next, ListView.Contain)
            const item = itemAtIndex(next)
            if (item && item.rowId !== root.selection) root.select(item.rowId)
            if (item) item.forceActiveFocus(Qt.TabFocusReason)
        }
        Keys.onUpPressed: step(-1)
        Keys.onDownPressed: step(1)
        Keys.onReturnPressed: if (root.selection.length > 0) root.activated(root.selection)
        Keys.onEnterPressed: if (root.selection.length > 0) root.activated(root.selection)
    }
}
