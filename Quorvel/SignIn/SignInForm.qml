import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The sign-in form: the banner (the form's failure, else the app's notice),
// the outside providers, e-mail and password, the forgotten-password link,
// "Sign in" and, on the hosted server over https, the passkey button.
// Return in a field presses "Sign in".
ColumnLayout {
    id: root
    objectName: "SignInForm"

    required property AuthViewModel view
    readonly property alias form: form

    spacing: 16

    SignInFormModel {
        id: form
        view: root.view
        onFocusRequested: (field) => {
            if (field === "email") emailField.forceActiveFocus()
            else if (field === "password") passwordField.forceActiveFocus()
        }
    }

    Component.onCompleted: emailField.forceActiveFocus()

    FormBanner {
        objectName: "banner"
        Layout.fillWidth: true
        visible: form.bannerKind.length > 0
        kind: form.bannerKind.length > 0 ? form.bannerKind : "error"
        text: form.bannerText
    }

    ExternalSignInButtons {
        Layout.fillWidth: true
        form: root.form
    }

    FormField {
        Layout.fillWidth: true
        label: "Email"
        error: form.errors.fields["email"]
        TextField {
            id: emailField
            objectName: "email"
            Layout.fillWidth: true
            text: root.view.email
            onTextEdited: root.view.email = text
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onAccepted: form.submit()
        }
    }

    FormField {
        Layout.fillWidth: true
        label: "Password"
        error: form.errors.fields["password"]
        TextField {
            id: passwordField
            objectName: "password"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            text: form.password
            onTextEdited: form.password = text
            onAccepted: form.submit()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: -8
        Item { Layout.fillWidth: true }
        BrandLinkButton {
            objectName: "forgotPassword"
            text: "Forgot your password?"
            font.pixelSize: Brand.calloutSize
            onClicked: root.view.showForgotPassword()
        }
    }

    BrandButton {
        objectName: "submit"
        Layout.fillWidth: true
        controlSize: "large"
        text: !form.pending ? "Sign in"
              : root.view && root.view.app && root.view.app.waitingForKeyring ? "Waiting for the keyring\u2026"
              : "Signing in\u2026"
        enabled: !form.pending
        onClicked: form.submit()
    }

    BrandLinkButton {
        objectName: "cancelKeyringWait"
        Layout.alignment: Qt.AlignHCenter
        visible: form.pending && !!root.view && !!root.view.app && root.view.app.waitingForKeyring
        text: "Cancel"
        onClicked: root.view.app.cancelKeyringWait()
    }

    Button {
        objectName: "passkey"
        Layout.fillWidth: true
        visible: form.showsPasskey
        text: "Sign in with a passkey"
        enabled: !form.pending
        onClicked: form.usePasskey()
    }
}
