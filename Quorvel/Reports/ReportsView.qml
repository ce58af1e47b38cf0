import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The Reports section: a header with the subtitle, the tab picker, the
// range bar and the saved-report and export menus (on one row when it
// fits, else the range bar on a second line); the filters; and the tab's
// report with its loading and error states. Everything it shows and does
// comes from ReportsViewModel.
Item {
    id: root
    objectName: "ReportsView"

    required property Tracker tracker
    required property QtObject reportsState
    property string workspaceName

    readonly property ReportsViewModel viewModel: reports
    readonly property string subtitle: viewModel.subtitle

    implicitWidth: 900
    implicitHeight: 560

    ReportsViewModel {
        id: reports
        app: ScreenEnvironment.app
        tracker: root.tracker
    }

    Component.onCompleted: viewModel.shown()
    Component.onDestruction: viewModel.hidden()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.viewModel.state !== null

        // ---- Header ----
        Item {
            id: header
            objectName: "header"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            readonly property real rowHeight: Math.max(tabs.implicitHeight, rangeBar.implicitHeight,
                                                       actions.implicitHeight)
            // The one-row arrangement when its measured width fits.
            readonly property bool wide: tabs.implicitWidth + 10 + rangeBar.implicitWidth + 10
                                         + actions.implicitWidth <= width
            implicitHeight: subtitleLabel.implicitHeight + 8
                            + (wide ? rowHeight : rowHeight + 8 + rangeBar.implicitHeight)

            Label {
                id: subtitleLabel
                objectName: "subtitle"
                text: root.subtitle
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                color: Brand.secondary
            }

            Row {
                id: tabs
                objectName: "tabs"
                Accessible.role: Accessible.PageTabList
                Accessible.name: qsTr("Report")
                y: subtitleLabel.implicitHeight + 8 + (header.rowHeight - height) / 2
                spacing: 0
                Repeater {
                    model: root.viewModel ? root.viewModel.tabTitles : []
                    delegate: Button {
                        required property string modelData
                        required property int index
                        objectName: "tab-" + modelData
                        text: modelData
                        checkable: true
                        checked: root.viewModel.tabIndex === index
                        implicitHeight: 28
                        font.pixelSize: Brand.calloutSize
                        onClicked: {
                            root.viewModel.selectTabAt(index)
                            checked = Qt.binding(() => root.viewModel.tabIndex === index)
                        }
                    }
                }
            }

            Row {
                id: rangeBar
                objectName: "rangeBar"
                spacing: 2
                x: header.wide ? tabs.implicitWidth + 10 : 0
                y: header.wide ? subtitleLabel.implicitHeight + 8 + (header.rowHeight - height) / 2
                               : subtitleLabel.implicitHeight + 8 + header.rowHeight + 8

                Button {
                    id: previousButton
                    objectName: "previousRange"
                    implicitWidth: 28
                    implicitHeight: 28
                    Accessible.name: root.viewModel ? root.viewModel.previousHelp : ""
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: root.viewModel ? root.viewModel.previousHelp : ""
                    contentItem: SymbolIcon { name: "chevron.left"; size: 12 }
                    onClicked: root.viewModel.stepRange(-1)
                }

                MenuButton {
                    id: rangeMenu
                    objectName: "rangeMenu"
                    label: root.viewModel ? root.viewModel.rangeLabel : ""
                    systemImage: "calendar"
                    items: root.viewModel ? root.viewModel.rangeMenuItems : []
                    onChosen: (action) => root.viewModel.perform(action)

                    Popup {
                        id: rangePopup
                        objectName: "rangePopover"
                        // Named as the button that opens it.
                        Component.onCompleted: rangePopup.contentItem.parent.Accessible.name = Qt.binding(() => rangeMenu.label)
                        y: rangeMenu.height + 4
                        padding: 0
                        // The open popover has the keys: the picker's arrows and Return, and Escape closes it.
                        focus: true
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                        background: Rectangle {
                            radius: 8
                            color: palette.window
                            border.color: Brand.separator
                        }
                        contentItem: Loader {
                            active: rangePopup.visible
                            focus: true
                            sourceComponent: RangePicker {
                                tracker: root.tracker
                                weekly: root.viewModel.isWeekly
                                initialFrom: root.viewModel.rangeFrom
                                initialTo: root.viewModel.rangeTo
                                onPicked: (from, to) => root.viewModel.pickDays(from, to)
                            }
                        }
                        onClosed: if (root.viewModel) root.viewModel.choosingRange = false
                    }
                    Connections {
                        target: root.viewModel
                        function onChoosingRangeChanged() {
                            if (root.viewModel.choosingRange) rangePopup.open()
                            else rangePopup.close()
                        }
                    }
                }

                Button {
                    objectName: "nextRange"
                    implicitWidth: 28
                    implicitHeight: 28
                    Accessible.name: root.viewModel ? root.viewModel.nextHelp : ""
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: root.viewModel ? root.viewModel.nextHelp : ""
                    contentItem: SymbolIcon { name: "chevron.right"; size: 12 }
                    onClicked: root.viewModel.stepRange(1)
                }
            }

            Row {
                id: actions
                objectName: "actions"
                spacing: 10
                x: header.width - width
                y: subtitleLabel.implicitHeight + 8 + (header.rowHeight - height) / 2

                MenuButton {
                    objectName: "savedReportsMenu"
                    label: root.viewModel ? root.viewModel.savedReportsLabel : ""
                    systemImage: root.viewModel ? root.viewModel.savedReportsSymbol : "bookmark"
                    items: root.viewModel ? root.viewModel.savedMenuItems : []
                    onChosen: (action) => root.viewModel.perform(action)
                }
                MenuButton {
                    objectName: "exportMenu"
                    label: root.viewModel ? root.viewModel.exportLabel : ""
                    systemImage: "square.and.arrow.up"
                    enabled: root.viewModel !== null && root.viewModel.exporting === ""
                    items: root.viewModel ? root.viewModel.exportMenuItems : []
                    onChosen: (action) => root.viewModel.perform(action)
                }
            }
        }

        // ---- Filters ----
        ReportFilters {
            objectName: "filters"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            tracker: root.tracker
            reportsState: root.viewModel ? root.viewModel.state : null
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Brand.separator
        }

        // ---- Content ----
        Item {
            id: content
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            opacity: root.viewModel && root.viewModel.dimmed ? 0.6 : 1
            Behavior on opacity { NumberAnimation { duration: 200 } }

            ColumnLayout {
                objectName: "loadError"
                visible: root.viewModel.state !== null && root.viewModel.showsError
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 420)
                spacing: 8
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "exclamationmark.triangle"
                    size: 36
                    color: Brand.secondary
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Couldn't load the report")
                    font.pixelSize: Brand.bodySize + 4
                    font.weight: Font.DemiBold
                    color: Brand.primary
                }
                Label {
                    objectName: "loadErrorText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.viewModel ? root.viewModel.loadError : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Brand.secondary
                }
                Button {
                    objectName: "tryAgain"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Try Again")
                    onClicked: root.viewModel.retry()
                }
            }

            Loader {
                id: tabView
                objectName: "tabView"
                anchors.fill: parent
                visible: root.viewModel.state !== null && !root.viewModel.showsError && root.viewModel.hasReport
                active: visible
                sourceComponent: !root.viewModel ? null
                               : root.viewModel.tab === "detailed" ? detailedView
                               : root.viewModel.tab === "weekly" ? weeklyView : summaryView
            }

            BusyIndicator {
                objectName: "busy"
                anchors.centerIn: parent
                visible: root.viewModel.state !== null && !root.viewModel.showsError && !root.viewModel.hasReport
                running: visible
            }
        }
    }

    Component {
        id: summaryView
        SummaryReportView {
            tracker: root.tracker
            reportsState: root.viewModel.state
            onGrouping: (first, second) => root.viewModel.setGroupingNamed(first, second)
        }
    }
    Component {
        id: detailedView
        DetailedReportView {
            tracker: root.tracker
            reportsState: root.viewModel.state
        }
    }
    Component {
        id: weeklyView
        WeeklyReportView {
            tracker: root.tracker
            reportsState: root.viewModel.state
        }
    }

    Instantiator {
        model: root.viewModel && root.viewModel.nameSheet ? [root.viewModel.nameSheet] : []
        delegate: NameSheet {
            required property var modelData
            parent: root
            sheet: modelData
        }
    }

    ConfirmDialog {
        objectName: "deleteConfirmation"
        title: root.viewModel ? root.viewModel.deleteQuestion : ""
        message: qsTr("The saved report goes for everyone who uses it; the time in it stays.")
        actionTitle: qsTr("Delete")
        shown: root.viewModel !== null && root.viewModel.confirmingDelete
        onConfirmed: root.viewModel.confirmDelete()
        onDismissed: if (root.viewModel) root.viewModel.confirmingDelete = false
    }
}
