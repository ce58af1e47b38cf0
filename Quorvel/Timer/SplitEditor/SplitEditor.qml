import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The editor of a split entry's parts: the bar, one row per part (project,
// share, time, billable, remove) with its own description and error, and
// the actions "Add Project", "One Description for All" and "Split Equally".
// Every change goes straight into the host's parts: `editor` is the entry
// editor whose parts it edits (or set the model's binding from C++).
// `descriptionFocus` is the part whose description field has the focus
// (-1: none); `errors` maps a part index to its message.
ColumnLayout {
    id: root

    required property Tracker tracker
    property QtObject editor: null
    property real seconds: 0
    property bool running: false
    property var errors: ({})
    property string splitError: ""
    property int descriptionFocus: -1
    property var onDescribeAllAsOne: null
    readonly property SplitEditorModel model: split
    // A part's description shows its completion list.
    readonly property bool completing: completionsShown > 0
    property int completionsShown: 0

    objectName: "SplitEditor"
    spacing: 10

    SplitEditorModel {
        id: split
        tracker: root.tracker
        editor: root.editor
        seconds: root.seconds
        running: root.running
        errors: root.errors
        splitError: root.splitError
    }

    SplitBar {
        objectName: "splitBar"
        Layout.fillWidth: true
        catalog: root.tracker
        parts: split.partsValue
        onPercents: percents => split.applyPercents(percents)
    }

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true

        Repeater {
            model: split.count
            ColumnLayout {
                id: part
                required property int index
                readonly property var row: (split.revision, split.row(index))
                objectName: "partRow" + index
                spacing: 2
                Layout.fillWidth: true

                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true

                    Button {
                        id: projectButton
                        objectName: "partProject" + part.index
                        flat: true
                        leftPadding: 8
                        rightPadding: 8
                        Layout.fillWidth: true
                        Layout.minimumHeight: 26
                        background: Item {}
                        Accessible.name: part.row.buttonLabel
                        contentItem: RowLayout {
                            spacing: 6
                            ProjectLabel {
                                visible: part.row.hasProject
                                projectName: part.row.name
                                projectColor: part.row.colorText
                                taskName: part.row.taskName
                            }
                            Rectangle {
                                visible: !part.row.hasProject
                                width: 9
                                height: 9
                                radius: 4.5
                                color: "transparent"
                                border.width: 1
                                border.color: Brand.secondary
                            }
                            Label {
                                visible: !part.row.hasProject
                                text: "No project"
                                color: Brand.secondary
                            }
                            Item {
                                Layout.fillWidth: true
                                Layout.minimumWidth: 4
                            }
                        }
                        onClicked: split.choosing = part.index

                        Popup {
                            id: partPopup
                            y: projectButton.height
                            // Named as the button that opens it.
                            Component.onCompleted: partPopup.contentItem.parent.Accessible.name = Qt.binding(() => part.row.buttonLabel)
                            visible: split.choosing === part.index
                            padding: 0
                            onClosed: if (split.choosing === part.index) split.choosing = -1
                            contentItem: Loader {
                                active: split.choosing === part.index
                                sourceComponent: ProjectPicker {
                                    objectName: "partPicker" + part.index
                                    tracker: root.tracker
                                    projectId: part.row.projectId
                                    taskId: part.row.taskId
                                    choosingAnew: false
                                    placeholder: "Search projects, tasks or clients"
                                    taken: (projectId, taskId) => root.model.isTaken(part.index, projectId, taskId)
                                    onDismissRequested: root.model.choosing = -1
                                    // Choices go to the split's model, which outlives this picker
                                    // (named through root: in a picker, "split" is its own signal).
                                    Component.onCompleted: root.model.attachPartPicker(pickerModel, part.index)
                                }
                            }
                        }
                    }
                    PercentField {
                        value: part.row.percent
                        onCommit: p => split.setPercent(part.index, p)
                        Accessible.name: part.row.shareLabel
                    }
                    PartDuration {
                        seconds: part.row.seconds
                        disabled: root.running
                        onCommit: s => split.setDuration(part.index, s)
                        Accessible.name: part.row.timeLabel
                    }
                    Button {
                        objectName: "partBillable" + part.index
                        flat: true
                        padding: 0
                        implicitWidth: 22
                        implicitHeight: 22
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: part.row.billableTip
                        checkable: true
                        checked: part.row.billable
                        Accessible.checkable: true
                        Accessible.name: part.row.billableLabel
                        Accessible.description: part.row.billableValue
                        background: Rectangle {
                            radius: 5
                            color: part.row.billable ? Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.07) : "transparent"
                        }
                        contentItem: Item {
                            SymbolIcon {
                                anchors.centerIn: parent
                                name: "dollarsign"
                                size: 13
                                color: part.row.billable ? Brand.brandText : Brand.secondary
                            }
                        }
                        onClicked: {
                            split.toggleBillable(part.index)
                            checked = Qt.binding(() => part.row.billable)
                        }
                    }
                    Button {
                        objectName: "partRemove" + part.index
                        flat: true
                        padding: 2
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Remove from the split"
                        Accessible.name: part.row.removeLabel
                        background: Item {}
                        contentItem: SymbolIcon {
                            name: "xmark"
                            size: 12
                            color: Brand.secondary
                        }
                        onClicked: split.removePart(part.index)
                    }
                }
                TextField {
                    id: partDescription
                    objectName: "partDescription" + part.index
                    visible: part.row.hasDescription
                    text: part.row.description
                    placeholderText: part.row.prompt
                    background: null
                    focus: root.descriptionFocus === part.index
                    Layout.fillWidth: true
                    Layout.leftMargin: 23
                    Layout.rightMargin: 8
                    Layout.bottomMargin: 6
                    Accessible.name: part.row.descriptionLabel
                    onTextEdited: split.setPartDescription(part.index, text)
                    onActiveFocusChanged: if (activeFocus) root.descriptionFocus = part.index
                    Keys.forwardTo: [partCompletion]

                    // Inside the field, out of the layout.
                    DescriptionSuggestions {
                        id: partCompletion
                        field: partDescription
                        tracker: root.tracker
                        projectId: part.row.projectId
                        onShowsChanged: root.completionsShown += shows ? 1 : -1
                        Component.onDestruction: if (shows) root.completionsShown -= 1
                    }
                }
                Label {
                    objectName: "partError" + part.index
                    visible: part.row.error.length > 0
                    text: part.row.error
                    textFormat: Text.PlainText
                    color: Brand.red
                    font.pixelSize: Brand.calloutSize
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true

        Button {
            id: addButton
            objectName: "addProject"
            text: "Add Project"
            contentItem: RowLayout {
                spacing: 4
                SymbolIcon {
                    name: "plus"
                    size: 12
                    color: addButton.palette.buttonText
                }
                Label {
                    text: addButton.text
                    color: addButton.palette.buttonText
                    opacity: addButton.enabled ? 1 : 0.5
                }
            }
            enabled: split.canAdd
            onClicked: split.adding = true

            Popup {
                id: addPopup
                y: addButton.height
                // Named as the button that opens it.
                Component.onCompleted: addPopup.contentItem.parent.Accessible.name = addButton.text
                visible: split.adding
                padding: 0
                onClosed: split.adding = false
                contentItem: Loader {
                    active: split.adding
                    sourceComponent: ProjectPicker {
                        objectName: "addPicker"
                        tracker: root.tracker
                        choosingAnew: true
                        placeholder: "Add which project to the split?"
                        taken: (projectId, taskId) => root.model.isTaken(-1, projectId, taskId)
                        onDismissRequested: root.model.adding = false
                        Component.onCompleted: root.model.attachAddPicker(pickerModel)
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
        }
        SymbolIcon {
            visible: split.describedPerProject
            name: "text.quote"
            size: 12
            color: Brand.brandText
        }
        BrandLinkButton {
            objectName: "oneDescription"
            visible: split.describedPerProject
            text: "One Description for All"
            Layout.rightMargin: 8
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Show one description on every project, timesheet links included"
            onClicked: if (root.onDescribeAllAsOne) root.onDescribeAllAsOne()
        }
        SymbolIcon {
            name: "equal"
            size: 12
            color: split.canSplitEqually ? Brand.brandText : Brand.secondary
        }
        BrandLinkButton {
            objectName: "splitEqually"
            text: "Split Equally"
            enabled: split.canSplitEqually
            onClicked: split.splitEqually()
        }
    }

    Label {
        objectName: "splitError"
        visible: root.splitError.length > 0
        text: root.splitError
        textFormat: Text.PlainText
        color: Brand.red
        font.pixelSize: Brand.calloutSize
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
