import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The filter strip above a report: the member (admins only), project,
// client and tag menus, the billable menu, the description field and
// "Clear Filters" in a wrapping row, and the rounding menu at the trailing
// edge. Every choice goes through ReportFiltersModel, which writes the
// reports state's settings.
Item {
    id: root
    objectName: "ReportFilters"

    required property Tracker tracker
    required property QtObject reportsState
    readonly property ReportFiltersModel filters: filtersModel

    implicitWidth: 600
    implicitHeight: Math.max(flow.implicitHeight, roundingButton.implicitHeight)

    ReportFiltersModel {
        id: filtersModel
        tracker: root.tracker
        reportsState: root.reportsState
    }

    FlowLayout {
        id: flow
        objectName: "flow"
        anchors.left: parent.left
        anchors.top: parent.top
        width: Math.max(0, root.width - roundingButton.implicitWidth - 8)
        spacing: 2
        lineSpacing: 4

        FilterMenu {
            objectName: "memberMenu"
            visible: filtersModel.showsMemberMenu
            label: qsTr("Member")
            sections: filtersModel.memberSections
            selected: filtersModel.memberIds
            onChange: (ids) => filtersModel.chooseMembers(ids)
        }
        FilterMenu {
            objectName: "projectMenu"
            label: qsTr("Project")
            sections: filtersModel.projectSections
            selected: filtersModel.projectIds
            onChange: (ids) => filtersModel.chooseProjects(ids)
        }
        FilterMenu {
            objectName: "clientMenu"
            label: qsTr("Client")
            sections: filtersModel.clientSections
            selected: filtersModel.clientIds
            onChange: (ids) => filtersModel.chooseClients(ids)
        }
        FilterMenu {
            objectName: "tagMenu"
            label: qsTr("Tag")
            sections: filtersModel.tagSections
            selected: filtersModel.tagIds
            onChange: (ids) => filtersModel.chooseTags(ids)
        }

        FieldButton {
            id: billableButton
            objectName: "billableMenu"
            Accessible.name: filtersModel.billableText
            contentItem: FilterLabel {
                text: filtersModel.billableText
                active: filtersModel.billableActive
            }
            onClicked: billableMenu.popup(billableButton, 0, billableButton.height + 4)

            Menu {
                id: billableMenu
                objectName: "billableMenuPopup"
                MenuSectionTitle { text: qsTr("Billable") }
                Instantiator {
                    model: filtersModel.billableRows
                    onObjectAdded: (index, object) => billableMenu.insertItem(index + 1, object)
                    onObjectRemoved: (index, object) => billableMenu.removeItem(object)
                    delegate: MenuItem {
                        required property var modelData
                        text: modelData.title
                        checkable: true
                        checked: filtersModel.billable === modelData.value
                        onTriggered: {
                            filtersModel.chooseBillable(modelData.value)
                            checked = Qt.binding(() => filtersModel.billable === modelData.value)
                        }
                    }
                }
            }
        }

        TextField {
            id: descriptionField
            objectName: "descriptionField"
            width: 170
            implicitWidth: 170
            placeholderText: qsTr("Description")
            Accessible.name: qsTr("Description contains")
            text: filtersModel.description
            onTextEdited: filtersModel.description = text
            Keys.onReturnPressed: filtersModel.commitDescription()
            Keys.onEnterPressed: filtersModel.commitDescription()
        }

        Item {
            visible: filtersModel.canClear
            implicitWidth: clearButton.implicitWidth + 6
            implicitHeight: clearButton.implicitHeight
            BrandLinkButton {
                id: clearButton
                objectName: "clearFilters"
                x: 6
                text: qsTr("Clear Filters")
                font.pixelSize: Brand.calloutSize
                onClicked: filtersModel.clearFilters()
            }
        }
    }

    FieldButton {
        id: roundingButton
        objectName: "roundingMenu"
        anchors.right: parent.right
        y: flow.firstLineCenter !== undefined ? flow.firstLineCenter - height / 2 : 0
        Accessible.name: filtersModel.roundingText
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: qsTr("Rounds each entry's duration in the report; the entries themselves stay as they are.")
        contentItem: FilterLabel {
            text: filtersModel.roundingText
            systemImage: "arrow.up.and.down.text.horizontal"
            active: filtersModel.roundingActive
        }
        onClicked: roundingMenu.popup(roundingButton, roundingButton.width - roundingMenu.width,
                                      roundingButton.height + 4)

        Menu {
            id: roundingMenu
            objectName: "roundingMenuPopup"
            MenuSectionTitle { text: qsTr("Rounding") }
            Instantiator {
                model: filtersModel.roundingRows
                onObjectAdded: (index, object) => roundingMenu.insertItem(index + 1, object)
                onObjectRemoved: (index, object) => roundingMenu.removeItem(object)
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.title
                    checkable: true
                    checked: filtersModel.rounding === modelData.value
                    onTriggered: {
                        filtersModel.chooseRounding(modelData.value)
                        checked = Qt.binding(() => filtersModel.rounding === modelData.value)
                    }
                }
            }
            MenuSeparator {}
            MenuSectionTitle { text: qsTr("To") }
            Instantiator {
                model: filtersModel.stepRows
                onObjectAdded: (index, object) => roundingMenu.addItem(object)
                onObjectRemoved: (index, object) => roundingMenu.removeItem(object)
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.title
                    enabled: filtersModel.canPickStep
                    checkable: true
                    checked: filtersModel.roundTo === modelData.value
                    onTriggered: {
                        filtersModel.chooseStep(modelData.value)
                        checked = Qt.binding(() => filtersModel.roundTo === modelData.value)
                    }
                }
            }
        }
    }
}
