import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The General tab's first section: opening at login and the menu-bar timer.
SettingsSection {
    id: root

    required property GeneralSettingsModel general

    SettingsSwitch {
        objectName: "launchAtLogin"
        title: qsTr("Open Quorvel when you log in")
        checked: root.general.launchesAtLogin
        onToggled: (on) => root.general.setLaunchAtLogin(on)
    }
    Label {
        objectName: "loginItemApproval"
        visible: root.general.loginItemNeedsApproval
        text: qsTr("Allow Quorvel in System Settings \u203A General \u203A Login Items.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.secondary
        font.pixelSize: Brand.captionSize + 1
        Layout.fillWidth: true
    }
    Label {
        objectName: "loginItemError"
        visible: text.length > 0
        text: ScreenEnvironment.desktop.settings.loginItemError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.red
        font.pixelSize: Brand.captionSize + 1
        Layout.fillWidth: true
    }
    SettingsSwitch {
        objectName: "showMenuBarTimer"
        title: PlatformWords.of(qsTr("Show the timer in the menu bar"))
        checked: ScreenEnvironment.desktop.settings.showMenuBarTimer
        onToggled: (on) => root.general.setShowMenuBarTimer(on)
    }
}
