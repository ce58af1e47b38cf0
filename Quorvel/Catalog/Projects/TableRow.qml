import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel
import Quorvel.Style as QuorvelStyle

// One row of a CatalogTable: its cells (the children, laid out in a row
// with the table's spacing and margins), the selection fill, and the
// mouse: a click selects (and gives the table the keys), a right-click
// selects and asks for the menu, a double-click is the primary action. The
// selected row wears the focus frame while the table has the keys.
Rectangle {
    id: row

    property string rowId
    readonly property Item table: ListView.view ? ListView.view.table : null
    readonly property bool selected: table !== null && table.selection === rowId
    readonly property bool keyed: selected && ListView.view !== null && ListView.view.activeFocus
    default property alias cells: cellRow.data
    // The row read as one element: its cells' texts, given by the table's screen.
    property string accessibleName

    objectName: "tableRow:" + rowId
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: Math.max(32, cellRow.implicitHeight + 10)
    color: selected ? Brand.selectionFill : "transparent"
    // One list item: the selected row has the keys (the table's keys reach
    // the table through it), so a screen reader follows the selection;
    // pressing it is the row's primary action.
    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName
    Accessible.selected: selected
    Accessible.focusable: true
    Accessible.onPressAction: if (table) table.activated(rowId)

    RowLayout {
        id: cellRow
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 12
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        height: 1
        color: Qt.rgba(Brand.separator.r, Brand.separator.g, Brand.separator.b, 0.5)
    }

    QuorvelStyle.FocusFrame {
        objectName: "focusFrame"
        shown: row.keyed
        inset: 2
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (!row.table)
                return
            if (row.ListView.view) {
                row.ListView.view.currentIndex = row.ListView.view.indexAt(row.x + 1, row.y + 1)
                row.forceActiveFocus(Qt.MouseFocusReason)
            }
            row.table.select(row.rowId)
            if (mouse.button === Qt.RightButton)
                row.table.menuRequested(row.rowId)
        }
        onDoubleClicked: mouse => {
            if (row.table && mouse.button === Qt.LeftButton)
                row.table.activated(row.rowId)
        }
    }
}
