import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The branch-rules sheet of one repository: one row per rule (pattern,
// project and task, remove), "Add Rule", the project of the other branches,
// the recent branches as the unsaved form would place them, and the footer
// with the validation message, "Cancel" and "Save". `dismissed` asks the
// presenting screen to close the sheet.
Item {
    id: root
    objectName: "BranchRulesEditor"

    // {key, name, identity, origin}
    required property var repository
    required property Tracker tracker
    required property QtObject splits
    property var rules: null
    readonly property BranchRulesEditorModel editor: editorModel
    // The sheet's title, which its host names the sheet by.
    readonly property string sheetTitle: qsTr("Different Projects by Branch")
    signal dismissed()

    implicitWidth: 560
    implicitHeight: column.implicitHeight
    focus: true

    BranchRulesEditorModel {
        id: editorModel
        desktop: ScreenEnvironment.desktop
        onRuleAdded: (key) => Qt.callLater(() => {
            const field = root.patternField(key)
            if (field) field.forceActiveFocus()
        })
        onFinished: root.dismissed()
    }
    Component.onCompleted: editorModel.begin(root.repository, root.tracker, root.splits)

    Keys.onEscapePressed: (event) => { event.accepted = true; root.dismissed() }
    Keys.onReturnPressed: (event) => { event.accepted = true; if (editorModel.canSave) editorModel.save() }

    function patternField(key) {
        for (let i = 0; i < ruleRepeater.count; ++i) {
            const row = ruleRepeater.itemAt(i)
            if (row && row.ruleKey === key) return row.field
        }
        return null
    }

    // The project button of a row and its picker.
    component ProjectButton: Button {
        id: button
        required property string rowKey
        required property bool found
        required property string projectName
        required property string projectColor
        property string taskName: ""
        required property string placeholder
        required property bool forRule
        objectName: "projectButton"
        Layout.minimumWidth: 180
        // Named as it reads: the project (and task), else "Choose Project".
        Accessible.name: found ? projectName + (taskName.length > 0 ? " \u00B7 " + taskName : "") : qsTr("Choose Project")
        contentItem: RowLayout {
            spacing: 6
            ProjectDot {
                visible: button.found
                color: button.projectColor
                size: 9
            }
            Label {
                text: button.found ? button.projectName : qsTr("Choose Project")
                textFormat: Text.PlainText
                color: button.found ? Brand.primary : Brand.secondary
                elide: Text.ElideRight
                Layout.maximumWidth: 150
            }
            Label {
                visible: button.found && button.taskName.length > 0
                text: "\u00B7 " + button.taskName
                textFormat: Text.PlainText
                color: Brand.secondary
                elide: Text.ElideRight
            }
            Item { Layout.fillWidth: true }
            SymbolIcon {
                name: "chevron.up.chevron.down"
                color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.35)
                size: 10
            }
        }
        onClicked: popover.open()
        Popup {
            id: popover
            y: -height - 4
            width: 340
            height: 380
            padding: 0
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            // Named as the button that opens it.
            Component.onCompleted: popover.contentItem.parent.Accessible.name = Qt.binding(() => button.Accessible.name)
            background: Rectangle {
                radius: 8
                color: palette.window
                border.color: Brand.separator
            }
            contentItem: Loader {
                active: popover.visible
                sourceComponent: ProjectPicker {
                    tracker: root.tracker
                    projectId: editorModel.projectOf(button.rowKey)
                    taskId: button.forRule ? editorModel.taskOf(button.rowKey) : null
                    choosingAnew: false
                    placeholder: button.placeholder
                    taken: button.forRule ? (projectId, taskId) => projectId === null
                                          : (projectId, taskId) => projectId === null || taskId !== null
                    onDismissRequested: popover.close()
                    // Choices go to the editor's model, which outlives this picker.
                    Component.onCompleted: editorModel.attachPicker(pickerModel, button.rowKey, button.forRule)
                }
            }
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 24
            Layout.bottomMargin: 20
            spacing: 0

            Label {
                text: root.sheetTitle
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            RowLayout {
                Layout.topMargin: 4
                spacing: 8
                Label {
                    text: editorModel.repositoryName
                    textFormat: Text.PlainText
                    font.weight: Font.Medium
                }
                Label {
                    visible: editorModel.repositoryOrigin.length > 0
                    Layout.fillWidth: true
                    text: editorModel.repositoryOrigin
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.7)
                    font.pixelSize: Brand.captionSize + 1
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: qsTr("Work on branches that match a rule goes to its project. A session counts when all of its branches match; the first rule that matches wins. Use * for any characters, as in acme/* or ACME-*.")
                wrapMode: Text.Wrap
                color: Brand.secondary
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 8

                Repeater {
                    id: ruleRepeater
                    model: editorModel.rules
                    delegate: RowLayout {
                        id: ruleRow
                        required property string ruleKey
                        required property string pattern
                        required property bool hasProject
                        required property string projectName
                        required property string projectColor
                        required property string taskName
                        required property string removeLabel
                        readonly property alias field: patternField
                        objectName: "ruleRow"
                        spacing: 10

                        TextField {
                            id: patternField
                            objectName: "patternField"
                            Layout.preferredWidth: 170
                            placeholderText: "acme/*"
                            font.family: "monospace"
                            text: ruleRow.pattern
                            Accessible.name: qsTr("Branches")
                            onTextEdited: editorModel.setPattern(ruleRow.ruleKey, text)
                        }
                        SymbolIcon {
                            name: "arrow.right"
                            color: Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.7)
                            size: 12
                        }
                        ProjectButton {
                            rowKey: ruleRow.ruleKey
                            found: ruleRow.hasProject
                            projectName: ruleRow.projectName
                            projectColor: ruleRow.projectColor
                            taskName: ruleRow.taskName
                            placeholder: qsTr("Which project and task are these branches for?")
                            forRule: true
                        }
                        ToolButton {
                            objectName: "removeRuleButton"
                            flat: true
                            Accessible.name: ruleRow.removeLabel
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Remove this rule")
                            contentItem: SymbolIcon {
                                name: "minus.circle"
                                color: Brand.secondary
                                size: 14
                            }
                            onClicked: editorModel.removeRule(ruleRow.ruleKey)
                        }
                    }
                }
                BrandLinkButton {
                    id: addRule
                    objectName: "addRuleButton"
                    text: qsTr("Add Rule")
                    leftPadding: 16
                    enabled: editorModel.canAddRule
                    onClicked: editorModel.addRule()
                    SymbolIcon {
                        objectName: "addRuleSymbol"
                        anchors.verticalCenter: parent.verticalCenter
                        name: "plus"
                        size: 11
                        color: addRule.enabled ? Brand.brandText : Brand.secondary
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    implicitHeight: 1
                    color: Brand.separator
                }
                RowLayout {
                    spacing: 10
                    Label {
                        Layout.preferredWidth: 170
                        text: qsTr("Other branches")
                        color: Brand.secondary
                    }
                    SymbolIcon {
                        name: "arrow.right"
                        color: Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.7)
                        size: 12
                    }
                    ProjectButton {
                        objectName: "otherProjectButton"
                        rowKey: "other"
                        found: editorModel.hasOtherProject
                        projectName: editorModel.otherProjectName
                        projectColor: editorModel.otherProjectColor
                        placeholder: qsTr("Which project are the other branches for?")
                        forRule: false
                    }
                }
            }

            Rectangle {
                objectName: "recentBranches"
                visible: previewRepeater.count > 0
                Layout.fillWidth: true
                Layout.topMargin: 18
                implicitHeight: previewColumn.implicitHeight + 24
                radius: 8
                color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.03)
                ColumnLayout {
                    id: previewColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6
                    Label {
                        text: qsTr("Recent branches")
                        color: Brand.secondary
                        font.pixelSize: Brand.captionSize + 1
                        font.weight: Font.DemiBold
                    }
                    Repeater {
                        id: previewRepeater
                        model: editorModel.preview
                        delegate: RowLayout {
                            id: previewRow
                            required property string branch
                            required property bool found
                            required property string projectName
                            required property string projectColor
                            required property string taskName
                            required property bool rule
                            spacing: 6
                            Accessible.role: Accessible.StaticText
                            Accessible.name: branch + " " + (found ? projectName : qsTr("No project"))
                            Label {
                                text: previewRow.branch
                                textFormat: Text.PlainText
                                font.family: "monospace"
                                font.pixelSize: Brand.calloutSize
                                elide: Text.ElideMiddle
                                Layout.maximumWidth: 200
                            }
                            SymbolIcon {
                                name: "arrow.right"
                                color: Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.7)
                                size: 10
                            }
                            ProjectDot {
                                visible: previewRow.found
                                color: previewRow.projectColor
                                size: 8
                            }
                            Label {
                                text: previewRow.found ? previewRow.projectName : qsTr("No project")
                                textFormat: Text.PlainText
                                color: previewRow.found ? Brand.primary : Brand.secondary
                                font.pixelSize: Brand.calloutSize
                            }
                            Label {
                                visible: previewRow.found && previewRow.taskName.length > 0
                                text: "\u00B7 " + previewRow.taskName
                                textFormat: Text.PlainText
                                color: Brand.secondary
                                font.pixelSize: Brand.calloutSize
                            }
                            Label {
                                visible: previewRow.rule
                                text: qsTr("rule")
                                color: Brand.brandText
                                font.pixelSize: Brand.caption2Size
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
            }
        }

        // The rest of a taller sheet stays empty above the footer.
        Item { Layout.fillHeight: true }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Brand.separator
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 10
            Button {
                objectName: "unlinkButton"
                visible: editorModel.showsUnlink
                text: qsTr("Unlink Repository")
                palette.buttonText: Brand.red
                ToolTip.visible: hovered
                ToolTip.text: editorModel.unlinkHelp
                onClicked: editorModel.unlink()
            }
            Label {
                objectName: "problemText"
                visible: editorModel.problem.length > 0
                Layout.fillWidth: true
                text: editorModel.problem
                wrapMode: Text.Wrap
                color: Brand.secondary
                font.pixelSize: Brand.calloutSize
            }
            Item {
                visible: editorModel.problem.length === 0
                Layout.fillWidth: true
            }
            Button {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: root.dismissed()
            }
            BrandButton {
                objectName: "saveButton"
                controlSize: "large"
                text: qsTr("Save")
                enabled: editorModel.canSave
                onClicked: editorModel.save()
            }
        }
    }
}
