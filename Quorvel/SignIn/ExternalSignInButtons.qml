import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The outside providers over a form: one button each, the terms sentence
// when the server names terms, and the "or with email" divider; nothing
// without providers. While a browser sign-in runs, "Cancel" under the
// buttons ends it.
ColumnLayout {
    id: root
    objectName: "ExternalSignInButtons"

    required property AuthFormModel form
    readonly property alias block: block

    visible: block.shown
    spacing: 12

    ExternalSignInButtonsModel {
        id: block
        form: root.form
    }

    Repeater {
        model: block.buttons
        delegate: Button {
            required property string name
            required property string title
            required property string mark
            objectName: "provider-" + name
            Layout.fillWidth: true
            topPadding: 8
            bottomPadding: 8
            enabled: !root.form.pending
            onClicked: block.start(name)
            Accessible.name: title
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                ProviderMark {
                    name: mark
                    Layout.alignment: Qt.AlignVCenter
                }
                Label {
                    text: title
                    font.pixelSize: Brand.bodySize
                    font.weight: Font.Medium
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    BrandLinkButton {
        objectName: "cancel"
        Layout.alignment: Qt.AlignHCenter
        visible: block.opening.length > 0
        text: "Cancel"
        font.pixelSize: Brand.calloutSize
        onClicked: block.cancel()
    }

    TermsAgreementModel {
        id: terms
        lead: "By continuing, you agree to"
        termsUrl: block.termsUrl
        privacyUrl: block.privacyUrl
    }

    Text {
        objectName: "terms"
        Layout.fillWidth: true
        visible: block.showsTerms
        text: terms.sentence
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Brand.calloutSize
        color: Brand.secondary
        linkColor: Brand.brandText
        onLinkActivated: (link) => terms.open(link)

        HoverHandler {
            cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    RowLayout {
        objectName: "divider"
        Layout.fillWidth: true
        spacing: 10
        Accessible.role: Accessible.StaticText
        Accessible.name: "or with email"

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Brand.separator
        }
        Label {
            text: "or with email"
            font.pixelSize: Brand.calloutSize
            color: Brand.secondary
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Brand.separator
        }
    }
}
