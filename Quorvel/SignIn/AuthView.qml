import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The signed-out screen: the logo, a card with the mode's title, subtitle
// and form (or the reset confirmation), and under it the links between the
// modes and the server row. The e-mail typed in one form is there in the
// others.
ScrollView {
    id: root
    objectName: "AuthView"

    readonly property alias viewModel: viewModel

    implicitWidth: 480
    implicitHeight: 560
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    // The under-page colour: a shade below the window colour the card takes.
    background: Rectangle { color: Brand.dark ? Qt.darker(palette.window, 1.35) : Qt.darker(palette.window, 1.06) }

    AuthViewModel {
        id: viewModel
        app: ScreenEnvironment.app
    }

    Component.onCompleted: viewModel.appeared()

    // Each change of mode fades the card's new content in.
    Connections {
        target: viewModel
        function onModeChanged() { modeFade.restart() }
    }
    NumberAnimation {
        id: modeFade
        target: cardColumn
        property: "opacity"
        from: 0
        to: 1
        duration: 250
        easing.type: Easing.InOutQuad
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 28

        Item { Layout.preferredHeight: 48 - 28 }

        Logo {
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: 36
        }

        Rectangle {
            id: card
            objectName: "card"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 400
            implicitHeight: cardColumn.implicitHeight + 56
            radius: 14
            color: palette.window
            border.width: 1
            border.color: Brand.separator

            // The shadow under the card.
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, 0.06)
            }

            ColumnLayout {
                id: cardColumn
                objectName: "cardContent"
                anchors.fill: parent
                anchors.margins: 28
                spacing: 20

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        objectName: "title"
                        Layout.fillWidth: true
                        text: viewModel.title
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        color: Brand.primary
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "subtitle"
                        Layout.fillWidth: true
                        text: viewModel.subtitle
                        font.pixelSize: Brand.bodySize
                        color: Brand.secondary
                        wrapMode: Text.Wrap
                    }
                }

                Loader {
                    id: content
                    objectName: "content"
                    Layout.fillWidth: true
                    sourceComponent: {
                        switch (viewModel.modeName) {
                        case "signIn": return signIn
                        case "register": return registerForm
                        case "forgotPassword": return forgotPassword
                        case "server": return server
                        default: return resetSent
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "footer"
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                visible: viewModel.linkRow === "createAccount"
                Label { text: "New to Quorvel?"; color: Brand.secondary; font.pixelSize: Brand.bodySize }
                BrandLinkButton {
                    objectName: "createAccount"
                    text: "Create an account"
                    font.pixelSize: Brand.bodySize
                    onClicked: viewModel.showRegister()
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                visible: viewModel.linkRow === "signIn"
                Label { text: "Already have an account?"; color: Brand.secondary; font.pixelSize: Brand.bodySize }
                BrandLinkButton {
                    objectName: "signInLink"
                    text: "Sign in"
                    font.pixelSize: Brand.bodySize
                    onClicked: viewModel.showSignIn()
                }
            }
            BrandLinkButton {
                objectName: "backToSignIn"
                Layout.alignment: Qt.AlignHCenter
                visible: viewModel.linkRow === "backToSignIn"
                text: "Back to sign in"
                font.pixelSize: Brand.bodySize
                onClicked: viewModel.showSignIn()
            }
            RowLayout {
                objectName: "serverRow"
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                visible: viewModel.showsServerRow
                Label {
                    objectName: "serverLabel"
                    text: viewModel.serverLabel
                    font.pixelSize: Brand.calloutSize
                    color: Brand.secondary
                }
                Label {
                    text: "\u00B7"
                    font.pixelSize: Brand.calloutSize
                    color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.3)
                }
                BrandLinkButton {
                    objectName: "changeServer"
                    text: "Change server"
                    font.pixelSize: Brand.calloutSize
                    onClicked: viewModel.showServer()
                }
            }
        }

        Item { Layout.preferredHeight: 48 - 28 }
    }

    Component {
        id: signIn
        SignInForm { view: viewModel }
    }
    Component {
        id: registerForm
        RegisterForm { view: viewModel }
    }
    Component {
        id: forgotPassword
        ForgotPasswordForm { view: viewModel }
    }
    Component {
        id: server
        ServerForm { view: viewModel }
    }
    Component {
        id: resetSent
        BrandButton {
            objectName: "backToSignInButton"
            controlSize: "large"
            text: "Back to Sign In"
            focus: true
            Component.onCompleted: forceActiveFocus()
            Keys.onReturnPressed: viewModel.showSignIn()
            Keys.onEnterPressed: viewModel.showSignIn()
            onClicked: viewModel.showSignIn()
        }
    }
}
