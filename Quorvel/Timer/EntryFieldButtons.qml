import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The row of field buttons beside the timer bar's description: the split
// button (while the entry is split) or the project button, the tags button
// and the billable button, 4 apart, each a FieldButton. The project and tag
// pickers open in popovers under their buttons; each opening makes a fresh
// picker. EntryFieldButtonsModel holds the texts and hands every choice to
// the bar's setters; each picker reports to it directly, so a creation that
// ends after its popover closed still arrives.
RowLayout {
    id: root

    required property EntryFieldButtonsModel model

    spacing: 4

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

    FieldButton {
        id: splitButton
        objectName: "splitButton"
        visible: root.model.showsSplit
        Layout.maximumWidth: 260 + leftPadding + rightPadding
        contentItem: SplitLabel {
            id: splitLabel
            catalog: root.model.tracker
            parts: root.model.splitParts
            font.pixelSize: Brand.calloutSize
            Accessible.ignored: true
        }
        // Read by its label's spoken form, the tooltip as its hint.
        Accessible.name: splitLabel.Accessible.name
        Accessible.description: root.model.splitTooltip
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: root.model.splitTooltip
        onClicked: root.model.editSplit()
    }

    FieldButton {
        id: projectButton
        objectName: "projectButton"
        visible: !root.model.showsSplit
        Layout.maximumWidth: 220 + leftPadding + rightPadding
        contentItem: Item {
            implicitWidth: root.model.hasProject ? label.implicitWidth : folder.width
            implicitHeight: Math.max(label.implicitHeight, folder.height)
            SymbolIcon {
                id: folder
                anchors.centerIn: parent
                visible: !root.model.hasProject
                name: "folder"
                size: 15
                color: Brand.secondary
            }
            ProjectLabel {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: root.model.hasProject
                projectName: root.model.projectName
                projectColor: root.model.projectColor.length > 0 ? root.model.projectColor : "#808080"
                taskName: root.model.taskName
            }
        }
        Accessible.name: root.model.projectTooltip
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: root.model.projectTooltip
        onClicked: root.model.choosingProject = true

        Popover {
            id: projectPopup
            objectName: "projectPopover"
            title: "Choose project"
            y: projectButton.height + 4
            width: 340
            height: 380
            onClosed: root.model.choosingProject = false
            contentItem: Loader {
                active: projectPopup.visible
                sourceComponent: ProjectPicker {
                    objectName: "projectPicker"
                    tracker: root.model.tracker
                    projectId: root.model.projectId
                    taskId: root.model.taskId
                    choosingAnew: false
                    offersSplit: root.model.offersSplit
                    onSplit: root.model.split()
                    onDismissRequested: projectPopup.close()
                    // Choices go to the row's model, which outlives this picker.
                    Component.onCompleted: root.model.attachProjectPicker(pickerModel)
                }
            }
        }
    }

    FieldButton {
        id: tagsButton
        objectName: "tagsButton"
        Layout.maximumWidth: 160 + leftPadding + rightPadding
        contentItem: RowLayout {
            spacing: 4
            SymbolIcon {
                name: root.model.tagsSymbol
                size: 14
                color: root.model.hasTags ? Brand.brandText : Brand.secondary
            }
            Label {
                objectName: "tagNames"
                visible: root.model.hasTags
                text: root.model.tagNames
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                color: Brand.brandText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                Layout.maximumWidth: Math.ceil(implicitWidth)
            }
        }
        Accessible.name: root.model.tagsTooltip
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: root.model.tagsTooltip
        onClicked: root.model.choosingTags = true

        Popover {
            id: tagPopup
            objectName: "tagPopover"
            title: "Choose tags"
            y: tagsButton.height + 4
            width: 280
            height: 320
            onClosed: root.model.choosingTags = false
            contentItem: Loader {
                active: tagPopup.visible
                sourceComponent: TagPicker {
                    objectName: "tagPicker"
                    tracker: root.model.tracker
                    tagIds: root.model.tagIds
                    onDismissRequested: tagPopup.close()
                    // Choices go to the row's model, which outlives this picker.
                    Component.onCompleted: root.model.attachTagPicker(pickerModel)
                }
            }
        }
    }

    FieldButton {
        id: billableButton
        objectName: "billableButton"
        contentItem: Item {
            implicitWidth: 14
            implicitHeight: 14
            SymbolIcon {
                anchors.centerIn: parent
                name: "dollarsign"
                size: 14
                color: root.model.billable ? Brand.brandText : Brand.secondary
            }
        }
        // A toggle: checked while billable ("On"/"Off" is its description;
        // Qt's value interface carries numbers only). A click flips
        // `checked` itself, so the model's binding is set again after it.
        checkable: true
        checked: root.model.billable
        Accessible.checkable: true
        Accessible.name: "Billable"
        Accessible.description: root.model.billableValue
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: root.model.billableTooltip
        onClicked: {
            root.model.toggleBillable()
            checked = Qt.binding(() => root.model.billable)
        }
    }

    Connections {
        target: root.model
        function onChoosingProjectChanged() {
            if (root.model.choosingProject) projectPopup.open()
            else projectPopup.close()
        }
        function onChoosingTagsChanged() {
            if (root.model.choosingTags) tagPopup.open()
            else tagPopup.close()
        }
    }
}
