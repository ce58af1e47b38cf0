import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The registration form: the form's failure, the outside providers, full
// name, e-mail, password, the terms agreement when the server names terms,
// and "Create account". Return in a field presses "Create account".
ColumnLayout {
    id: root
    objectName: "RegisterForm"

    required property AuthViewModel view
    readonly property alias form: form

    spacing: 16

    RegisterFormModel {
        id: form
        view: root.view
        onFocusRequested: (field) => {
            if (field === "fullName") fullNameField.forceActiveFocus()
            else if (field === "email") emailField.forceActiveFocus()
            else if (field === "password") passwordField.forceActiveFocus()
            else root.forceActiveFocus()
        }
    }

    Component.onCompleted: fullNameField.forceActiveFocus()

    FormBanner {
        objectName: "banner"
        Layout.fillWidth: true
        visible: typeof form.errors.form === "string"
        text: visible ? form.errors.form : ""
    }

    ExternalSignInButtons {
        Layout.fillWidth: true
        form: root.form
    }

    FormField {
        Layout.fillWidth: true
        label: "Full name"
        error: form.errors.fields["fullName"]
        TextField {
            id: fullNameField
            objectName: "fullName"
            Layout.fillWidth: true
            text: form.fullName
            onTextEdited: form.fullName = text
            onAccepted: form.submit()
        }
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
        hint: "At least 8 characters."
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

    TermsAgreement {
        objectName: "terms"
        Layout.fillWidth: true
        visible: form.showsTerms
        termsUrl: form.termsUrl
        privacyUrl: form.privacyUrl
        error: form.errors.fields["acceptTerms"]
        onAcceptedChanged: form.acceptTerms = accepted
        Binding on accepted { value: form.acceptTerms }
    }

    BrandButton {
        objectName: "submit"
        Layout.fillWidth: true
        controlSize: "large"
        text: form.pending ? "Creating account\u2026" : "Create account"
        enabled: !form.pending
        onClicked: form.submit()
    }
}
