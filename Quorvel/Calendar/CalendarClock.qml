import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The hour labels in the gutter and the marker of the current time over
// today's column, at the grid's top leading corner, redrawn at each whole
// minute. It takes no input; screen readers skip it.
Item {
    id: root

    property var days: []
    required property var time
    property real columnWidth: 0
    readonly property CalendarClockModel clock: clockModel

    objectName: "CalendarClock"
    Accessible.ignored: true

    CalendarClockModel {
        id: clockModel
        days: root.days
        time: root.time
        columnWidth: root.columnWidth
    }

    Repeater {
        model: clockModel.labels
        Label {
            required property var modelData
            objectName: "hour-" + modelData.hour
            x: 0
            y: modelData.y
            width: 48
            horizontalAlignment: Text.AlignRight
            text: modelData.text
            textFormat: Text.PlainText
            font.family: "DejaVu Sans"
            font.pixelSize: Brand.caption2Size
            color: Brand.secondary
            Accessible.ignored: true
        }
    }

    Row {
        objectName: "nowLine"
        visible: clockModel.showsMarker
        x: clockModel.lineX
        y: clockModel.lineY
        width: clockModel.lineWidth
        height: 8
        Rectangle {
            width: 8
            height: 8
            radius: 4
            color: Brand.marigold
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, clockModel.lineWidth - 8)
            height: 2
            color: Brand.marigold
        }
    }

    Item {
        visible: clockModel.showsMarker
        Accessible.ignored: true
        x: 0
        y: clockModel.chipY
        width: 52
        height: chip.height
        Rectangle {
            id: chip
            objectName: "nowChip"
            anchors.right: parent.right
            width: nowText.implicitWidth + 10
            height: nowText.implicitHeight + 2
            radius: height / 2
            color: Brand.marigold
            Label {
                id: nowText
                Accessible.ignored: true
                anchors.centerIn: parent
                text: clockModel.nowText
                textFormat: Text.PlainText
                font.family: "DejaVu Sans"
                font.pixelSize: Brand.caption2Size
                font.weight: Font.DemiBold
                color: Brand.brandInk
            }
        }
    }
}
