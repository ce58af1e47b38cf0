import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The detailed tab: the totals strip, then a card with the sort headers,
// one row per entry of the page (wide columns, or a compact block below the
// width the model names), the empty line, and the pager. The card's content
// width goes to the model, which chooses the layout.
ScrollView {
    id: root
    objectName: "DetailedReportView"

    required property Tracker tracker
    required property QtObject reportsState
    readonly property DetailedReportViewModel detailed: detailedModel

    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    DetailedReportViewModel {
        id: detailedModel
        tracker: root.tracker
        reportsState: root.reportsState
    }

    SystemPalette { id: systemPalette; colorGroup: SystemPalette.Active }

    // The header of a sort key: {key, title, active, ascending, accessibleName}.
    function header(key) {
        for (const h of detailedModel.sortHeaders)
            if (h.key === key) return h
        return null
    }

    Item {
        implicitWidth: root.availableWidth
        implicitHeight: column.implicitHeight + 40

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 16

            ReportTotalsView {
                Layout.fillWidth: true
                figures: detailedModel.figures
            }

            Rectangle {
                id: card
                objectName: "tableCard"
                Layout.fillWidth: true
                implicitHeight: table.implicitHeight + 32
                radius: 12
                color: systemPalette.base
                border.color: Brand.separator
                border.width: 1

                ColumnLayout {
                    id: table
                    x: 16
                    y: 16
                    width: card.width - 32
                    spacing: 0
                    onWidthChanged: detailedModel.width = width
                    Component.onCompleted: detailedModel.width = width

                    // ---- Wide header ----
                    RowLayout {
                        objectName: "wideHeader"
                        visible: !detailedModel.compact
                        Layout.fillWidth: true
                        Layout.bottomMargin: 6
                        spacing: 12
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); info: root.header("description"); Layout.fillWidth: true }
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); info: root.header("project"); Layout.preferredWidth: 170 }
                        SortHeader {
                            onSort: (key) => detailedModel.sortBy(key)
                            visible: detailedModel.showsMember
                            info: root.header("user")
                            Layout.preferredWidth: 130
                        }
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); info: root.header("date"); Layout.preferredWidth: 150 }
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); info: root.header("duration"); Layout.preferredWidth: 80; trailing: true }
                        HeaderText {
                            visible: detailedModel.showsAmount
                            text: qsTr("Amount")
                            Layout.preferredWidth: 90
                            horizontalAlignment: Text.AlignRight
                        }
                    }

                    // ---- Compact header ----
                    RowLayout {
                        objectName: "compactHeader"
                        visible: detailedModel.compact
                        Layout.fillWidth: true
                        Layout.bottomMargin: 6
                        spacing: 14
                        HeaderText { text: qsTr("Sort by") }
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); info: root.header("date") }
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); info: root.header("description") }
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); info: root.header("project") }
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); visible: detailedModel.showsMember; info: root.header("user") }
                        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                        SortHeader { onSort: (key) => detailedModel.sortBy(key); info: root.header("duration"); Layout.preferredWidth: 80; trailing: true }
                        HeaderText {
                            visible: detailedModel.showsAmount
                            text: qsTr("Amount")
                            Layout.preferredWidth: 90
                            horizontalAlignment: Text.AlignRight
                        }
                    }

                    Separator {}

                    Text {
                        textFormat: Text.PlainText
                        objectName: "emptyDetailed"
                        visible: detailedModel.isEmpty
                        Layout.fillWidth: true
                        Layout.topMargin: 40
                        Layout.bottomMargin: 40
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: detailedModel.emptyText
                        font.pixelSize: Brand.bodySize
                        color: Brand.secondary
                    }

                    // The rows stack as tall as each one's content turns out:
                    // a row's tag line and wrapped description settle after
                    // the row is first placed.
                    Column {
                        id: rowStack
                        objectName: "detailedRows"
                        Layout.fillWidth: true

                    Repeater {
                        model: detailedModel.rows
                        delegate: ColumnLayout {
                            id: entry
                            required property string entryId
                            required property string description
                            required property bool noDescription
                            required property bool hasProject
                            required property string projectName
                            required property string projectColor
                            required property string projectDetail
                            required property string day
                            required property string times
                            required property string duration
                            required property string amount
                            required property bool billable
                            required property var tags
                            required property string userName

                            objectName: "entry-" + entryId
                            width: rowStack.width
                            spacing: 0

                            // ---- Wide row ----
                            RowLayout {
                                objectName: "wideRow"
                                visible: !detailedModel.compact
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                Layout.bottomMargin: 8
                                spacing: 12
                                Accessible.role: Accessible.Row
                                Accessible.name: [entry.description, entry.hasProject ? entry.projectName : qsTr("No project"),
                                                  entry.day, entry.times, entry.duration].join(", ")

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignTop
                                    spacing: 3
                                    DescriptionText { text: entry.description; placeholder: entry.noDescription; Layout.fillWidth: true }
                                    Row {
                                        visible: entry.billable || entry.tags.length > 0
                                        spacing: 4
                                        BillableSign { visible: entry.billable }
                                        Repeater {
                                            model: entry.tags
                                            delegate: TagChip { required property string modelData; name: modelData }
                                        }
                                    }
                                }
                                ProjectTexts {
                                    hasProject: entry.hasProject
                                    name: entry.projectName
                                    dotColor: entry.projectColor
                                    detail: entry.projectDetail
                                    Layout.preferredWidth: 170
                                    Layout.maximumWidth: 170
                                    Layout.alignment: Qt.AlignTop
                                    stacked: true
                                }
                                Text {
                                    visible: detailedModel.showsMember
                                    Layout.preferredWidth: 130
                                    Layout.alignment: Qt.AlignTop
                                    text: entry.userName
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: Brand.bodySize
                                    color: Brand.primary
                                }
                                ColumnLayout {
                                    Layout.preferredWidth: 150
                                    Layout.maximumWidth: 150
                                    Layout.alignment: Qt.AlignTop
                                    spacing: 1
                                    Text {
                                        textFormat: Text.PlainText
                                        text: entry.day
                                        font.family: "DejaVu Sans"
                                        font.pixelSize: Brand.calloutSize
                                        color: Brand.primary
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: entry.times
                                        font.family: "DejaVu Sans"
                                        font.pixelSize: Brand.captionSize
                                        color: Brand.secondary
                                    }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.preferredWidth: 80
                                    Layout.alignment: Qt.AlignTop
                                    horizontalAlignment: Text.AlignRight
                                    text: entry.duration
                                    font.family: "DejaVu Sans"
                                    font.pixelSize: Brand.calloutSize
                                    color: Brand.primary
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    visible: detailedModel.showsAmount
                                    Layout.preferredWidth: 90
                                    Layout.alignment: Qt.AlignTop
                                    horizontalAlignment: Text.AlignRight
                                    text: entry.amount
                                    font.family: "DejaVu Sans"
                                    font.pixelSize: Brand.calloutSize
                                    color: Brand.primary
                                }
                            }

                            // ---- Compact row ----
                            RowLayout {
                                objectName: "compactRow"
                                visible: detailedModel.compact
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                Layout.bottomMargin: 8
                                spacing: 12
                                Accessible.role: Accessible.Row
                                Accessible.name: [entry.description, entry.hasProject ? entry.projectName : qsTr("No project"),
                                                  entry.day, entry.times, entry.duration].join(", ")

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignTop
                                    spacing: 4
                                    DescriptionText { text: entry.description; placeholder: entry.noDescription; Layout.fillWidth: true }
                                    ProjectTexts {
                                        Layout.fillWidth: true
                                        stacked: false
                                        hasProject: entry.hasProject
                                        name: entry.projectName
                                        dotColor: entry.projectColor
                                        detail: entry.projectDetail
                                    }
                                    FlowLayout {
                                        objectName: "detailsLine"
                                        Layout.fillWidth: true
                                        spacing: 6
                                        lineSpacing: 4
                                        Text {
                                            textFormat: Text.PlainText
                                            text: entry.day + " · " + entry.times
                                            font.family: "DejaVu Sans"
                                            font.pixelSize: Brand.captionSize
                                            color: Brand.secondary
                                        }
                                        Text {
                                            visible: detailedModel.showsMember
                                            text: entry.userName
                                            textFormat: Text.PlainText
                                            font.pixelSize: Brand.captionSize
                                            color: Brand.secondary
                                        }
                                        BillableSign { visible: entry.billable }
                                        Repeater {
                                            model: entry.tags
                                            delegate: TagChip { required property string modelData; name: modelData }
                                        }
                                    }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.preferredWidth: 80
                                    Layout.alignment: Qt.AlignTop
                                    horizontalAlignment: Text.AlignRight
                                    text: entry.duration
                                    font.family: "DejaVu Sans"
                                    font.pixelSize: Brand.calloutSize
                                    color: Brand.primary
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    visible: detailedModel.showsAmount
                                    Layout.preferredWidth: 90
                                    Layout.alignment: Qt.AlignTop
                                    horizontalAlignment: Text.AlignRight
                                    text: entry.amount
                                    font.family: "DejaVu Sans"
                                    font.pixelSize: Brand.calloutSize
                                    color: Brand.primary
                                }
                            }
                            Separator {}
                        }
                    }
                    }

                    // ---- Pager ----
                    RowLayout {
                        objectName: "pager"
                        visible: detailedModel.hasPager
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        spacing: 8
                        Text {
                            textFormat: Text.PlainText
                            objectName: "pagerRange"
                            text: detailedModel.rangeText
                            font.pixelSize: Brand.calloutSize
                            color: Brand.secondary
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            objectName: "previousPage"
                            implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
                            enabled: detailedModel.canGoBack
                            Accessible.name: qsTr("Previous")
                            contentItem: Row {
                                spacing: 4
                                SymbolIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron.left"
                                    size: 10
                                    color: parent.parent.enabled ? Brand.primary : Brand.secondary
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: qsTr("Previous")
                                    font.pixelSize: Brand.calloutSize
                                    color: parent.parent.enabled ? Brand.primary : Brand.secondary
                                }
                            }
                            onClicked: detailedModel.goBack()
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "pagerPage"
                            text: detailedModel.pageText
                            font.family: "DejaVu Sans"
                            font.pixelSize: Brand.calloutSize
                            color: Brand.primary
                        }
                        Button {
                            objectName: "nextPage"
                            implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
                            enabled: detailedModel.canGoOn
                            Accessible.name: qsTr("Next")
                            contentItem: Row {
                                spacing: 4
                                Text {
                                    textFormat: Text.PlainText
                                    text: qsTr("Next")
                                    font.pixelSize: Brand.calloutSize
                                    color: parent.parent.enabled ? Brand.primary : Brand.secondary
                                }
                                SymbolIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron.right"
                                    size: 10
                                    color: parent.parent.enabled ? Brand.primary : Brand.secondary
                                }
                            }
                            onClicked: detailedModel.goOn()
                        }
                    }
                }
            }
        }
    }

    // A sort header: the title and, when active, the direction's chevron.
    component SortHeader: AbstractButton {
        id: sortHeader
        property var info: null
        property bool trailing: false
        objectName: info ? "sort-" + info.key : ""
        Accessible.name: info ? info.accessibleName : ""
        Accessible.onPressAction: AccessiblePress.click(sortHeader)
        implicitWidth: headerRow.implicitWidth
        implicitHeight: headerRow.implicitHeight
        signal sort(string key)
        onClicked: if (info) sort(info.key)
        contentItem: Item {}
        Row {
            id: headerRow
            anchors.right: sortHeader.trailing ? parent.right : undefined
            spacing: 3
            Text {
                textFormat: Text.PlainText
                text: sortHeader.info ? sortHeader.info.title : ""
                font.pixelSize: Brand.captionSize
                font.weight: Font.Medium
                color: sortHeader.info && sortHeader.info.active ? Brand.primary : Brand.secondary
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: sortHeader.info !== null && sortHeader.info.active
                name: sortHeader.info && sortHeader.info.ascending ? "chevron.up" : "chevron.down"
                size: Brand.caption2Size
                color: Brand.primary
            }
        }
    }

    component HeaderText: Text {
        textFormat: Text.PlainText
        font.pixelSize: Brand.captionSize
        font.weight: Font.Medium
        color: Brand.secondary
    }

    component Separator: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Brand.separator
    }

    component BillableSign: SymbolIcon {
        name: "dollarsign"
        size: Brand.captionSize
        color: Brand.secondary
        ToolTip.visible: signArea.containsMouse
        ToolTip.text: qsTr("Billable")
        MouseArea { id: signArea; anchors.fill: parent; hoverEnabled: true }
    }

    component DescriptionText: Text {
        // "No description": in the secondary colour.
        property bool placeholder: false
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: Brand.bodySize
        color: placeholder ? Brand.secondary : Brand.primary
    }

    // The project's dot, name and task or client; "No project" without one.
    component ProjectTexts: Item {
        id: projectTexts
        property bool hasProject: false
        property string name
        property string dotColor
        property string detail
        // The name above the task or client (wide), or on one line (compact).
        property bool stacked: true
        implicitWidth: hasProject ? projectRow.implicitWidth : noProject.implicitWidth
        implicitHeight: hasProject ? projectRow.implicitHeight : noProject.implicitHeight
        RowLayout {
            id: projectRow
            width: projectTexts.width
            spacing: 5
            visible: projectTexts.hasProject
            ProjectDot {
                Layout.alignment: projectTexts.stacked ? Qt.AlignTop : Qt.AlignVCenter
                Layout.topMargin: projectTexts.stacked ? 4 : 0
                color: projectTexts.dotColor
                size: 9
            }
            GridLayout {
                Layout.fillWidth: true
                columns: projectTexts.stacked ? 1 : 3
                rowSpacing: 1
                columnSpacing: 5
                Text {
                    objectName: "projectName"
                    // Stacked, the name takes the column's width and elides
                    // only past it; on one line it keeps its own width, so
                    // the task or client follows it.
                    Layout.fillWidth: projectTexts.stacked
                    Layout.maximumWidth: projectTexts.stacked ? 100000 : implicitWidth
                    text: projectTexts.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: projectTexts.stacked ? Brand.bodySize : Brand.calloutSize
                    color: Brand.primary
                }
                Text {
                    visible: projectTexts.detail.length > 0
                    Layout.fillWidth: true
                    text: projectTexts.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: projectTexts.stacked ? Brand.captionSize : Brand.calloutSize
                    color: Brand.secondary
                }
                // On one line, the texts keep to the leading edge.
                Item {
                    visible: !projectTexts.stacked && projectTexts.detail.length === 0
                    Layout.fillWidth: true
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            id: noProject
            visible: !projectTexts.hasProject
            text: qsTr("No project")
            font.pixelSize: projectTexts.stacked ? Brand.bodySize : Brand.calloutSize
            color: Brand.secondary
        }
    }
}
