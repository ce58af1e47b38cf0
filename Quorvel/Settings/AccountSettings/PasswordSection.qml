import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Password": the current password and the new one twice. Return submits
// nothing; only the save row's button changes the password.
SettingsSection {
    id: root
    objectName: "PasswordSection"

    readonly property alias section: section

    header: qsTr("Password")
    footer: qsTr("At least 8 characters; a few words make a strong one. Changing it signs you out on every other device.")

    PasswordSectionModel {
        id: section
        app: ScreenEnvironment.app
    }

    component SecretField: SettingsRow {
        id: row
        property string value
        signal edited(string text)
        TextField {
            objectName: row.objectName + "Field"
            text: row.value
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            Layout.preferredWidth: 240
            Accessible.name: row.label
            onTextEdited: row.edited(text)
        }
    }

    SecretField {
        objectName: "currentPassword"
        label: qsTr("Current password")
        value: section.current
        onEdited: (text) => section.current = text
    }
    SecretField {
        objectName: "newPassword"
        label: qsTr("New password")
        value: section.newPassword
        onEdited: (text) => section.newPassword = text
    }
    SecretField {
        objectName: "repeatedPassword"
        label: qsTr("Repeat the new password")
        value: section.repeated
        onEdited: (text) => section.repeated = text
    }
    SaveRow {
        objectName: "passwordSaveRow"
        label: qsTr("Change Password")
        error: section.error
        saving: section.saving
        changed: section.changed
        onSave: section.save()
    }
}
