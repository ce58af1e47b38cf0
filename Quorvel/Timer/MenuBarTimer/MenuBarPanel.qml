import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The tray panel, a small timer that works without the main window: the
// running entry with its live clock and Stop (and the split or drift offer
// under it), or the description field with Start; the prompts for waiting
// proposals and today's review; the latest entries to continue; quick entry,
// "Open Quorvel" and "Quit". 320 wide, padded 14; its height follows its
// content. Every text and action comes from MenuBarPanelModel.
Pane {
    id: panel
    objectName: "MenuBarPanel"

    // Told when the panel's window should close (Escape, or an action that
    // brings the main window forward).
    signal closeRequested()

    // The description field takes the keyboard focus (each time the panel opens).
    function focusDescription() {
        if (field.visible) field.forceActiveFocus()
    }

    // The panel's model (tests read it).
    readonly property MenuBarPanelModel viewModel: panelModel

    width: 320
    implicitWidth: 320
    padding: 14

    MenuBarPanelModel {
        id: panelModel
        model: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
    }

    // The clock redraws once a second.
    Timer {
        interval: 1000
        repeat: true
        running: panelModel.isRunning
        onTriggered: panelModel.tick()
    }

    Shortcut {
        sequence: "Escape"
        onActivated: panel.closeRequested()
    }

    // A project line: the split label, or the project with its task, or
    // nothing; in the font size it is given.
    component ProjectLine: Control {
        id: projectLine
        required property var line
        property var catalog: null
        property int pixelSize: Brand.calloutSize
        visible: projectLine.line.kind !== "none"
        padding: 0
        font.pixelSize: projectLine.pixelSize
        implicitHeight: projectLine.line.kind === "split" ? split.implicitHeight : project.implicitHeight
        implicitWidth: 10

        SplitLabel {
            id: split
            visible: projectLine.line.kind === "split"
            width: parent.width
            catalog: projectLine.catalog
            parts: projectLine.line.parts
            font.pixelSize: projectLine.pixelSize
        }
        ProjectLabel {
            id: project
            visible: projectLine.line.kind === "project"
            width: parent.width
            projectName: projectLine.line.projectName
            projectColor: projectLine.line.projectColor
            taskName: projectLine.line.taskName
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 12

        // ---- The workspace ----
        ColumnLayout {
            objectName: "workspaceSection"
            visible: panelModel.hasTracker
            spacing: 12
            Layout.fillWidth: true

            // The running entry.
            RowLayout {
                objectName: "runningRow"
                visible: panelModel.isRunning
                spacing: 12
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true

                    Label {
                        objectName: "description"
                        text: panelModel.runningDescription
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.bodySize
                        font.weight: Font.DemiBold
                        color: panelModel.runningHasDescription ? Brand.primary : Brand.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    ProjectLine {
                        objectName: "runningLine"
                        line: panelModel.runningLine
                        catalog: ScreenEnvironment.app.tracker
                        pixelSize: Brand.calloutSize
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "clock"
                        text: panelModel.clock
                        font.family: "DejaVu Sans"
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        color: Brand.primary
                    }
                }

                Item { Layout.fillWidth: true; Layout.preferredWidth: 0 }

                AbstractButton {
                    id: stopButton
                    objectName: "stopButton"
                    implicitWidth: 38
                    implicitHeight: 38
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Stop timer")
                    Accessible.onPressAction: AccessiblePress.click(stopButton)
                    ToolTip.text: qsTr("Stop timer")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    background: Rectangle {
                        radius: width / 2
                        color: Brand.red
                        opacity: parent.down ? 0.8 : 1
                    }
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "stop.fill"
                            color: "white"
                            size: 14
                        }
                    }
                    onClicked: panelModel.stop()
                }
            }

            SplitOfferBox {
                visible: panelModel.isRunning && panelModel.offerKind === "split"
                panelModel: panelModel
                Layout.fillWidth: true
            }
            DriftOfferBox {
                visible: panelModel.isRunning && panelModel.offerKind === "drift"
                panelModel: panelModel
                Layout.fillWidth: true
            }

            // No timer runs: the description field and Start.
            RowLayout {
                objectName: "idleRow"
                visible: !panelModel.isRunning
                spacing: 8
                Layout.fillWidth: true

                Rectangle {
                    implicitHeight: 30
                    radius: 6
                    color: palette.base
                    border.width: 1
                    border.color: Brand.separator
                    Layout.fillWidth: true

                    CommandTextField {
                        id: field
                        objectName: "descriptionField"
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        anchors.topMargin: 4
                        anchors.bottomMargin: 4
                        verticalAlignment: TextInput.AlignVCenter
                        font.pixelSize: Brand.bodySize
                        placeholderText: qsTr("What are you working on?")
                        text: panelModel.description
                        isFocused: true
                        Accessible.name: qsTr("Description")
                        onTextEdited: panelModel.description = text
                        onCommand: (command) => panelModel.handleCommand(command)
                    }
                }

                AbstractButton {
                    id: startButton
                    objectName: "startButton"
                    implicitWidth: 32
                    implicitHeight: 32
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Start timer")
                    Accessible.onPressAction: AccessiblePress.click(startButton)
                    ToolTip.text: qsTr("Start timer")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    background: Rectangle {
                        radius: width / 2
                        color: Brand.marigold
                        opacity: parent.down ? 0.8 : 1
                    }
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "play.fill"
                            color: Brand.brandInk
                            size: 13
                        }
                    }
                    onClicked: panelModel.start()
                }
            }

            ProposalsPrompt {
                visible: panelModel.showsProposals
                panelModel: panelModel
                Layout.fillWidth: true
                onClicked: panel.closeRequested()
            }

            DayReviewPrompt {
                visible: panelModel.showsDayReview
                panelModel: panelModel
                Layout.fillWidth: true
                onClicked: panel.closeRequested()
            }

            // The latest finished entries, each to continue with one click.
            ColumnLayout {
                objectName: "recentSection"
                visible: panelModel.hasRecent
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: qsTr("Recent")
                    font.pixelSize: Brand.captionSize
                    font.weight: Font.DemiBold
                    color: Brand.secondary
                }

                Repeater {
                    model: panelModel.recent

                    AbstractButton {
                        id: row
                        required property int index
                        required property string entryId
                        required property string description
                        required property bool hasDescription
                        required property var line

                        objectName: "recent" + index
                        topPadding: 4
                        bottomPadding: 4
                        hoverEnabled: true
                        Layout.fillWidth: true
                        // Read as its face (the description and the project),
                        // its help text the description.
                        Accessible.role: Accessible.Button
                        Accessible.name: row.line.kind === "project" ? row.description + ", " + row.line.projectName
                                                                     : row.description
                        Accessible.description: qsTr("Continue")
                        Accessible.onPressAction: AccessiblePress.click(row)
                        ToolTip.text: qsTr("Continue")
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        background: Rectangle {
                            radius: 4
                            color: row.hovered ? Brand.selectionFill : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 8

                            SymbolIcon {
                                name: "play.fill"
                                color: Brand.brandText
                                size: Brand.captionSize + 2
                            }
                            ColumnLayout {
                                spacing: 1
                                Layout.fillWidth: true

                                Label {
                                    objectName: "recentDescription"
                                    text: row.description
                                    textFormat: Text.PlainText
                                    font.pixelSize: Brand.bodySize
                                    color: row.hasDescription ? Brand.primary : Brand.secondary
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Layout.fillWidth: true
                                }
                                ProjectLine {
                                    line: row.line
                                    catalog: ScreenEnvironment.app.tracker
                                    pixelSize: Brand.captionSize
                                    Layout.fillWidth: true
                                }
                            }
                        }
                        onClicked: panelModel.continueEntry(row.entryId)
                    }
                }
            }
        }

        Label {
            objectName: "status"
            visible: !panelModel.hasTracker
            text: panelModel.statusText
            color: Brand.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Rectangle {
            color: Brand.separator
            implicitHeight: 1
            Layout.fillWidth: true
        }

        // Quick entry.
        AbstractButton {
            id: quickEntry
            objectName: "quickEntry"
            hoverEnabled: true
            Layout.fillWidth: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Quick Entry…")
            Accessible.onPressAction: AccessiblePress.click(quickEntry)
            // "From any app" only where its shortcut reaches the app from there.
            ToolTip.text: panelModel.quickEntryShortcut.length > 0 ? qsTr("Type what you work on from any app")
                                                                   : qsTr("Type what you work on")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            background: Item {}
            contentItem: RowLayout {
                Label {
                    text: qsTr("Quick Entry…")
                    font.pixelSize: Brand.bodySize
                    color: Brand.primary
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "quickEntryShortcut"
                    visible: panelModel.quickEntryShortcut.length > 0
                    text: panelModel.quickEntryShortcut
                    font.pixelSize: Brand.bodySize
                    color: Brand.secondary
                }
            }
            onClicked: {
                panelModel.openQuickEntry()
                panel.closeRequested()
            }
        }

        RowLayout {
            Layout.fillWidth: true

            Button {
                objectName: "openQuorvel"
                text: qsTr("Open Quorvel")
                flat: true
                onClicked: panel.openMain()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "quit"
                text: qsTr("Quit")
                flat: true
                onClicked: panelModel.quit()
            }
        }
    }

    // "Open Quorvel" brings the main window forward and closes the panel.
    function openMain() {
        panelModel.openMain()
        panel.closeRequested()
    }

    Shortcut {
        sequence: "Ctrl+O"
        onActivated: panel.openMain()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: panelModel.quit()
    }
}
