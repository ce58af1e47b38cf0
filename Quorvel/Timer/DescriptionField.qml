import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The description line of the timer bar: a CommandTextField ("What are you
// working on?") with "Previous entries" under it while it has the focus.
// DescriptionFieldModel holds the list, the highlight and the keys; this
// file lays them out.
//
// `text` and `isFocused` are two-way: the view writes them itself, a host
// feeds them (a Binding for `isFocused`) and mirrors them back. The view
// never changes `text` on a pick or a submit: `pick(suggestion)` hands the
// whole earlier entry over (description, projectId, taskId, tagIds,
// isBillable) and `submit()` tells that Return came without a chosen row.
//
// The panel is a Popup 560 wide and 34 below the field's top, so an
// enclosing bar does not clip it. It never takes the focus and never closes
// itself: a panel that took the focus would end the field's editing, and
// the model would hide it.
Item {
    id: root

    required property Tracker tracker
    property string text: ""
    property bool isFocused: false
    readonly property DescriptionFieldModel fieldModel: entries
    readonly property alias textField: field
    readonly property alias panel: panel

    signal submit()
    signal pick(var suggestion)

    implicitWidth: 320
    implicitHeight: Math.max(24, field.implicitHeight)

    // Escape with the list hidden ends the editing: the field gives its
    // focus up (CommandTextField leaves that to its host).
    onIsFocusedChanged: if (!isFocused && field.activeFocus) field.focus = false

    DescriptionFieldModel {
        id: entries
        tracker: root.tracker
        text: root.text
        isFocused: root.isFocused
        onIsFocusedChanged: if (root.isFocused !== isFocused) root.isFocused = isFocused
        onPicked: (suggestion) => root.pick(suggestion)
        onSubmitted: root.submit()
    }

    CommandTextField {
        id: field
        objectName: "descriptionField"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        placeholderText: "What are you working on?"
        font.pixelSize: 15
        Accessible.name: "Description"
        onTextEdited: root.text = text
        onCommand: (command) => entries.handleCommand(command)
        Binding on isFocused { value: root.isFocused }
        onIsFocusedChanged: if (root.isFocused !== isFocused) root.isFocused = isFocused
    }

    Popup {
        id: panel
        objectName: "previousEntries"
        // One element to a screen reader, holding the previous entries.
        Component.onCompleted: panel.contentItem.parent.Accessible.name = "Previous entries"
        y: 34
        width: 560
        padding: 5
        visible: entries.listVisible
        focus: false
        modal: false
        dim: false
        closePolicy: Popup.NoAutoClose
        enter: null
        exit: null

        background: Item {
            PanelShadow {
                anchors.fill: parent
                cornerRadius: 10
                blur: 12
                offsetY: 6
                strength: 0.15
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: palette.base
                border.width: 1
                border.color: Brand.separator
            }
        }

        contentItem: ColumnLayout {
            spacing: 1
            Accessible.role: Accessible.List
            Accessible.name: "Previous entries"

            Label {
                text: "Previous entries"
                font.pixelSize: Brand.captionSize
                font.weight: Font.DemiBold
                color: Brand.secondary
                leftPadding: 8
                rightPadding: 8
                topPadding: 4
                bottomPadding: 2
            }

            Repeater {
                model: entries.rows

                AbstractButton {
                    id: row
                    required property string rowId
                    required property string description
                    required property bool hasDescription
                    required property string projectName
                    required property string projectColor
                    required property string taskName
                    required property string clientName
                    required property bool highlighted

                    objectName: "suggestion:" + row.description
                    Layout.fillWidth: true
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 6
                    bottomPadding: 6
                    Accessible.role: Accessible.ListItem
                    Accessible.name: row.projectName.length > 0 ? row.description + ", " + row.projectName
                                                                : row.description
                    Accessible.selected: row.highlighted
                    Accessible.onPressAction: AccessiblePress.click(row)
                    onHoveredChanged: if (hovered) entries.highlightRow(row.rowId)
                    onClicked: entries.pick(row.rowId)

                    background: Rectangle {
                        radius: 6
                        color: row.highlighted ? Brand.selectionFill : "transparent"
                    }

                    contentItem: SuggestionRow {
                        description: row.description
                        hasDescription: row.hasDescription
                        projectName: row.projectName
                        projectColor: row.projectColor
                        taskName: row.taskName
                        clientName: row.clientName
                    }
                }
            }
        }
    }
}
