import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The editor's project and tags row, 16 apart: the project field (while
// the entry is one entry) with the split button over its label's line, and
// the tags field. Each field is a bordered button that opens its picker in
// a popover under it.
RowLayout {
    id: root

    required property EntryEditorModel editor

    spacing: 16

    component Popover: Popup {
        id: popover
        // The name a screen reader gives the popover: its element is the
        // popup's own (its content's parent).
        property string title
        Component.onCompleted: popover.contentItem.parent.Accessible.name = Qt.binding(() => popover.title)
        padding: 0
        // Kept inside the window: moved in from an edge it would cross,
        // and above its button when there is no room below.
        margins: 8
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            radius: 8
            color: palette.window
            border.color: Brand.separator
            PanelShadow { anchors.fill: parent; z: -1 }
        }
    }

    // The look of the two field buttons: the content, a spacer and the
    // up-down chevrons, on the control background with a separator edge.
    component FieldBox: Button {
        id: box
        property alias content: holder.data
        Layout.fillWidth: true
        implicitHeight: Math.max(28, implicitContentHeight + topPadding + bottomPadding)
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        contentItem: RowLayout {
            spacing: 4
            Item {
                id: holder
                Layout.fillWidth: true
                implicitHeight: childrenRect.height
                clip: true
            }
            SymbolIcon {
                name: "chevron.up.chevron.down"
                size: 11
                color: Brand.secondary
            }
        }
        background: Rectangle {
            radius: 6
            color: palette.base
            border.color: Brand.separator
            border.width: 1
        }
    }

    // The project field.
    Item {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        visible: root.editor.showsProject
        implicitHeight: projectField.implicitHeight
        implicitWidth: projectField.implicitWidth

        FormField {
            id: projectField
            width: parent.width
            label: root.editor.projectLabel
            error: root.editor.projectError.length > 0 ? root.editor.projectError : undefined

            FieldBox {
                id: projectButton
                objectName: "projectButton"
                Accessible.name: root.editor.projectAccessibleName
                content: [
                    Label {
                        visible: !root.editor.hasProject
                        text: "No project"
                        color: Brand.secondary
                        font.pixelSize: Brand.bodySize
                    },
                    ProjectLabel {
                        visible: root.editor.hasProject
                        width: parent ? parent.width : implicitWidth
                        projectName: root.editor.projectName
                        projectColor: root.editor.projectColor.length > 0 ? root.editor.projectColor : "#808080"
                        taskName: root.editor.taskName
                    }
                ]
                onClicked: root.editor.choosingProject = true

                Popover {
                    id: projectPopup
                    objectName: "projectPopover"
                    title: "Choose project"
                    y: projectButton.height + 4
                    width: 340
                    height: 380
                    visible: root.editor.choosingProject
                    onClosed: root.editor.choosingProject = false
                    contentItem: Loader {
                        active: projectPopup.visible
                        sourceComponent: ProjectPicker {
                            objectName: "projectPicker"
                            tracker: root.editor.tracker
                            projectId: root.editor.projectId
                            taskId: root.editor.taskId
                            choosingAnew: false
                            offersSplit: true
                            onSplit: {
                                projectPopup.close()
                                root.editor.choosingSplit = true
                            }
                            onDismissRequested: projectPopup.close()
                            // Choices go to the editor, which outlives this picker.
                            Component.onCompleted: root.editor.attachProjectPicker(pickerModel)
                        }
                    }
                }
            }
        }

        // The split button, in the line of the field's label.
        Button {
            id: splitButton
            objectName: "splitButton"
            visible: root.editor.showsSplitButton
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: -4
            flat: true
            padding: 2
            font.pixelSize: Brand.captionSize
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Split this time between projects"
            Accessible.name: "Split"
            Accessible.description: ToolTip.text
            contentItem: RowLayout {
                spacing: 4
                SymbolIcon { name: "arrow.triangle.branch"; size: 11; color: Brand.secondary }
                Label { text: "Split"; font.pixelSize: Brand.captionSize; color: Brand.secondary }
            }
            background: Item {}
            onClicked: root.editor.choosingSplit = true

            Popover {
                id: splitPopup
                objectName: "splitPopover"
                title: "Split"
                y: splitButton.height + 4
                x: splitButton.width - width
                width: 340
                height: 380
                visible: root.editor.choosingSplit
                onClosed: root.editor.choosingSplit = false
                contentItem: Loader {
                    active: splitPopup.visible
                    sourceComponent: ProjectPicker {
                        objectName: "splitPicker"
                        tracker: root.editor.tracker
                        projectId: null
                        taskId: null
                        choosingAnew: true
                        taken: (projectId, taskId) => root.editor.isTakenValue(projectId, taskId)
                        placeholder: "Split the time with which project?"
                        onDismissRequested: splitPopup.close()
                        Component.onCompleted: root.editor.attachSplitPicker(pickerModel)
                    }
                }
            }
        }
    }

    // The tags field.
    FormField {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        label: root.editor.tagsLabel
        error: root.editor.errors.fields["tagIds"]

        FieldBox {
            id: tagsButton
            objectName: "tagsButton"
            Accessible.name: "Choose tags"
            content: [
                Label {
                    visible: root.editor.tagNames.length === 0
                    text: "No tags"
                    color: Brand.secondary
                    font.pixelSize: Brand.bodySize
                },
                Row {
                    visible: root.editor.tagNames.length > 0
                    spacing: 4
                    Repeater {
                        model: root.editor.tagNames
                        delegate: TagChip {
                            required property string modelData
                            name: modelData
                        }
                    }
                }
            ]
            onClicked: root.editor.choosingTags = true

            Popover {
                id: tagPopup
                objectName: "tagPopover"
                title: "Choose tags"
                y: tagsButton.height + 4
                width: 280
                height: 320
                visible: root.editor.choosingTags
                onClosed: root.editor.choosingTags = false
                contentItem: Loader {
                    active: tagPopup.visible
                    sourceComponent: TagPicker {
                        objectName: "tagPicker"
                        tracker: root.editor.tracker
                        tagIds: root.editor.tagIdsValue
                        onDismissRequested: tagPopup.close()
                        Component.onCompleted: root.editor.attachTagPicker(pickerModel)
                    }
                }
            }
        }
    }
}
