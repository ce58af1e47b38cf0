import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The account's passkeys: the list with a "Remove" button per passkey, the
// form that adds one (where passkeys are available), the error line, and
// the explanation under the section. The list loads when the section is
// made and each time it shows; a removal asks first.
ColumnLayout {
    id: root
    objectName: "PasskeysSection"

    readonly property alias section: section

    spacing: 6

    PasskeysSectionModel {
        id: section
        app: ScreenEnvironment.app
    }

    // Shown: the section is visible in a window on screen. Each showing
    // loads the list: the tab made current, the settings window opened again.
    readonly property bool shown: visible && Window.window !== null && Window.window.visible
    onShownChanged: if (shown) section.load()
    Component.onCompleted: section.load()

    Label {
        text: "Passkeys"
        font.pixelSize: Brand.bodySize
        font.weight: Font.DemiBold
        color: Brand.primary
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: content.implicitHeight + 24
        radius: 8
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.04)
        border.width: 1
        border.color: Brand.separator

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10

            BusyIndicator {
                objectName: "spinner"
                visible: section.loading
                running: visible
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
            }

            Label {
                objectName: "empty"
                visible: section.showsEmpty
                text: "You haven't added any passkeys yet."
                font.pixelSize: Brand.bodySize
                color: Brand.secondary
            }

            Repeater {
                model: section.passkeys
                delegate: RowLayout {
                    required property string passkeyId
                    required property string name
                    required property string added
                    objectName: "passkey-" + passkeyId
                    Layout.fillWidth: true
                    spacing: 8

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Brand.bodySize
                            color: Brand.primary
                        }
                        Label {
                            text: added
                            font.pixelSize: Brand.captionSize
                            color: Brand.secondary
                        }
                    }
                    Button {
                        objectName: "remove"
                        text: "Remove"
                        enabled: !section.pending
                        palette.buttonText: Brand.red
                        onClicked: section.askRemove(passkeyId)
                    }
                }
            }

            ColumnLayout {
                objectName: "addForm"
                Layout.fillWidth: true
                visible: section.offersAdding
                spacing: 8

                TextField {
                    objectName: "name"
                    Layout.fillWidth: true
                    placeholderText: "Passkey name"
                    Accessible.name: placeholderText
                    text: section.name
                    onTextEdited: section.name = text
                }
                TextField {
                    objectName: "password"
                    Layout.fillWidth: true
                    visible: section.hasPassword
                    placeholderText: "Current password"
                    Accessible.name: placeholderText
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    text: section.password
                    onTextEdited: section.password = text
                }
                Button {
                    objectName: "add"
                    text: section.pending ? "Please wait\u2026" : "Add a passkey"
                    enabled: section.canAdd
                    onClicked: section.add()
                }
            }

            Label {
                objectName: "error"
                Layout.fillWidth: true
                visible: section.error.length > 0
                text: section.error
                font.pixelSize: Brand.calloutSize
                color: Brand.red
                wrapMode: Text.Wrap
            }
        }
    }

    Label {
        objectName: "explanation"
        Layout.fillWidth: true
        text: section.explanation
        font.pixelSize: Brand.calloutSize
        color: Brand.secondary
        wrapMode: Text.Wrap
    }

    // Extra height given to the section stays below it.
    Item { Layout.fillHeight: true }

    Dialog {
        id: removal
        objectName: "removal"
        title: "Remove passkey?"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 340

        // Opened and closed from the model, so closing it either way asks nothing more.
        Connections {
            target: section
            function onRemovingChanged() {
                if (section.removing) removal.open()
                else removal.close()
            }
        }
        onClosed: section.cancelRemove()

        Label {
            width: parent ? parent.width : 300
            text: section.removalMessage
            wrapMode: Text.Wrap
            font.pixelSize: Brand.bodySize
        }

        footer: DialogButtonBox {
            Button {
                objectName: "cancelRemoval"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmRemoval"
                text: section.removeTitle
                palette.buttonText: Brand.red
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: section.confirmRemove()
            }
        }
    }
}
