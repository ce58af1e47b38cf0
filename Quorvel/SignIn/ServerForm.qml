import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The server choice: the message banner, "Quorvel Cloud" or "Your own
// server" with its address, and "Use this server". Return in the address
// presses it.
ColumnLayout {
    id: root
    objectName: "ServerForm"

    required property AuthViewModel view
    readonly property alias form: form

    spacing: 16

    ServerFormModel {
        id: form
        view: root.view
        onFocusRequested: (field) => {
            if (field === "address") addressField.forceActiveFocus()
            else root.forceActiveFocus()
        }
    }

    FormBanner {
        objectName: "banner"
        Layout.fillWidth: true
        visible: form.error.length > 0
        text: form.error
    }

    ColumnLayout {
        spacing: 4
        Accessible.name: "Server"
        RadioButton {
            objectName: "cloud"
            text: root.view.cloudName
            checked: !form.own
            onToggled: if (checked) form.own = false
        }
        RadioButton {
            objectName: "own"
            text: "Your own server"
            checked: form.own
            onToggled: if (checked) form.own = true
        }
    }

    FormField {
        Layout.fillWidth: true
        visible: form.own
        label: "Address"
        hint: "The address you open Quorvel at in a browser, e.g. quorvel.example.com."
        TextField {
            id: addressField
            objectName: "address"
            Layout.fillWidth: true
            text: form.address
            onTextEdited: form.address = text
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            onAccepted: form.submit()
        }
    }

    Label {
        Layout.fillWidth: true
        visible: form.own
        text: "Passkeys work only with Quorvel Cloud. On your own server, sign in with your email and password."
        font.pixelSize: Brand.calloutSize
        color: Brand.secondary
        wrapMode: Text.Wrap
    }

    BrandButton {
        objectName: "submit"
        Layout.fillWidth: true
        controlSize: "large"
        text: form.pending ? "Checking\u2026" : "Use this server"
        enabled: !form.pending
        onClicked: form.submit()
    }
}
