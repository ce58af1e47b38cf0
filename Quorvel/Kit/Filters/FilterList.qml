import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The filter menu's popover content, 300 by 340: a search field with
// "Clear" while anything is chosen, and the options that match the search
// under their headings, each with its check box, colour dot, label and
// detail. Up and Down in the search field move the highlight, Return
// toggles the highlighted option, Escape does nothing; a click toggles a
// row and the pointer highlights it. Every change goes to `change` as the
// whole new list of chosen ids.
SearchableList {
    id: root

    required property string label
    property var sections: []
    property var selected: []
    property alias locale: filter.locale

    signal change(var ids)

    implicitWidth: 300
    implicitHeight: 340
    Accessible.role: Accessible.List
    Accessible.name: label

    FilterListModel {
        id: filter
        label: root.label
        sections: root.sections
        selected: root.selected
        search: root.search
        onChange: (ids) => root.change(ids)
    }

    model: filter.rows
    highlightedRow: filter.highlightedRow
    empty: filter.nothingMatches
    onCommand: (command) => filter.handleCommand(command)

    BrandLinkButton {
        objectName: "clear"
        visible: filter.canClear
        text: "Clear"
        font.pixelSize: Brand.calloutSize
        onClicked: filter.clear()
    }

    delegate: Item {
        id: row

        required property int index
        required property bool isHeading
        required property string optionId
        required property string text
        required property string detail
        required property string color
        required property bool chosen
        required property bool highlighted

        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        implicitHeight: isHeading ? heading.implicitHeight : option.implicitHeight

        Label {
            id: heading
            objectName: "heading"
            visible: row.isHeading
            width: parent.width
            text: row.text
            textFormat: Text.PlainText
            font.pixelSize: Brand.captionSize
            font.weight: Font.DemiBold
            color: Brand.secondary
            leftPadding: 8
            rightPadding: 8
            topPadding: 8
        }

        AbstractButton {
            id: option
            objectName: "option"
            visible: !row.isHeading
            width: parent.width
            hoverEnabled: true
            leftPadding: 8
            rightPadding: 8
            topPadding: 5
            bottomPadding: 5
            Accessible.name: row.text
            Accessible.selected: row.chosen
            Accessible.onPressAction: AccessiblePress.click(option)
            onHoveredChanged: if (hovered) filter.highlightOption(row.optionId)
            onClicked: filter.toggle(row.optionId)

            background: Rectangle {
                radius: 5
                color: row.highlighted ? Brand.selectionFill : "transparent"
            }

            contentItem: RowLayout {
                spacing: 8

                SymbolIcon {
                    name: row.chosen ? "checkmark.square.fill" : "square"
                    color: row.chosen ? Brand.brandText : Brand.secondary
                    size: 14
                }

                ProjectDot {
                    visible: row.color.length > 0
                    color: row.color
                    size: 9
                }

                Label {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: row.text
                    textFormat: Text.PlainText
                    color: Brand.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Label {
                    visible: row.detail.length > 0
                    text: row.detail
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
