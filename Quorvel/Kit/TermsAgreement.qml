import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The check box with which a person agrees to the server's terms: the box
// (its label "I agree to the terms of service" is only its accessible
// name), the sentence with its links beside it, and the error under them.
// `accepted` is the form's flag: the box shows it and a toggle writes it
// (a host that binds it mirrors it back in onAcceptedChanged). Clicking the
// sentence does not toggle the box; a link opens its address through the
// model.
ColumnLayout {
    id: root

    required property string termsUrl
    property var privacyUrl
    property bool accepted: false
    property var error

    readonly property bool showsError: typeof error === "string" && error.length > 0

    spacing: 5

    TermsAgreementModel {
        id: terms
        termsUrl: root.termsUrl
        privacyUrl: root.privacyUrl
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        CheckBox {
            id: box
            objectName: "box"
            Layout.alignment: Qt.AlignTop
            padding: 0
            checked: root.accepted
            onToggled: root.accepted = checked
            Accessible.name: "I agree to the terms of service"
        }

        Text {
            objectName: "sentence"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: terms.sentence
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            font.pixelSize: Brand.calloutSize
            color: Brand.primary
            linkColor: Brand.brandText
            onLinkActivated: (link) => terms.open(link)

            HoverHandler {
                cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }

    Label {
        objectName: "error"
        visible: root.showsError
        Layout.fillWidth: true
        text: root.showsError ? root.error : ""
        font.pixelSize: Brand.calloutSize
        color: Brand.red
        wrapMode: Text.Wrap
        Accessible.name: "Error: " + text
    }
}
