import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Parallel work": reading the agents' logs, which agents, the two
// notifications made from them, the account's sync and the way into what
// the logs found.
SettingsSection {
    id: root

    required property GeneralSettingsModel general

    header: qsTr("Parallel work")
    footer: root.general.parallelWorkFooter

    SettingsSwitch {
        objectName: "useAgentLogs"
        title: qsTr("Suggest splits from agent activity")
        description: qsTr("When you worked on more than one project during an entry, offer to split its time.")
        checked: ScreenEnvironment.desktop.settings.useAgentLogs
        onToggled: (on) => root.general.setUseAgentLogs(on)
    }
    Repeater {
        model: root.general.agentRows
        CheckBox {
            id: agent
            required property var modelData
            objectName: "agent-" + modelData.source
            enabled: root.general.agentRowsEnabled
            checked: modelData.on
            // Read for the indicator's place and for accessibility; the
            // two lines below draw it.
            text: modelData.label
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 1
                Label {
                    text: agent.modelData.label
                    textFormat: Text.PlainText
                    leftPadding: agent.indicator.width + agent.spacing
                }
                Label {
                    text: agent.modelData.path
                    textFormat: Text.PlainText
                    color: Brand.secondary
                    font.pixelSize: Brand.captionSize + 1
                    leftPadding: agent.indicator.width + agent.spacing
                }
            }
            onToggled: {
                const on = checked
                root.general.setSource(modelData.source, on)
                checked = Qt.binding(() => agent.modelData.on)
            }
        }
    }
    SettingsSwitch {
        objectName: "notifySwitches"
        title: qsTr("Notify me when the work moves to another project")
        description: qsTr("While the timer runs on one project and your agents have been busy in another for a while.")
        checked: ScreenEnvironment.desktop.settings.notifySwitches
        enabled: root.general.agentRowsEnabled
        onToggled: (on) => root.general.setNotifyingSwitch("notifySwitches", on)
    }
    SettingsSwitch {
        objectName: "notifyDayReview"
        title: qsTr("Remind me to review the day")
        description: qsTr("Once, after your working hours, when the day has splits or untracked agent time waiting.")
        checked: ScreenEnvironment.desktop.settings.notifyDayReview
        enabled: root.general.dayReviewEnabled
        onToggled: (on) => root.general.setNotifyDayReview(on)
    }
    Label {
        objectName: "parallelWorkWarning"
        visible: root.general.parallelWorkWarning
        text: qsTr("Notifications are off for Quorvel. Turn them on in System Settings \u203A Notifications.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.red
        font.pixelSize: Brand.captionSize + 1
        Layout.fillWidth: true
    }
    SyncRows {
        visible: root.general.syncRowsShown
        general: root.general
    }
    SettingsRow {
        label: qsTr("Last week in the logs")
        secondLine: qsTr("What the last 7 days of logs found in your tracked time, and the repositories to link to projects.")

        Button {
            objectName: "showLogFindings"
            text: qsTr("Show What the Logs Found\u2026")
            enabled: root.general.logFindingsEnabled
            onClicked: root.general.showLogFindings()
        }
    }
}
