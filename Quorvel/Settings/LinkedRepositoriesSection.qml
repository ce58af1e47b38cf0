import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Linked repositories": every placed repository with its project (or No
// Project) and its branch rules. The project button opens the project
// picker under it; right click or the Menu key opens Unlink and Ignore
// Repository.
SettingsSection {
    id: root

    required property GeneralSettingsModel general

    header: qsTr("Linked repositories")
    footer: qsTr("Where each repository's work goes; No Project unlinks it, and Ignore Repository leaves its work out of Quorvel. Branches can go to another project, e.g. a client's branches in a monorepo.")

    Repeater {
        model: root.general.linkedRows
        SettingsRow {
            id: row
            required property string key
            required property string name
            required property string identity
            required property string projectId
            required property string projectName
            required property string projectColor
            required property string summary
            required property int ruleCount
            required property bool hasProject
            readonly property bool projectKnown: projectName.length > 0

            objectName: "linked-" + name
            label: name
            secondLine: summary

            function openMenu() {
                menu.popup(projectButton, 0, projectButton.height)
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: row.openMenu()
            }

            Button {
                id: projectButton
                objectName: "projectButton"
                focusPolicy: Qt.StrongFocus
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Where ") + row.name + qsTr("'s agent work goes. Choose No project to unlink it.")
                Accessible.name: row.name + ": " + (row.projectKnown ? row.projectName : qsTr("no project"))
                Keys.onMenuPressed: row.openMenu()
                contentItem: RowLayout {
                    spacing: 6
                    ProjectDot {
                        visible: row.projectKnown
                        color: row.projectColor
                        size: 9
                    }
                    Label {
                        text: row.projectKnown ? row.projectName : qsTr("No Project")
                        textFormat: Text.PlainText
                        color: row.projectKnown ? Brand.primary : Brand.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.maximumWidth: 160
                    }
                    SymbolIcon {
                        name: "chevron.up.chevron.down"
                        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.35)
                        size: 10
                    }
                }
                onClicked: root.general.choosingProject = row.key

                Popup {
                    id: popover
                    objectName: "projectPopover"
                    // Named as the button that opens it.
                    Component.onCompleted: popover.contentItem.parent.Accessible.name = Qt.binding(() => projectButton.Accessible.name)
                    y: projectButton.height + 4
                    width: 340
                    height: 380
                    padding: 0
                    focus: true
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    onClosed: if (root.general.choosingProject === row.key) root.general.choosingProject = null
                    Connections {
                        target: root.general
                        function onChoosingProjectChanged() {
                            if (root.general.choosingProject === row.key)
                                popover.open()
                            else
                                popover.close()
                        }
                    }
                    background: Rectangle {
                        radius: 8
                        color: palette.window
                        border.color: Brand.separator
                    }
                    contentItem: Loader {
                        active: popover.visible
                        sourceComponent: ProjectPicker {
                            objectName: "projectPicker"
                            tracker: ScreenEnvironment.app.tracker
                            projectId: row.hasProject ? row.projectId : null
                            taskId: null
                            choosingAnew: false
                            offersIgnore: true
                            placeholder: root.general.projectPlaceholder(row.name)
                            taken: (projectId, taskId) => taskId !== null
                            onIgnore: root.general.ignore(row.key)
                            onDismissRequested: popover.close()
                            // Choices go to the tab's model, which outlives this picker.
                            Component.onCompleted: root.general.attachLinkPicker(pickerModel, row.key)
                        }
                    }
                }
            }

            BranchRulesButton {
                visible: row.hasProject
                shortForm: true
                repository: ({ key: row.key, name: row.name, identity: row.identity, ruleCount: row.ruleCount })
                onEdit: root.general.editBranchRules(row.key)
            }

            Menu {
                id: menu
                MenuItem {
                    objectName: "unlinkItem"
                    text: qsTr("Unlink")
                    visible: row.hasProject
                    // A hidden item takes no keys either.
                    enabled: row.hasProject
                    height: visible ? implicitHeight : 0
                    palette.windowText: Brand.red
                    onTriggered: root.general.unlink(row.key)
                }
                MenuItem {
                    objectName: "ignoreItem"
                    text: qsTr("Ignore Repository")
                    onTriggered: root.general.ignore(row.key)
                }
            }
        }
    }
}
