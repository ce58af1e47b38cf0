import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The sheet that asks for one name, over its NameSheetModel: the title,
// the "Name" field with its message, "Cancel" (Escape) and the save button
// (Return), which reads "Saving…" and is disabled while a save runs. The
// sheet is open while it has a model; the model's `dismissed` closes it.
Dialog {
    id: root
    objectName: "nameSheet"

    required property NameSheetModel sheet

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 400
    modal: true
    padding: 24
    closePolicy: Popup.CloseOnEscape

    Component.onCompleted: {
        // A screen reader names the sheet by its title (the dialog's own element).
        root.contentItem.parent.Accessible.name = Qt.binding(() => root.sheet.title)
        sheet.shown()
        open()
        field.forceActiveFocus()
    }
    onRejected: sheet.cancel()

    contentItem: ColumnLayout {
        spacing: 16

        Label {
            objectName: "title"
            text: root.sheet.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Brand.primary
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }

        FormField {
            label: qsTr("Name")
            error: root.sheet.error
            Layout.fillWidth: true

            TextField {
                id: field
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: root.sheet.placeholder
                text: root.sheet.name
                onTextEdited: root.sheet.name = text
                Keys.onReturnPressed: root.sheet.save()
                Keys.onEnterPressed: root.sheet.save()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Item { Layout.fillWidth: true }

            Button {
                objectName: "cancel"
                text: qsTr("Cancel")
                onClicked: root.sheet.cancel()
            }
            BrandButton {
                objectName: "save"
                text: root.sheet.saveTitle
                enabled: !root.sheet.saving
                onClicked: root.sheet.save()
            }
        }
    }
}
