import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Your data": the export to a JSON file and the account's deletion,
// confirmed in a modal sheet. Return deletes only from the sheet's password
// field once a password is typed; an account without a password must click
// "Delete Account" (the focus starts on Cancel). While the request runs
// both buttons, Return and Escape do nothing.
SettingsSection {
    id: root
    objectName: "DataSection"

    readonly property alias section: section
    readonly property alias sheet: sheet

    header: qsTr("Your data")

    DataSectionModel {
        id: section
        app: ScreenEnvironment.app
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label {
            text: qsTr("A copy of your profile and every time entry you tracked, in every workspace, as a JSON file.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Brand.secondary
            Layout.fillWidth: true
        }
        Button {
            objectName: "exportButton"
            text: section.exporting ? qsTr("Exporting…") : qsTr("Export…")
            enabled: !section.exporting
            onClicked: section.exportData()
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label {
            text: qsTr("Workspaces only you use are deleted with everything in them. In workspaces you share, your time stays for the team's reports, without your name.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Brand.secondary
            Layout.fillWidth: true
        }
        Button {
            objectName: "deleteAccountButton"
            text: qsTr("Delete My Account…")
            palette.buttonText: Brand.red
            onClicked: section.openDelete()
        }
    }

    // The sheet follows `deleting` (opened and closed here, never through a
    // `visible` binding, which a popup that closes itself would break).
    Connections {
        target: section
        function onDeleteChanged() {
            if (section.deleting && !sheet.visible)
                sheet.open()
            else if (!section.deleting && sheet.visible)
                sheet.close()
        }
    }

    Dialog {
        id: sheet
        objectName: "deleteSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        padding: 24
        closePolicy: section.deleteRunning ? Popup.NoAutoClose : Popup.CloseOnEscape
        // Escape closes the sheet itself: that is Cancel's work.
        onClosed: if (section.deleting) section.cancelDelete()
        onOpened: section.hasPassword ? passwordField.forceActiveFocus() : cancelButton.forceActiveFocus()

        contentItem: ColumnLayout {
            spacing: 14

            Label {
                objectName: "deleteTitle"
                text: qsTr("Delete your account?")
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            Label {
                text: qsTr("This cannot be undone. Export your data first if you want to keep it.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Brand.secondary
                Layout.fillWidth: true
            }
            FormField {
                objectName: "deletePasswordField"
                visible: section.hasPassword
                label: qsTr("Your password")
                error: section.deleteError
                Layout.fillWidth: true
                TextField {
                    id: passwordField
                    objectName: "deletePassword"
                    text: section.password
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    enabled: !section.deleteRunning
                    Layout.fillWidth: true
                    Accessible.name: qsTr("Your password")
                    onTextEdited: section.password = text
                    Keys.onReturnPressed: if (section.returnDeletes) section.confirmDelete()
                    Keys.onEnterPressed: if (section.returnDeletes) section.confirmDelete()
                }
            }
            Label {
                objectName: "deleteError"
                visible: !section.hasPassword && section.deleteError.length > 0
                text: section.deleteError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Brand.red
                font.pixelSize: Brand.calloutSize
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item {
                    Layout.fillWidth: true
                }
                Button {
                    id: cancelButton
                    objectName: "deleteCancel"
                    text: qsTr("Cancel")
                    enabled: !section.deleteRunning
                    onClicked: section.cancelDelete()
                }
                Button {
                    objectName: "deleteConfirm"
                    text: qsTr("Delete Account")
                    enabled: section.canDelete
                    palette.buttonText: enabled ? Brand.red : Brand.secondary
                    onClicked: section.confirmDelete()
                }
            }
        }
    }
}
