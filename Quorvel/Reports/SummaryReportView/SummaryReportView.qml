import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The summary tab: the totals strip, the "Time by …" chart card and the
// breakdown card with its two grouping menus, the ring and the group table
// (side by side while that fits, else the ring above the table), or the
// empty text. A pick in a menu goes out through `grouping`.
ScrollView {
    id: root
    objectName: "SummaryReportView"

    required property Tracker tracker
    required property QtObject reportsState
    readonly property SummaryReportViewModel summary: summaryModel

    signal grouping(string first, string second)

    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    SummaryReportViewModel {
        id: summaryModel
        tracker: root.tracker
        reportsState: root.reportsState
        onGrouping: (first, second) => root.grouping(first, second)
    }

    SystemPalette { id: systemPalette; colorGroup: SystemPalette.Active }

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
                figures: summaryModel.figures
            }

            Card {
                objectName: "chartCard"
                Layout.fillWidth: true
                title: summaryModel.chartTitle
                TimeChart {
                    width: parent.width
                    implicitHeight: 220
                    height: 220
                    chart: summaryModel.chart
                }
            }

            Card {
                objectName: "breakdownCard"
                Layout.fillWidth: true
                title: qsTr("Breakdown")
                accessory: [
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Group by")
                        font.pixelSize: Brand.calloutSize
                        color: Brand.secondary
                    },
                    ComboBox {
                        id: firstMenu
                        objectName: "groupByMenu"
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: qsTr("Group by")
                        font.pixelSize: Brand.calloutSize
                        implicitContentWidthPolicy: ComboBox.WidestText
                        model: summaryModel.groupingTitles
                        currentIndex: summaryModel.groupByIndex
                        onActivated: (index) => {
                            summaryModel.chooseFirst(index)
                            currentIndex = Qt.binding(() => summaryModel.groupByIndex)
                        }
                    },
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("then")
                        font.pixelSize: Brand.calloutSize
                        color: Brand.secondary
                    },
                    ComboBox {
                        id: secondMenu
                        objectName: "thenByMenu"
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: qsTr("Then by")
                        font.pixelSize: Brand.calloutSize
                        implicitContentWidthPolicy: ComboBox.WidestText
                        model: summaryModel.secondItems
                        textRole: "title"
                        valueRole: "value"
                        currentIndex: summaryModel.secondIndex
                        onActivated: (index) => {
                            summaryModel.chooseSecond(summaryModel.secondItems[index].value)
                            currentIndex = Qt.binding(() => summaryModel.secondIndex)
                        }
                    }
                ]

                Item {
                    id: breakdown
                    width: parent.width
                    implicitHeight: summaryModel.hasGroups ? arrangement.implicitHeight : emptyText.implicitHeight + 80
                    // Side by side while the ring, the spacing and the table's
                    // ideal width fit.
                    readonly property bool sideBySide: 180 + 28 + table.implicitWidth <= width

                    GridLayout {
                        id: arrangement
                        objectName: "breakdown"
                        visible: summaryModel.hasGroups
                        width: parent.width
                        columns: breakdown.sideBySide ? 2 : 1
                        columnSpacing: 28
                        rowSpacing: 20

                        Donut {
                            Layout.preferredWidth: 180
                            Layout.preferredHeight: 180
                            Layout.alignment: breakdown.sideBySide ? Qt.AlignTop : Qt.AlignHCenter
                            donut: summaryModel.donut
                            cardColor: systemPalette.base
                        }
                        GroupTable {
                            id: table
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            tracker: root.tracker
                            reportsState: root.reportsState
                        }
                    }

                    Text {
                        textFormat: Text.PlainText
                        id: emptyText
                        objectName: "emptySummary"
                        visible: !summaryModel.hasGroups
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: summaryModel.emptyText
                        font.pixelSize: Brand.bodySize
                        color: Brand.secondary
                    }
                }
            }
        }
    }
}
