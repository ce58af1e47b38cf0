import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A project's tasks over its ProjectTasksModel: the header with the time
// tracked, the tasks open before done, the add row for those who may
// manage the project, and "Done". Checkboxes show the catalog's value and
// change once the catalog has been reloaded. The sheet has the keys while it
// shows: Return that nothing in it takes is "Done", and so is Escape.
Dialog {
    id: root
    objectName: "tasksSheet"

    required property ProjectTasksModel sheet
    signal done()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 520
    height: 460
    modal: true
    padding: 24
    closePolicy: Popup.CloseOnEscape
    focus: true

    Component.onCompleted: open()
    onRejected: root.done()

    contentItem: ColumnLayout {
        spacing: 14
        focus: true
        Keys.onReturnPressed: root.done()
        Keys.onEnterPressed: root.done()

        RowLayout {
            visible: root.sheet.hasProject
            spacing: 8
            Layout.fillWidth: true
            ProjectDot { color: root.sheet.projectColor; size: 12 }
            Label {
                objectName: "projectName"
                text: root.sheet.projectName
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Brand.primary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: root.sheet.trackedText
                color: Brand.secondary
            }
        }

        Label {
            objectName: "noTasks"
            visible: root.sheet.hasProject && !root.sheet.hasTasks
            text: qsTr("No tasks yet. Tasks split a project's time, e.g. into design and development.")
            color: Brand.secondary
            wrapMode: Text.Wrap
            topPadding: 8
            bottomPadding: 8
            Layout.fillWidth: true
        }

        ListView {
            id: list
            objectName: "tasks"
            visible: root.sheet.hasProject
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 200
            clip: true
            model: root.sheet.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: taskRow
                required property string taskId
                required property string name
                required property bool isDone
                required property bool hasEstimate
                required property double estimateSeconds
                required property double trackedSeconds
                required property string trackedText
                required property string checkHelp
                width: ListView.view.width
                implicitHeight: Math.max(30, cells.implicitHeight + 6)

                RowLayout {
                    id: cells
                    anchors.fill: parent
                    spacing: 10
                    CheckBox {
                        objectName: "check"
                        checked: taskRow.isDone
                        enabled: root.sheet.canManage
                        // The catalog decides: a click asks, the box follows the reload.
                        onClicked: {
                            root.sheet.setDone(taskRow.taskId, !taskRow.isDone)
                            checked = Qt.binding(() => taskRow.isDone)
                        }
                        ToolTip.text: taskRow.checkHelp
                        ToolTip.visible: hovered
                        ToolTip.delay: 800
                    }
                    Label {
                        text: taskRow.name
                        textFormat: Text.PlainText
                        font.strikeout: taskRow.isDone
                        color: taskRow.isDone ? Brand.secondary : Brand.primary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    EstimateProgress {
                        visible: taskRow.hasEstimate
                        tracked: taskRow.trackedSeconds
                        estimate: taskRow.hasEstimate ? taskRow.estimateSeconds : undefined
                    }
                    Label {
                        objectName: "taskTracked"
                        visible: !taskRow.hasEstimate
                        text: taskRow.trackedText
                        font.family: Brand.evenDigitsFamily
                        color: Brand.secondary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: {
                        menu.taskId = taskRow.taskId
                        menu.show(root.sheet.menuItems(taskRow.taskId))
                    }
                }
            }
        }

        RowLayout {
            visible: root.sheet.hasProject && root.sheet.canManage
            Layout.fillWidth: true
            TextField {
                objectName: "newTask"
                placeholderText: qsTr("New task")
                Accessible.name: placeholderText
                Layout.fillWidth: true
                text: root.sheet.newTask
                onTextEdited: root.sheet.newTask = text
                Keys.onReturnPressed: root.sheet.addTask()
                Keys.onEnterPressed: root.sheet.addTask()
            }
            Button {
                objectName: "addTask"
                text: qsTr("Add Task")
                enabled: root.sheet.canAdd
                onClicked: root.sheet.addTask()
            }
        }

        Item { visible: !root.sheet.hasProject; Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "done"
                text: qsTr("Done")
                highlighted: true
                onClicked: root.done()
            }
        }
    }

    RowMenu {
        id: menu
        property string taskId
        onChosen: action => root.sheet.perform(taskId, action)
    }

    Instantiator {
        model: root.sheet.nameSheet ? [root.sheet.nameSheet] : []
        delegate: NameSheet {
            required property var modelData
            parent: root.parent
            sheet: modelData
        }
    }

    ConfirmDialog {
        objectName: "deleteTaskDialog"
        parent: root.parent
        title: root.sheet.deleteTitle
        message: root.sheet.deleteMessage
        actionTitle: root.sheet.deleteActionTitle
        shown: root.sheet.deleting
        onConfirmed: root.sheet.confirmDelete()
        onDismissed: root.sheet.cancelDelete()
    }
}
