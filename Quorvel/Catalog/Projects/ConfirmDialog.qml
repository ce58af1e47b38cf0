import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The question before a delete: the title, an optional message, "Cancel"
// (Escape) and one destructive action. It is open exactly while `shown`;
// any closing calls `dismissed()`, the action `confirmed()` first. Return and
// Enter press the button that has the keys (Tab moves them), else the action,
// the question's default.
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
    // Padded like the other sheets: 24 around the title, the message and the buttons.
    padding: 24
    topPadding: 12
    bottomPadding: 0
    closePolicy: Popup.CloseOnEscape
    // The question has the keys while it shows, over any sheet: Escape is
    // its "Cancel", never the sheet's underneath.
    focus: true

    // A press of the focused button, or of the default action.
    function pressDefault() {
        (cancelButton.activeFocus ? cancelButton : confirmButton).clicked()
    }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: dismissed()

    header: Label {
        objectName: "title"
        text: root.title
        textFormat: Text.PlainText
        visible: root.title.length > 0
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Brand.primary
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        bottomPadding: root.message.length > 0 ? 0 : 4
    }

    contentItem: Item {
        // The keys as the question opens.
        focus: true
        Keys.onReturnPressed: root.pressDefault()
        Keys.onEnterPressed: root.pressDefault()
        implicitWidth: 372
        implicitHeight: root.message.length > 0 ? messageLabel.implicitHeight : 0

        Label {
            id: messageLabel
            objectName: "message"
            // A fixed width: a wrapping text whose width followed the
            // dialog's would feed its own height back into the dialog.
            width: 372
            visible: root.message.length > 0
            text: root.message
            wrapMode: Text.Wrap
            color: Brand.primary
        }
    }

    footer: DialogButtonBox {
        leftPadding: 24
        rightPadding: 24
        topPadding: 16
        bottomPadding: 24
        spacing: 8
        background: null
        // Return and Enter on a button that Tab reached.
        Keys.onReturnPressed: root.pressDefault()
        Keys.onEnterPressed: root.pressDefault()
        Button {
            id: cancelButton
            objectName: "cancel"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: confirmButton
            objectName: "confirm"
            text: root.actionTitle
            palette.buttonText: Brand.red
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: root.confirmed()
        }
    }
}
