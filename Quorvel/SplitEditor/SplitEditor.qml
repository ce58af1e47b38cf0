import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The parts of a split entry, one row each: the project button (a project
// picker in a popover), the percent, the part's own description while the
// split is described per project, and remove. Every change is written back
// into `parts` (maps of projectId, taskId, isBillable, percent, optional
// description, name, color); `errors` holds a message per part index.
ColumnLayout {
    id: root

    required property QtObject tracker
    property var parts: []
    property real seconds: 0
    property bool running: false
    property var errors: ({})
    property var splitError
    property var descriptionFocus
    property var onDescribeAllAsOne

    readonly property bool perProject: root.parts.length >= 2
        && root.parts.some(p => p.description !== undefined && p.description !== null)

    objectName: "SplitEditor"
    spacing: 6

    function replaced(index, change) {
        const list = root.parts.map(p => Object.assign({}, p))
        Object.assign(list[index], change)
        return list
    }

    function minutesOf(percent) {
        const total = Math.max(0, Math.round(root.seconds / 60))
        return Math.round(total * percent / 100)
    }

    Repeater {
        model: root.parts
        delegate: ColumnLayout {
            id: row
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Button {
                    id: projectButton
                    objectName: "partProject" + row.index
                    Layout.fillWidth: true
                    flat: true
                    Accessible.name: row.modelData.name.length > 0 ? "Project: " + row.modelData.name : "Choose project"
                    contentItem: RowLayout {
                        spacing: 6
                        ProjectDot {
                            size: 8
                            color: row.modelData.color.length > 0 ? row.modelData.color : "#808080"
                            visible: row.modelData.name.length > 0
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.name.length > 0 ? row.modelData.name : "No project"
                            color: row.modelData.name.length > 0 ? Brand.primary : Brand.secondary
                            elide: Text.ElideRight
                        }
                        SymbolIcon { name: "chevron.up.chevron.down"; size: 11; color: Brand.secondary }
                    }
                    background: Rectangle {
                        radius: 6
                        color: palette.base
                        border.color: Brand.separator
                    }
                    onClicked: picker.open()

                    Popup {
                        id: picker
                        y: projectButton.height + 4
                        width: 340
                        height: 380
                        padding: 0
                        focus: true
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                        contentItem: Loader {
                            active: picker.visible
                            sourceComponent: ProjectPicker {
                                tracker: root.tracker
                                projectId: row.modelData.projectId
                                taskId: row.modelData.taskId
                                onChange: (projectId, taskId) => {
                                    root.parts = root.replaced(row.index, { projectId: projectId, taskId: taskId })
                                    picker.close()
                                }
                                onDismissRequested: picker.close()
                            }
                        }
                    }
                }

                TextField {
                    objectName: "partPercent" + row.index
                    Layout.preferredWidth: 56
                    horizontalAlignment: TextInput.AlignRight
                    text: row.modelData.percent
                    validator: IntValidator { bottom: 0; top: 100 }
                    Accessible.name: "Percent"
                    onEditingFinished: {
                        const value = parseInt(text)
                        if (!isNaN(value) && value !== row.modelData.percent)
                            root.parts = root.replaced(row.index, { percent: value })
                    }
                }
                Label { text: "%"; color: Brand.secondary }
                Label {
                    Layout.preferredWidth: 48
                    horizontalAlignment: Text.AlignRight
                    text: {
                        const minutes = root.minutesOf(row.modelData.percent)
                        return Math.floor(minutes / 60) + ":" + String(minutes % 60).padStart(2, "0")
                    }
                    font.family: "DejaVu Sans"
                    color: Brand.secondary
                }
                ToolButton {
                    objectName: "removePart" + row.index
                    icon.name: "list-remove-symbolic"
                    Accessible.name: "Remove"
                    onClicked: root.parts = root.parts.filter((p, i) => i !== row.index)
                }
            }

            TextField {
                objectName: "partDescription" + row.index
                visible: root.perProject
                Layout.fillWidth: true
                placeholderText: "Description for this project"
                text: row.modelData.description !== undefined && row.modelData.description !== null
                      ? row.modelData.description : ""
                focus: root.descriptionFocus === row.index
                onEditingFinished: {
                    if (text !== (row.modelData.description ?? ""))
                        root.parts = root.replaced(row.index, { description: text })
                }
            }

            Label {
                visible: root.errors[String(row.index)] !== undefined
                text: root.errors[String(row.index)] ?? ""
                color: Brand.red
                font.pixelSize: Brand.calloutSize
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    RowLayout {
        spacing: 12
        BrandLinkButton {
            objectName: "describeAllAsOne"
            visible: root.perProject
            text: "One Description for All"
            font.pixelSize: Brand.calloutSize
            onClicked: if (root.onDescribeAllAsOne) root.onDescribeAllAsOne()
        }
    }

    Label {
        visible: typeof root.splitError === "string" && root.splitError.length > 0
        text: visible ? root.splitError : ""
        color: Brand.red
        font.pixelSize: Brand.calloutSize
    }
}
