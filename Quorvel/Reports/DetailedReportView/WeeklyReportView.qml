import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The weekly tab: the totals strip, then a card with the "Rows" menu and
// the grid of lines by day (the grouping, a column per day, the line total
// and, with money, the amount), a totals line under them, and the empty
// message across all columns. The grid shows alone while it fits, else in
// a horizontal scroll view with room below for its bar.
ScrollView {
    id: root
    objectName: "WeeklyReportView"

    required property Tracker tracker
    required property QtObject reportsState
    readonly property WeeklyReportViewModel weekly: weeklyModel
    // The grid is wider than the card: it scrolls sideways.
    readonly property bool scrolls: grid.implicitWidth > gridArea.width

    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    WeeklyReportViewModel {
        id: weeklyModel
        tracker: root.tracker
        reportsState: root.reportsState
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
                figures: weeklyModel.figures
            }

            Rectangle {
                id: card
                objectName: "gridCard"
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 32
                radius: 12
                color: systemPalette.base
                border.color: Brand.separator
                border.width: 1

                ColumnLayout {
                    id: cardColumn
                    x: 16
                    y: 16
                    width: card.width - 32
                    spacing: 12

                    RowLayout {
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            text: qsTr("Rows")
                            font.pixelSize: Brand.calloutSize
                            color: Brand.secondary
                        }
                        ComboBox {
                            objectName: "rowsMenu"
                            Accessible.name: qsTr("Rows")
                            font.pixelSize: Brand.calloutSize
                            implicitContentWidthPolicy: ComboBox.WidestText
                            model: weeklyModel.groupingTitles
                            currentIndex: weeklyModel.groupingIndex
                            onActivated: (index) => {
                                weeklyModel.chooseGrouping(index)
                                currentIndex = Qt.binding(() => weeklyModel.groupingIndex)
                            }
                        }
                    }

                    Flickable {
                        id: gridArea
                        objectName: "gridScroll"
                        Layout.fillWidth: true
                        implicitHeight: grid.implicitHeight + (root.scrolls ? 12 + horizontalBar.height : 0)
                        contentWidth: grid.implicitWidth
                        contentHeight: grid.implicitHeight
                        flickableDirection: Flickable.HorizontalFlick
                        interactive: root.scrolls
                        clip: root.scrolls
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.horizontal: ScrollBar {
                            id: horizontalBar
                            objectName: "gridScrollBar"
                            policy: root.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                            visible: root.scrolls
                        }

                        GridLayout {
                            id: grid
                            objectName: "weeklyGrid"
                            width: Math.max(implicitWidth, gridArea.width)
                            columns: Math.max(1, weeklyModel.columnCount)
                            columnSpacing: 12
                            rowSpacing: 0

                            Repeater {
                                model: weeklyModel.gridCells
                                delegate: Loader {
                                    required property var modelData
                                    Layout.columnSpan: modelData.span
                                    Layout.fillWidth: modelData.kind !== "text" || modelData.leading
                                    Layout.alignment: modelData.leading || modelData.kind === "label"
                                                      ? Qt.AlignLeft | Qt.AlignVCenter
                                                      : Qt.AlignRight | Qt.AlignVCenter
                                    Layout.topMargin: modelData.kind === "empty" ? 30
                                                    : modelData.line === "row" ? 7
                                                    : modelData.line === "total" ? 8 : 0
                                    Layout.bottomMargin: modelData.kind === "empty" ? 30
                                                       : modelData.line === "row" ? 7
                                                       : modelData.line === "header" ? 6 : 0
                                    // Dividers and the message take no part in sizing columns.
                                    Layout.preferredWidth: modelData.kind === "divider" || modelData.kind === "empty"
                                                           ? 0 : -1
                                    sourceComponent: modelData.kind === "divider" ? dividerCell
                                                   : modelData.kind === "empty" ? emptyCell
                                                   : modelData.kind === "label" ? labelCell : textCell
                                    property var cell: modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: dividerCell
        Rectangle {
            implicitWidth: 0
            implicitHeight: 1
            color: Brand.separator
        }
    }

    Component {
        id: emptyCell
        Text {
            textFormat: Text.PlainText
            objectName: "emptyWeekly"
            horizontalAlignment: Text.AlignHCenter
            text: parent ? parent.cell.text : ""
            font.pixelSize: Brand.bodySize
            color: Brand.secondary
        }
    }

    Component {
        id: textCell
        Text {
            textFormat: Text.PlainText
            readonly property var cell: parent ? parent.cell : ({})
            text: cell.text || ""
            horizontalAlignment: cell.leading ? Text.AlignLeft : Text.AlignRight
            font.family: cell.line === "header" ? Qt.application.font.family : "DejaVu Sans"
            font.pixelSize: cell.line === "header" ? Brand.captionSize : Brand.calloutSize
            font.weight: cell.line === "header" ? Font.Medium
                       : cell.weight === "bold" ? Font.Bold
                       : cell.weight === "semibold" ? Font.DemiBold : Font.Normal
            color: cell.line === "header" || cell.secondary ? Brand.secondary : Brand.primary
        }
    }

    Component {
        id: labelCell
        RowLayout {
            readonly property var cell: parent ? parent.cell : ({})
            spacing: 6
            Rectangle {
                implicitWidth: 8
                implicitHeight: 8
                radius: 4
                color: cell.color === "none"
                       ? Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.5)
                       : Brand.fromHex(cell.color || "")
            }
            Text {
                objectName: "lineName"
                text: cell.name || ""
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: Brand.calloutSize
                color: cell.isNone ? Brand.secondary : Brand.primary
            }
            Text {
                visible: (cell.detail || "").length > 0
                text: cell.detail || ""
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: Brand.calloutSize
                color: Brand.secondary
            }
            Item { Layout.fillWidth: true }
        }
    }
}
