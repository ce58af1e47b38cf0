import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The question before a delete: the title, an optional message, "Cancel"
// (Escape) and one destructive action. It is open exactly while `shown`;
// any closing calls `dismissed()`, the action `confirmed()` first.
Dialog {
    id: root

    property bool shown: false
    property string message: ""
    property string actionTitle: ""

    signal confirmed()
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 420
    modal: true
    closePolicy: Popup.CloseOnEscape

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: dismissed()

    contentItem: Item {
        implicitWidth: 396
        implicitHeight: root.message.length > 0 ? messageLabel.implicitHeight : 0

        Label {
            id: messageLabel
            objectName: "message"
            // A fixed width: a wrapping text whose width followed the
            // dialog's would feed its own height back into the dialog.
            width: 396
            visible: root.message.length > 0
            text: root.message
            wrapMode: Text.Wrap
            color: Brand.primary
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancel"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "confirm"
            text: root.actionTitle
            palette.buttonText: Brand.red
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: root.confirmed()
        }
    }
}
