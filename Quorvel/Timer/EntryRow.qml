import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One entry of the list: description, project (or split) and tags; markers
// for a locked day, a waiting proposal, a split suggestion and billable
// time; the times, the duration (ticking every second while it runs) and a
// Continue button while the pointer is over a stopped row. Every text
// comes from the list model's row; clicks go to the model and the selection.
Item {
    id: root

    required property EntryListModel listModel
    required property int index
    required property string entryId
    required property string description
    required property bool hasDescription
    required property bool showsLabelLine
    required property bool isSplit
    required property var splitParts
    required property bool hasProject
    required property string projectName
    required property string projectColor
    required property string taskName
    required property string clientName
    required property var tags
    required property bool locked
    required property bool proposed
    required property bool hasSuggestion
    required property bool billable
    required property bool running
    required property string timesText
    required property string durationText
    required property string continueLabel
    required property string accessibleName
    required property var startMicros
    required property var stopMicros

    readonly property bool selected: (listModel.selection.count, listModel.selection.isSelected(entryId))
    readonly property bool hovering: hover.hovered

    // A secondary click, at its place in the scene.
    signal contextMenu(string entryId, point scenePoint)

    objectName: "EntryRow:" + entryId
    implicitHeight: content.implicitHeight + 8 + 8
    implicitWidth: content.implicitWidth + 24

    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName
    Accessible.selected: selected
    // The row's "Continue", also while the entry runs: Qt names a row's
    // actions by its standard kinds only, so it is the row's press action.
    Accessible.onPressAction: listModel.continueEntry(entryId)

    HoverHandler {
        id: hover
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
        color: root.selected ? Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.3)
                             : root.hovering ? Brand.selectionFill : "transparent"
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => {
            root.ListView.view.forceActiveFocus()
            if (mouse.button === Qt.RightButton) {
                root.contextMenu(root.entryId, mapToItem(null, mouse.x, mouse.y))
                return
            }
            if (!root.locked)
                root.listModel.selection.click(root.entryId, (mouse.modifiers & Qt.ControlModifier) !== 0,
                                               (mouse.modifiers & Qt.ShiftModifier) !== 0)
        }
        onDoubleClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                root.listModel.primaryAction([root.entryId])
        }
    }

    Ticker {
        id: ticker
        fast: root.running
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        // The texts take the room the markers, the times and the duration
        // leave; they never push those aside.
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 60

            Label {
                objectName: "description"
                Accessible.ignored: true
                text: root.description
                textFormat: Text.PlainText
                color: root.hasDescription ? Brand.primary : Brand.secondary
                font.pixelSize: Brand.bodySize
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            // The project and the chips are cut short in a narrow row,
            // and nothing of them reaches past the line.
            RowLayout {
                objectName: "labelLine"
                visible: root.showsLabelLine
                spacing: 10
                clip: true
                Layout.fillWidth: true

                // A split's label and meter, like the chips after the
                // texts, are made only for the rows that show them.
                Loader {
                    active: root.isSplit
                    visible: active
                    Layout.fillWidth: true
                    Layout.minimumWidth: Math.min(implicitWidth, 40)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    sourceComponent: SplitLabel {
                        Accessible.ignored: true
                        catalog: root.listModel.tracker
                        parts: root.splitParts
                        font.pixelSize: Brand.calloutSize
                    }
                }
                Loader {
                    active: root.isSplit
                    visible: active
                    sourceComponent: Item {
                        implicitWidth: 56
                        implicitHeight: 6
                        SplitMeter {
                            anchors.centerIn: parent
                            width: 56
                            catalog: root.listModel.tracker
                            parts: root.splitParts
                        }
                    }
                }
                ProjectLabel {
                    Accessible.ignored: true
                    visible: !root.isSplit && root.hasProject
                    projectName: root.projectName
                    projectColor: root.projectColor
                    taskName: root.taskName
                    clientName: root.clientName
                    Layout.fillWidth: true
                    Layout.minimumWidth: Math.min(implicitWidth, 40)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                }
                Repeater {
                    model: root.tags
                    TagChip {
                        required property string modelData
                        objectName: "tagChip"
                        Accessible.ignored: true
                        name: modelData
                        Layout.fillWidth: true
                        Layout.minimumWidth: Math.min(implicitWidth, 28)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }

        SymbolIcon {
            objectName: "lock"
            visible: root.locked
            name: "lock.fill"
            size: 11
            color: Brand.secondary
            Layout.minimumWidth: implicitWidth
            ToolTip.visible: lockHover.hovered
            ToolTip.text: qsTr("Locked")
            Accessible.name: qsTr("Locked")
            HoverHandler {
                id: lockHover
            }
        }
        Loader {
            active: root.proposed
            visible: active
            Layout.minimumWidth: implicitWidth
            sourceComponent: ProposalChip {
                action: () => root.listModel.openProposals()
            }
        }
        Loader {
            active: root.hasSuggestion
            visible: active
            Layout.minimumWidth: implicitWidth
            sourceComponent: SplitSuggestionChip {
                catalog: root.listModel.tracker
                time: root.listModel.userTime
                suggestion: (root.listModel.revision, root.listModel.suggestionFor(root.entryId))
                start: root.startMicros
                stop: root.stopMicros
                action: () => root.listModel.openSuggestion(root.entryId)
            }
        }
        SymbolIcon {
            objectName: "billable"
            visible: root.billable
            name: "dollarsign"
            size: 13
            color: Brand.secondary
            Layout.minimumWidth: implicitWidth
            ToolTip.visible: billableHover.hovered
            ToolTip.text: qsTr("Billable")
            Accessible.name: qsTr("Billable")
            HoverHandler {
                id: billableHover
            }
        }
        Label {
            objectName: "times"
            Accessible.ignored: true
            text: root.timesText
            font.family: "DejaVu Sans"
            font.pixelSize: Brand.calloutSize
            color: Brand.secondary
            Layout.minimumWidth: implicitWidth
        }
        Label {
            objectName: "duration"
            Accessible.ignored: true
            text: root.running ? (ticker.tick, root.listModel.clockSince(root.startMicros)) : root.durationText
            font.family: "DejaVu Sans"
            font.pixelSize: Brand.bodySize
            font.weight: root.running ? Font.DemiBold : Font.Medium
            color: root.running ? Brand.brandText : Brand.primary
            horizontalAlignment: Text.AlignRight
            Layout.preferredWidth: 76
            Layout.minimumWidth: 76
        }
        // The Continue button, made while the pointer is over a stopped
        // row (a running row has none); its place is kept.
        Loader {
            active: root.hovering && !root.running
            Layout.minimumWidth: 26
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            sourceComponent: ToolButton {
                objectName: "continueButton"
                flat: true
                icon.width: 12
                icon.height: 12
                implicitWidth: 26
                implicitHeight: 26
                contentItem: SymbolIcon {
                    name: "play.fill"
                    size: 12
                    color: Brand.brandText
                }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Continue")
                Accessible.name: root.continueLabel
                onClicked: root.listModel.continueEntry(root.entryId)
            }
        }
    }
}
