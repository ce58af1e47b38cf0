import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Password" for an account that signs in only through a provider: a link
// to set a password, sent by e-mail.
SettingsSection {
    id: root
    objectName: "SetPasswordSection"

    readonly property alias section: section

    header: qsTr("Password")

    SetPasswordSectionModel {
        id: section
        app: ScreenEnvironment.app
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label {
            text: qsTr("You sign in with Google or Apple. A password lets you sign in with your email, too.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Brand.secondary
            Layout.fillWidth: true
        }
        Button {
            objectName: "sendLink"
            text: section.sending ? qsTr("Sending…") : qsTr("Email Me a Link to Set a Password")
            enabled: !section.sending
            onClicked: section.sendLink()
        }
    }
    Label {
        objectName: "setPasswordError"
        visible: section.error.length > 0
        text: section.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.red
        font.pixelSize: Brand.calloutSize
        Layout.fillWidth: true
    }
}
