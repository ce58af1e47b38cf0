import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Beta": the switch for features still being built and, while it is on,
// one row per beta feature. Turning beta off hides the rows and keeps
// their values.
SettingsSection {
    id: root

    required property GeneralSettingsModel general

    header: qsTr("Beta")
    footer: qsTr("Features that are still being built. They may change or go away.")

    SettingsSwitch {
        objectName: "betaFeatures"
        title: qsTr("Try beta features")
        checked: ScreenEnvironment.desktop.settings.betaFeatures
        onToggled: (on) => ScreenEnvironment.desktop.settings.betaFeatures = on
    }
    SettingsSwitch {
        objectName: "showAgentActivity"
        visible: ScreenEnvironment.desktop.settings.betaFeatures
        enabled: ScreenEnvironment.desktop.settings.useAgentLogs
        title: qsTr("Agent activity in the calendar")
        description: AboutTexts.agentActivity()
        checked: ScreenEnvironment.desktop.settings.showAgentActivity
        onToggled: (on) => ScreenEnvironment.desktop.settings.showAgentActivity = on
    }
}
