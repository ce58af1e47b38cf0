import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The Account tab: signed out, one line; signed in, the account's sections
// in one form, 680 high. The sections are made afresh at each sign-in (the
// loader is active while the user's record is there) and keep their
// editing state while the record is reloaded.
Item {
    id: root
    objectName: "AccountSettings"

    readonly property alias account: account
    readonly property Item form: loader.item

    implicitWidth: 560
    implicitHeight: account.signedIn ? 680 : 200

    AccountSettingsModel {
        id: account
        app: ScreenEnvironment.app
    }

    Label {
        objectName: "accountSignIn"
        visible: !account.signedIn
        anchors.centerIn: parent
        text: qsTr("Sign in to see your account.")
        textFormat: Text.PlainText
        color: Brand.secondary
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: account.signedIn
        sourceComponent: SettingsForm {
            objectName: "accountForm"

            ProfileSection {}
            PreferencesSection {}
            PasswordSection {
                visible: account.hasPassword
            }
            SetPasswordSection {
                visible: !account.hasPassword
            }
            PasskeysSection {
                Layout.fillWidth: true
            }
            DevicesSection {}
            DataSection {}
            Item {
                Layout.preferredHeight: 2
            }
        }
    }
}
