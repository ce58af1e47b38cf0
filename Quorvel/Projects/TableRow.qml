import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// One row of a CatalogTable: its cells (the children, laid out in a row
// with the table's spacing and margins), the selection fill, and the
// mouse: a click selects, a right-click selects and asks for the menu, a
// double-click is the primary action.
Rectangle {
    id: row

    property string rowId
    readonly property Item table: ListView.view ? ListView.view.table : null
    readonly property bool selected: table !== null && table.selection === rowId
    default property alias cells: cellRow.data

    objectName: "tableRow:" + rowId
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: Math.max(32, cellRow.implicitHeight + 10)
    color: selected ? Brand.selectionFill : "transparent"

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

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (!row.table)
                return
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
