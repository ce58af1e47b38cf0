import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// Completion of earlier descriptions for a plain text field (the parts of
// a split entry, say). Put it beside the field and hand the field its keys:
//
//   TextField { id: description; Keys.forwardTo: [completion] }
//   DescriptionSuggestions { id: completion; field: description; tracker: …; projectId: … }
//
// While the field has the focus and the tracker offered descriptions for
// its text (and project), a small list shows under the field; it never
// takes the focus. Down and Up move the highlight, Return chooses the
// highlighted one (without one, Return stays the field's), Escape hides the
// list; a click chooses too. A choice replaces the field's whole text, as
// typing would (the field's `textEdited` follows), and `chosen` tells the
// host. DescriptionSuggestionsModel holds the logic.
Item {
    id: root

    required property Item field
    required property Tracker tracker
    // A project id, or null/undefined/"" for none.
    property var projectId: null
    readonly property DescriptionSuggestionsModel suggestionsModel: found
    readonly property alias panel: panel
    // The list shows: a host's own Return and Escape wait meanwhile.
    readonly property bool shows: found.shows

    signal chosen(string text)

    // Takes no room of its own; it stays visible so forwarded keys reach it.
    implicitWidth: 0
    implicitHeight: 0

    Keys.onPressed: (event) => event.accepted = found.handleKey(event.key)

    DescriptionSuggestionsModel {
        id: found
        tracker: root.tracker
        text: root.field ? root.field.text : ""
        projectId: root.projectId
        fieldFocused: root.field ? root.field.activeFocus : false
        onChosen: (text) => {
            if (root.field) {
                root.field.remove(0, root.field.length)
                root.field.insert(0, text)
            }
            root.chosen(text)
        }
    }

    Popup {
        id: panel
        objectName: "descriptionSuggestions"
        // One element to a screen reader, holding the suggestions.
        Component.onCompleted: panel.contentItem.parent.Accessible.name = "Previous entries"
        parent: root.field
        y: root.field ? root.field.height + 4 : 0
        width: root.field ? Math.max(root.field.width, 220) : 220
        padding: 4
        visible: found.shows
        focus: false
        modal: false
        dim: false
        closePolicy: Popup.NoAutoClose
        enter: null
        exit: null

        background: Item {
            PanelShadow {
                anchors.fill: parent
                cornerRadius: 8
                blur: 8
                offsetY: 3
                strength: 0.12
                layers: 4
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: palette.base
                border.width: 1
                border.color: Brand.separator
            }
        }

        contentItem: Column {
            spacing: 1
            Accessible.role: Accessible.List
            Accessible.name: "Suggestions"

            Repeater {
                model: found.found

                AbstractButton {
                    id: choice
                    required property int index
                    required property string modelData

                    objectName: "description:" + choice.modelData
                    width: panel.availableWidth
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 4
                    bottomPadding: 4
                    Accessible.role: Accessible.ListItem
                    Accessible.name: choice.modelData
                    Accessible.selected: found.highlightedIndex === choice.index
                    Accessible.onPressAction: AccessiblePress.click(choice)
                    onHoveredChanged: if (hovered) found.highlight(choice.index)
                    onClicked: found.choose(choice.index)

                    background: Rectangle {
                        radius: 5
                        color: found.highlightedIndex === choice.index ? Brand.selectionFill : "transparent"
                    }

                    contentItem: Label {
                        text: choice.modelData
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.bodySize
                        color: Brand.primary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
