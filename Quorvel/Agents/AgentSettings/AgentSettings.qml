import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The Agents tab: connect Claude Code and Codex, copy their commands and the
// MCP address, and the agents signed in to the account with their sign-out.
// The rows, texts and states come from AgentSettingsModel; each time the tab
// comes into view it loads again.
Item {
    id: root
    objectName: "AgentSettings"

    readonly property AgentSettingsModel agentSettings: tabModel

    implicitWidth: 560
    implicitHeight: 560

    AgentSettingsModel {
        id: tabModel
        app: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
    }

    Shown {
        item: root
        onShown: tabModel.setShown(true)
        onHidden: tabModel.setShown(false)
    }

    // A caption-sized text that the user can select and copy.
    component SelectableText: TextEdit {
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        color: Brand.secondary
        font.pixelSize: Brand.captionSize + 1
        Layout.fillWidth: true
    }

    SettingsForm {
        anchors.fill: parent

        SettingsSection {
            objectName: "connectSection"
            header: qsTr("Connect an agent")
            footer: qsTr("Agents can read your time, describe entries, start and stop the timer, and propose time that waits for you to review. Each signs in through your browser, where you choose the workspace and whether it may change things.")

            Repeater {
                model: tabModel.agentRows
                delegate: ColumnLayout {
                    id: agentRow
                    required property string agent
                    required property string title
                    required property bool added
                    required property string commands
                    required property string copyTitle
                    required property bool working
                    required property string actionTitle
                    required property bool actionEnabled
                    required property string status
                    required property bool statusIsError
                    required property bool statusIsOutcome
                    objectName: "agentRow_" + agent
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Layout.bottomMargin: 2
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        ColumnLayout {
                            spacing: 2
                            Label {
                                text: agentRow.title
                                textFormat: Text.PlainText
                            }
                            Label {
                                objectName: "addedLabel"
                                visible: agentRow.added
                                text: qsTr("Added")
                                color: Brand.secondary
                                font.pixelSize: Brand.captionSize + 1
                            }
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        Button {
                            objectName: "copyCommandsButton"
                            visible: !agentRow.working
                            text: agentRow.copyTitle
                            onClicked: tabModel.copy(agentRow.commands)
                        }
                        Button {
                            objectName: "actionButton"
                            visible: !agentRow.working
                            text: agentRow.actionTitle
                            enabled: agentRow.actionEnabled
                            onClicked: tabModel.run(agentRow.agent)
                        }
                        Button {
                            objectName: "cancelButton"
                            visible: agentRow.working
                            text: qsTr("Cancel")
                            onClicked: tabModel.cancel()
                        }
                    }
                    SelectableText {
                        objectName: "commandsText"
                        text: agentRow.commands
                        font.family: "monospace"
                    }
                    SelectableText {
                        objectName: "statusText"
                        visible: agentRow.status.length > 0
                        text: agentRow.status
                        readOnly: true
                        selectByMouse: agentRow.statusIsOutcome
                        color: agentRow.statusIsError ? Brand.red : (agentRow.statusIsOutcome ? Brand.secondary : Brand.primary)
                    }
                }
            }
        }

        SettingsSection {
            objectName: "addressSection"
            header: qsTr("Claude, ChatGPT and other apps")
            footer: qsTr("Add this address as a custom connector: in Claude under Settings \u203A Connectors, in ChatGPT as a custom connector with developer mode on.")

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                TextEdit {
                    objectName: "addressText"
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    text: tabModel.address
                    color: Brand.primary
                    font.pixelSize: Brand.bodySize
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "copyAddressButton"
                    text: tabModel.addressCopyTitle
                    onClicked: tabModel.copy(tabModel.address)
                }
            }
        }

        SettingsSection {
            objectName: "signedInSection"
            header: qsTr("Signed-in agents")
            footer: qsTr("Signing an agent out stops it at once. They're also listed under Account, with your devices.")

            Label {
                objectName: "emptyText"
                visible: tabModel.showsEmpty
                text: tabModel.emptyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: tabModel.emptyIsError ? Brand.red : Brand.secondary
                Layout.fillWidth: true
            }
            Repeater {
                model: tabModel.agents
                delegate: RowLayout {
                    id: signedIn
                    required property string sessionId
                    required property string name
                    required property string detail
                    objectName: "signedInRow_" + sessionId
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: signedIn.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "detailText"
                            text: signedIn.detail
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Brand.secondary
                            font.pixelSize: Brand.captionSize + 1
                            Layout.fillWidth: true
                        }
                    }
                    Button {
                        objectName: "signOutButton"
                        text: qsTr("Sign Out")
                        onClicked: tabModel.signOut(signedIn.sessionId)
                    }
                }
            }
            Label {
                objectName: "errorUnderRows"
                visible: tabModel.errorUnderRows.length > 0
                text: tabModel.errorUnderRows
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Brand.red
                font.pixelSize: Brand.captionSize + 1
                Layout.fillWidth: true
            }
        }

        SettingsSection {
            objectName: "activitySection"
            showsRows: false
            footer: tabModel.activityFooter
        }
    }
}
