import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The forgotten-password form: the form's failure, the e-mail and "Send
// reset link". Return in the field presses it.
ColumnLayout {
    id: root
    objectName: "ForgotPasswordForm"

    required property AuthViewModel view
    readonly property alias form: form

    spacing: 16

    ForgotPasswordFormModel {
        id: form
        view: root.view
    }

    Component.onCompleted: emailField.forceActiveFocus()

    FormBanner {
        objectName: "banner"
        Layout.fillWidth: true
        visible: typeof form.errors.form === "string"
        text: visible ? form.errors.form : ""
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

    BrandButton {
        objectName: "submit"
        Layout.fillWidth: true
        controlSize: "large"
        text: form.pending ? "Sending\u2026" : "Send reset link"
        enabled: !form.pending
        onClicked: form.submit()
    }
}
