import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The settings window's content: the General, Pomodoro, Agents and Account
// tabs. It holds no state: the app model, the desktop controller, the
// updater and the notices are handed to each tab as they are. Its height is
// the tab bar's and the current tab's own, so the window fits the tab shown.
Pane {
    id: view
    objectName: "SettingsView"

    required property Updates updates

    readonly property Item currentTab: stack.currentIndex >= 0 && stack.currentIndex < stack.children.length ? stack.children[stack.currentIndex] : null

    padding: 0
    implicitWidth: 560
    implicitHeight: bar.implicitHeight + (currentTab ? currentTab.implicitHeight : 0)

    // A tab's label: its symbol and its text.
    component SettingsTab: TabButton {
        id: tab
        property string symbol
        contentItem: RowLayout {
            spacing: 6
            Item { Layout.fillWidth: true }
            SymbolIcon {
                name: tab.symbol
                color: tab.checked ? Brand.primary : Brand.secondary
                size: 14
            }
            Label {
                text: tab.text
                color: tab.checked ? Brand.primary : Brand.secondary
                font.weight: tab.checked ? Font.DemiBold : Font.Normal
            }
            Item { Layout.fillWidth: true }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: bar
            objectName: "settingsTabs"
            Layout.fillWidth: true
            // Named by the window it switches.
            Accessible.name: qsTr("Settings")

            SettingsTab {
                objectName: "generalTab"
                text: qsTr("General")
                symbol: "gearshape"
            }
            SettingsTab {
                objectName: "pomodoroTab"
                text: qsTr("Pomodoro")
                symbol: "timer"
            }
            SettingsTab {
                objectName: "agentsTab"
                text: qsTr("Agents")
                symbol: "sparkles"
            }
            SettingsTab {
                objectName: "accountTab"
                text: qsTr("Account")
                symbol: "person.crop.circle"
            }
        }

        StackLayout {
            id: stack
            currentIndex: bar.currentIndex
            Layout.fillWidth: true
            Layout.fillHeight: true

            GeneralSettings {
                updates: view.updates
            }
            PomodoroSettings {}
            AgentSettings {}
            AccountSettings {}
        }
    }
}
