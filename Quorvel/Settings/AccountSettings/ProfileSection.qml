import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Profile": the e-mail, the full name and the time zone, filled from the
// user's record each time the section comes into view.
SettingsSection {
    id: root
    objectName: "ProfileSection"

    readonly property alias section: section

    header: qsTr("Profile")
    footer: qsTr("Your name is how teammates see you. Days and times are counted in your time zone.")

    ProfileSectionModel {
        id: section
        app: ScreenEnvironment.app
    }

    Shown {
        item: root
        onShown: section.load()
    }

    SettingsRow {
        label: qsTr("Email")
        Label {
            objectName: "email"
            text: section.email
            textFormat: Text.PlainText
            color: Brand.secondary
        }
    }
    SettingsRow {
        label: qsTr("Full name")
        TextField {
            objectName: "fullName"
            text: section.fullName
            Layout.preferredWidth: 280
            Accessible.name: qsTr("Full name")
            onTextEdited: section.fullName = text
        }
    }
    SettingsRow {
        label: qsTr("Time zone")
        ComboBox {
            objectName: "timeZone"
            model: section.zoneTexts
            currentIndex: section.zoneIndex
            displayText: section.zoneText
            Layout.preferredWidth: 280
            Accessible.name: qsTr("Time zone")
            onActivated: (row) => section.timeZone = section.zoneIds[row]
        }
    }
    BrandLinkButton {
        objectName: "systemZone"
        visible: section.showsSystemZone
        text: section.systemZoneTitle
        onClicked: section.useSystemZone()
    }
    SaveRow {
        objectName: "profileSaveRow"
        label: qsTr("Save")
        error: section.error
        saving: section.saving
        changed: section.changed
        onSave: section.save()
    }
}
