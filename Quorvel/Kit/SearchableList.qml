import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The frame of the searchable lists (the filter list, the project and tag
// pickers): a search row (magnifying glass, a CommandTextField, and the
// host's `accessory` items after it), a divider, and the host's rows in a
// scrolling list, or `emptyText` when `empty`. The host's model moves the
// highlight (`highlightedRow`, -1 for none) and the list keeps that row in
// view. Rows are the host's `delegate`; a row sets the highlight when the
// pointer enters it.
ColumnLayout {
    id: root

    property alias search: field.text
    property alias searchField: field
    property string placeholder: "Search"
    property var onCommand: function(command) { return false }
    property bool searching: true
    property alias model: list.model
    property alias delegate: list.delegate
    property alias listView: list
    property int highlightedRow: -1
    property bool empty: false
    property string emptyText: "Nothing matches."
    default property alias accessory: searchRow.data

    spacing: 0

    onHighlightedRowChanged: if (highlightedRow >= 0) list.positionViewAtIndex(highlightedRow, ListView.Contain)

    RowLayout {
        id: searchRow
        Layout.fillWidth: true
        Layout.margins: 10
        spacing: 6

        SymbolIcon {
            name: "magnifyingglass"
            color: Brand.secondary
            size: 14
        }

        CommandTextField {
            id: field
            objectName: "search"
            Layout.fillWidth: true
            placeholderText: root.placeholder
            Accessible.name: placeholderText
            font.pixelSize: Brand.bodySize
            onCommand: (command) => root.onCommand(command)
            Binding on isFocused { value: root.searching }
            onIsFocusedChanged: root.searching = isFocused
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Brand.separator
    }

    ListView {
        id: list
        objectName: "rows"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: !root.empty
        clip: true
        spacing: 1
        topMargin: 5
        bottomMargin: 5
        leftMargin: 5
        rightMargin: 5
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
    }

    Label {
        objectName: "empty"
        visible: root.empty
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: 12
        verticalAlignment: Text.AlignTop
        text: root.emptyText
        color: Brand.secondary
    }
}
