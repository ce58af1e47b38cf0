import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The form for a new workspace: its name, the message beside it, Cancel
// (Escape) and Create (Return), which reads "Creating…" while under way.
Pane {
    id: root
    objectName: "NewWorkspaceSheet"

    // Closes the sheet.
    required property var dismiss
    readonly property alias form: form
    readonly property string sheetTitle: qsTr("New workspace")

    padding: 24
    implicitWidth: 420

    NewWorkspaceForm {
        id: form
        model: ScreenEnvironment.app
        onCreated: root.dismiss()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: root.sheetTitle
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Brand.primary
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("A separate space with its own projects, clients, tags and team. You become its admin.")
                color: Brand.secondary
                wrapMode: Text.Wrap
            }
        }

        FormField {
            Layout.fillWidth: true
            label: qsTr("Workspace name")
            error: form.error
            TextField {
                id: nameField
                objectName: "workspaceNameField"
                Layout.fillWidth: true
                placeholderText: qsTr("e.g. Consulting")
                text: form.name
                onTextEdited: form.name = text
                focus: true
                Keys.onReturnPressed: create.clicked()
                Keys.onEnterPressed: create.clicked()
                Keys.onEscapePressed: root.dismiss()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "cancel"
                text: qsTr("Cancel")
                onClicked: root.dismiss()
            }
            BrandButton {
                id: create
                objectName: "create"
                text: form.pending ? qsTr("Creating…") : qsTr("Create")
                enabled: !form.pending
                onClicked: form.create()
            }
        }
    }

    Component.onCompleted: nameField.forceActiveFocus()
}
