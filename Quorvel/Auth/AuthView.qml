import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// Stands in for the sign-in screens: a bare e-mail and password form, the
// app model's sign-in notice and the failure's text.
Item {
    id: root
    objectName: "AuthView"

    required property AppModel model

    implicitWidth: 480
    implicitHeight: 560

    PasswordSignInModel {
        id: form
        model: root.model
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 320)
        spacing: 10

        Label {
            text: "AuthView"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "signInNotice"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.model.signInNotice
            wrapMode: Text.Wrap
        }
        TextField {
            id: email
            objectName: "email"
            Layout.fillWidth: true
            placeholderText: qsTr("E-mail")
        }
        TextField {
            id: password
            objectName: "password"
            Layout.fillWidth: true
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            onAccepted: signIn.clicked()
        }
        Label {
            objectName: "error"
            Layout.fillWidth: true
            visible: text.length > 0
            text: form.errorText
            color: "red"
            wrapMode: Text.Wrap
        }
        BrandButton {
            id: signIn
            objectName: "signIn"
            text: qsTr("Sign In")
            enabled: !form.busy
            onClicked: form.signIn(email.text, password.text)
        }
    }
}
