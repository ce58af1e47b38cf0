import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Quorvel

// The project picker's panel, 340 by 380: a search field over the rows of
// ProjectPickerModel (the agents' recent projects, "No project", the client
// groups with their projects and open tasks, split and create rows). Up and
// Down move the highlight over the choosable rows, Return commits, Escape
// asks the host to close (`dismissRequested`), as does every committed row.
SearchableList {
    id: root

    required property Tracker tracker
    property var projectId: null
    property var taskId: null
    property bool choosingAnew: false
    property bool offersSplit: false
    property bool offersIgnore: false
    // The pairs the caller refuses: function (projectId, taskId) answering
    // true to leave a pair out (null stands for none); null refuses nothing.
    property var taken: null
    readonly property ProjectPickerModel pickerModel: picker

    signal change(var projectId, var taskId)
    signal split()
    signal ignore()
    signal dismissRequested()

    implicitWidth: 340
    implicitHeight: 380
    placeholder: "Search projects, tasks or clients"

    ProjectPickerModel {
        id: picker
        tracker: root.tracker
        desktop: ScreenEnvironment.desktop
        notices: ScreenEnvironment.notices
        projectId: root.projectId
        taskId: root.taskId
        choosingAnew: root.choosingAnew
        offersSplit: root.offersSplit
        offersIgnore: root.offersIgnore
        search: root.search
        onChange: (projectId, taskId) => root.change(projectId, taskId)
        onSplit: root.split()
        onIgnore: root.ignore()
        onDismissRequested: root.dismissRequested()
    }

    // Set, not bound: a binding would take the function for its own code.
    onTakenChanged: picker.taken = root.taken
    Component.onCompleted: picker.taken = root.taken

    model: picker.rows
    highlightedRow: picker.highlightedRow
    empty: picker.nothingMatches
    emptyText: "No matching projects."
    onCommand: (command) => picker.handleCommand(command)

    delegate: DelegateChooser {
        role: "kind"

        DelegateChoice {
            roleValue: "header"
            delegate: Item {
                id: header
                required property string text
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                implicitHeight: headerLabel.implicitHeight

                Label {
                id: headerLabel
                width: parent.width
                text: header.text
                textFormat: Text.PlainText
                font.pixelSize: Brand.captionSize
                font.weight: Font.DemiBold
                color: Brand.secondary
                leftPadding: 8
                rightPadding: 8
                topPadding: 8
                bottomPadding: 2
                elide: Text.ElideRight
                }
            }
        }

        DelegateChoice {
            roleValue: "agentsHeader"
            delegate: Item {
                id: agentsHeader
                required property string help
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                implicitHeight: agentsTitle.implicitHeight + 8

                RowLayout {
                    id: agentsTitle
                    x: 8
                    y: 6
                    spacing: 4

                    SymbolIcon {
                        name: "sparkles"
                        color: Brand.secondary
                        size: 11
                    }
                    Label {
                        text: "Agents now"
                        font.pixelSize: Brand.captionSize
                        font.weight: Font.DemiBold
                        color: Brand.secondary
                    }
                }
                HoverHandler { id: agentsHover }
                ToolTip.visible: agentsHover.hovered
                ToolTip.text: agentsHeader.help
                ToolTip.delay: 600
            }
        }

        DelegateChoice {
            roleValue: "agentsEnd"
            delegate: Item {
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                implicitHeight: 9
                Rectangle {
                    x: 8
                    y: 4
                    width: parent.width - 16
                    height: 1
                    color: Brand.separator
                }
            }
        }

        DelegateChoice {
            delegate: PickerRowButton {
                picker: root.pickerModel
            }
        }
    }
}
