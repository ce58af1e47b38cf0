import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The strip of a report's headline figures ({label, value, note} each):
// one row while its ideal width fits, else a grid of two columns whose
// last row, when it holds one figure, ends in a filler that claims no
// size. Every cell is one accessibility element.
Item {
    id: root
    objectName: "ReportTotalsView"

    required property var figures
    // The one-row arrangement fits: the cells' ideal widths and spacing.
    readonly property bool oneRow: rowWidth <= width
    property real rowWidth: 0

    implicitWidth: rowWidth
    implicitHeight: grid.implicitHeight

    // Measures the cells' ideal widths, drawn nowhere.
    Row {
        id: measure
        visible: false
        spacing: 12
        Repeater {
            model: root.figures
            delegate: FigureCell { required property var modelData; figure: modelData }
        }
        onImplicitWidthChanged: root.rowWidth = implicitWidth
        Component.onCompleted: root.rowWidth = implicitWidth
    }

    GridLayout {
        id: grid
        objectName: "figuresGrid"
        width: root.width
        columns: root.oneRow ? Math.max(1, root.figures.length) : 2
        columnSpacing: 12
        rowSpacing: 12

        Repeater {
            model: root.figures
            delegate: FigureCell {
                required property var modelData
                objectName: "figure-" + modelData.label
                figure: modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: root.oneRow ? implicitWidth : 0
            }
        }
        Item {
            objectName: "figureFiller"
            visible: !root.oneRow && root.figures.length % 2 === 1
            implicitWidth: 0
            implicitHeight: 0
        }
    }

    component FigureCell: Rectangle {
        id: cell
        property var figure
        implicitWidth: cellColumn.implicitWidth + 28
        implicitHeight: cellColumn.implicitHeight + 28
        radius: 12
        color: cellPalette.base
        border.color: Brand.separator
        border.width: 1
        SystemPalette { id: cellPalette; colorGroup: SystemPalette.Active }
        Accessible.role: Accessible.StaticText
        Accessible.name: figure ? figure.label + ", " + figure.value + ", " + figure.note : ""

        ColumnLayout {
            id: cellColumn
            x: 14
            y: 14
            width: cell.width - 28
            spacing: 4
            Text {
                text: cell.figure ? cell.figure.label : ""
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                color: Brand.secondary
            }
            Text {
                objectName: "figureValue"
                text: cell.figure ? cell.figure.value : ""
                textFormat: Text.PlainText
                font.family: "DejaVu Sans"
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Brand.primary
            }
            Text {
                text: cell.figure ? cell.figure.note : ""
                textFormat: Text.PlainText
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
            }
        }
    }
}
