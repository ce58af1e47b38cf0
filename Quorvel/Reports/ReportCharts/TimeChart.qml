import QtQuick
import QtCharts
import Quorvel

// The summary's chart of the time per bucket: a stacked column per bucket,
// billable hours (the primary colour at 72 %) under non-billable ones (at
// 20 %), with a grid line at each of the model's ticks (evenly spaced: they
// are multiples of one step) labelled with its hours beside the plot area.
// The category axis draws no labels of its own (it cannot leave single
// ones out); the model's thinned bucket labels are drawn in a row under the
// plot area instead. The legend sits above, at the trailing end.
Item {
    id: root
    objectName: "TimeChart"

    required property TimeChartModel chart
    readonly property color billableColor: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.72)
    readonly property color nonBillableColor: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.2)

    Accessible.role: Accessible.Chart
    Accessible.name: chart.accessibilityLabel

    Row {
        id: legendRow
        objectName: "chartLegend"
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 12
        Repeater {
            model: [{title: qsTr("Billable"), color: root.billableColor},
                    {title: qsTr("Non-billable"), color: root.nonBillableColor}]
            delegate: Row {
                required property var modelData
                spacing: 5
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: modelData.color
                }
                Text {
                    textFormat: Text.PlainText
                    text: modelData.title
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                }
            }
        }
    }

    // The value axis's labels, each at its tick, right-aligned before the plot.
    Item {
        id: valueLabels
        objectName: "valueLabels"
        anchors.top: view.top
        anchors.bottom: view.bottom
        anchors.left: parent.left
        width: Math.max(24, widest.implicitWidth + 4)
        Text { id: widest; textFormat: Text.PlainText; visible: false; font.pixelSize: Brand.caption2Size; text: root.chart.tickLabels.length > 0 ? root.chart.tickLabels[root.chart.tickLabels.length - 1] : "" }
        Repeater {
            model: root.chart.tickLabels
            delegate: Text {
                textFormat: Text.PlainText
                required property string modelData
                required property int index
                readonly property real tick: root.chart.ticks[index]
                readonly property real scaleTop: root.chart.scaleMaximum > 0 ? root.chart.scaleMaximum : 0.25
                anchors.right: parent.right
                y: view.plotArea.y + view.plotArea.height * (1 - tick / scaleTop) - height / 2
                text: modelData
                font.pixelSize: Brand.caption2Size
                color: Brand.secondary
            }
        }
    }

    ChartView {
        id: view
        anchors.top: legendRow.bottom
        anchors.left: valueLabels.right
        anchors.right: parent.right
        anchors.bottom: labelsRow.top
        legend.visible: false
        backgroundColor: "transparent"
        backgroundRoundness: 0
        antialiasing: true
        margins.top: 6
        margins.bottom: 0
        margins.left: 0
        margins.right: 0

        StackedBarSeries {
            id: series
            barWidth: 0.7
            axisX: BarCategoryAxis {
                categories: root.chart.categories
                labelsVisible: false
                gridVisible: false
                lineVisible: false
            }
            // Evenly spaced grid lines at the ticks (multiples of one step);
            // their labels are drawn beside the plot area.
            axisY: ValueAxis {
                min: 0
                max: root.chart.scaleMaximum > 0 ? root.chart.scaleMaximum : 0.25
                tickCount: Math.max(2, root.chart.ticks.length)
                labelsVisible: false
                gridVisible: true
                gridLineColor: Brand.separator
                lineVisible: false
            }
            BarSet {
                label: qsTr("Billable")
                values: root.chart.billableHours
                color: root.billableColor
                borderColor: "transparent"
                borderWidth: 0
            }
            BarSet {
                label: qsTr("Non-billable")
                values: root.chart.nonBillableHours
                color: root.nonBillableColor
                borderColor: "transparent"
                borderWidth: 0
            }
        }
    }

    // The bucket labels, one slot per bucket across the plot area.
    Item {
        id: labelsRow
        objectName: "bucketLabels"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 16
        Repeater {
            model: root.chart.axisLabels
            delegate: Text {
                textFormat: Text.PlainText
                required property string modelData
                required property int index
                readonly property real slot: view.plotArea.width / Math.max(1, root.chart.bucketCount)
                x: view.x + view.plotArea.x + (index + 0.5) * slot - width / 2
                anchors.verticalCenter: parent.verticalCenter
                text: modelData
                font.pixelSize: Brand.caption2Size
                color: Brand.secondary
            }
        }
    }

}
