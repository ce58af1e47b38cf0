import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// One day's time line at the top of its section in the review: the track,
// the hour marks with their labels, the day's entries as thin bars and the
// pending items as outlined marks over them. A click on a mark raises
// `choose` with the item's id. ReviewStripModel lays everything out.
Item {
    id: root

    required property Tracker tracker
    required property string day
    required property var items
    property string selected: ""
    signal choose(string itemId)

    objectName: "ReviewStrip"
    implicitHeight: 46
    Accessible.ignored: true

    ReviewStripModel {
        id: strip
        tracker: root.tracker
        desktop: ScreenEnvironment.desktop
        day: root.day
        items: root.items
        selected: root.selected
        width: root.width
    }

    Rectangle {
        objectName: "track"
        width: root.width
        height: 30
        radius: 6
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.04)
    }
    Repeater {
        model: strip.hourMarks
        Item {
            required property var modelData
            Rectangle {
                x: modelData.x
                width: 1
                height: 30
                color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.08)
            }
            Text {
                x: modelData.labelX
                y: 33
                text: modelData.text
                textFormat: Text.PlainText
                font.pixelSize: 9
                color: Brand.secondary
            }
        }
    }
    Repeater {
        objectName: "bars"
        model: strip.bars
        Rectangle {
            required property var modelData
            readonly property color base: modelData.color.length > 0 ? Brand.fromHex(modelData.color) : Brand.secondary
            x: modelData.x
            y: 6
            width: modelData.width
            height: 18
            radius: 4
            color: Qt.rgba(base.r, base.g, base.b, 0.35)
        }
    }
    Repeater {
        objectName: "marks"
        model: strip.itemMarks
        Item {
            id: mark
            required property var modelData
            objectName: "mark:" + modelData.id
            x: modelData.x
            y: 2
            width: modelData.width
            height: 26

            Rectangle {
                anchors.fill: parent
                radius: 4
                color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, mark.modelData.selected ? 0.25 : 0.08)
                border.width: mark.modelData.dashed ? 0 : (mark.modelData.selected ? 2 : 1.25)
                border.color: Brand.marigold
            }
            DashedOutline {
                anchors.fill: parent
                visible: mark.modelData.dashed
                radius: 4
                strokeWidth: mark.modelData.selected ? 2 : 1.25
                strokeColor: Brand.marigold
                dashPattern: mark.modelData.selected ? [1.5, 1] : [2.4, 1.6]
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.choose(mark.modelData.id)
            }
        }
    }
}
