import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The project editor sheet over its ProjectEditorModel: name, client (or a
// new client), colour, estimate and hourly rate, billable and private, with
// the messages at their fields and the form's message above them.
Dialog {
    id: root
    objectName: "projectEditor"

    required property ProjectEditorModel editor

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 480
    modal: true
    padding: 24
    closePolicy: Popup.CloseOnEscape

    Component.onCompleted: {
        // A screen reader hears the sheet by its title.
        root.contentItem.parent.Accessible.name = Qt.binding(() => root.editor.title)
        editor.load()
        open()
        nameField.forceActiveFocus()
    }
    onRejected: editor.cancel()

    contentItem: ColumnLayout {
        spacing: 16
        Keys.onReturnPressed: root.editor.save()
        Keys.onEnterPressed: root.editor.save()

        Label {
            objectName: "title"
            text: root.editor.title
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Brand.primary
        }

        FormBanner {
            objectName: "banner"
            visible: typeof root.editor.errors.form === "string"
            text: visible ? root.editor.errors.form : ""
            kind: "error"
            Layout.fillWidth: true
        }

        FormField {
            label: qsTr("Name")
            error: root.editor.errors.fields["name"]
            Layout.fillWidth: true
            TextField {
                id: nameField
                objectName: "name"
                Layout.fillWidth: true
                text: root.editor.name
                onTextEdited: root.editor.name = text
                Keys.onReturnPressed: root.editor.save()
            }
        }

        FormField {
            label: qsTr("Client")
            error: root.editor.errors.fields["clientId"]
            Layout.fillWidth: true

            ComboBox {
                id: clientPicker
                objectName: "clientPicker"
                visible: !root.editor.addingClient
                Layout.fillWidth: true
                model: root.editor.clientChoices
                textRole: "title"
                valueRole: "value"
                currentIndex: {
                    const choices = root.editor.clientChoices
                    for (let i = 0; i < choices.length; ++i)
                        if (!choices[i].separator && choices[i].value === root.editor.clientId)
                            return i
                    return 0
                }
                onActivated: index => root.editor.chooseClient(root.editor.clientChoices[index].value)
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: clientPicker.width
                    enabled: !modelData.separator
                    height: modelData.separator ? 9 : implicitHeight
                    highlighted: clientPicker.highlightedIndex === index
                    contentItem: Item {
                        implicitHeight: modelData.separator ? 1 : pickerLabel.implicitHeight
                        Rectangle {
                            visible: modelData.separator
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: Brand.separator
                        }
                        Label {
                            id: pickerLabel
                            visible: !modelData.separator
                            text: modelData.title
                            textFormat: Text.PlainText
                            color: Brand.primary
                        }
                    }
                }
            }

            RowLayout {
                visible: root.editor.addingClient
                Layout.fillWidth: true
                TextField {
                    objectName: "newClient"
                    placeholderText: qsTr("Client name")
                    Accessible.name: placeholderText
                    Layout.fillWidth: true
                    text: root.editor.newClientName
                    onTextEdited: root.editor.newClientName = text
                    Keys.onReturnPressed: root.editor.save()
                }
                Button {
                    objectName: "cancelNewClient"
                    text: qsTr("Cancel")
                    onClicked: root.editor.cancelNewClient()
                }
            }
        }

        ColumnLayout {
            spacing: 6
            Label {
                text: qsTr("Color")
                font.pixelSize: Brand.calloutSize
                font.weight: Font.Medium
                color: Brand.primary
            }
            Row {
                objectName: "swatches"
                spacing: 6
                Repeater {
                    model: root.editor.swatches
                    // A swatch is named by its colour's text and checked for a
                    // screen reader (a checkable button, read as a check box)
                    // while it is the project's colour exactly; its check mark
                    // also shows in another letter case. Tab and Space reach
                    // and press it.
                    delegate: AbstractButton {
                        id: swatch
                        required property var modelData
                        objectName: "swatch:" + modelData.color
                        width: 20
                        height: 20
                        focusPolicy: Qt.StrongFocus
                        checkable: true
                        checked: modelData.selected
                        Accessible.name: modelData.color
                        Accessible.checkable: true
                        Accessible.checked: modelData.selected
                        Accessible.onPressAction: AccessiblePress.click(swatch)
                        onClicked: {
                            root.editor.color = modelData.color
                            swatch.checked = Qt.binding(() => swatch.modelData.selected)
                        }
                        contentItem: Item {
                            ProjectDot {
                                anchors.fill: parent
                                color: swatch.modelData.color
                                size: 20
                            }
                            SymbolIcon {
                                anchors.centerIn: parent
                                visible: swatch.modelData.checked
                                name: "checkmark"
                                color: "white"
                                size: 12
                            }
                        }
                        FocusFrame {
                            shown: swatch.visualFocus
                            inset: -3
                            radius: 13
                        }
                    }
                }
            }
        }

        RowLayout {
            spacing: 16
            Layout.fillWidth: true
            FormField {
                label: qsTr("Estimate (hours)")
                error: root.editor.errors.fields["estimateSeconds"]
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                TextField {
                    objectName: "estimate"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Optional")
                    text: root.editor.estimateText
                    onTextEdited: root.editor.estimateText = text
                    Keys.onReturnPressed: root.editor.save()
                }
            }
            FormField {
                label: root.editor.rateLabel
                error: root.editor.errors.fields["hourlyRate"]
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                TextField {
                    objectName: "rate"
                    Layout.fillWidth: true
                    placeholderText: root.editor.ratePlaceholder
                    text: root.editor.rateText
                    onTextEdited: root.editor.rateText = text
                    Keys.onReturnPressed: root.editor.save()
                }
            }
        }

        Switch {
            id: billableSwitch
            objectName: "billable"
            text: qsTr("Billable")
            checked: root.editor.isBillable
            onToggled: root.editor.isBillable = checked
            contentItem: Column {
                leftPadding: billableSwitch.indicator.width + billableSwitch.spacing
                spacing: 1
                Label { text: qsTr("Billable"); color: Brand.primary }
                Label {
                    text: qsTr("New time on this project is billable by default.")
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                }
            }
        }

        Switch {
            id: privateSwitch
            objectName: "private"
            text: qsTr("Private")
            checked: root.editor.isPrivate
            onToggled: root.editor.isPrivate = checked
            contentItem: Column {
                leftPadding: privateSwitch.indicator.width + privateSwitch.spacing
                spacing: 1
                Label { text: qsTr("Private"); color: Brand.primary }
                Label {
                    text: qsTr("Only project members and admins can see it.")
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "cancel"
                text: qsTr("Cancel")
                onClicked: root.editor.cancel()
            }
            BrandButton {
                objectName: "save"
                text: root.editor.saveTitle
                enabled: !root.editor.saving
                onClicked: root.editor.save()
            }
        }
    }
}
