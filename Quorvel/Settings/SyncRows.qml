import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The account's agent-activity sync inside "Parallel work": sync and
// session titles as the server holds them, the note when this computer
// reads no logs, and the red line of a failed change or of the sync's own
// trouble.
ColumnLayout {
    id: root

    required property GeneralSettingsModel general

    Layout.fillWidth: true
    spacing: 10

    SettingsSwitch {
        objectName: "syncActivity"
        title: qsTr("Sync agent activity to your account")
        description: qsTr("So the web suggests splits too. Sends when you sent prompts, when agents were busy, and each repository's name, git origin and branches; never folder paths, prompts or answers. On all your computers. Turning it off deletes what was sent.")
        checked: root.general.syncOn
        enabled: root.general.syncEnabled
        onToggled: (on) => root.general.changeSync(on, false)
    }
    SettingsSwitch {
        objectName: "syncTitles"
        title: qsTr("Include session titles")
        description: qsTr("A session's title can be the first line of a prompt. Splits work without them.")
        checked: root.general.titlesOn
        enabled: root.general.titlesEnabled
        onToggled: (on) => root.general.changeSync(true, on)
    }
    Label {
        objectName: "syncNote"
        visible: root.general.syncNoteShown
        text: qsTr("Reading agent logs is off on this device, so it sends nothing new. Turn sync off to delete what was sent.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.secondary
        font.pixelSize: Brand.captionSize + 1
        Layout.fillWidth: true
    }
    Label {
        objectName: "syncError"
        visible: text.length > 0
        text: root.general.syncErrorLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.red
        font.pixelSize: Brand.captionSize + 1
        Layout.fillWidth: true
    }
}
