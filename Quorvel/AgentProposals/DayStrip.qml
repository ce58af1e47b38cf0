import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// One day's time line in the proposals review: the track, hour marks with
// their clock labels, the day's entries as soft blocks and, over them, the
// proposals' spans as dashed blocks. `layout` comes from the review's
// model; everything here is placement.
Item {
    id: root
    objectName: "DayStrip"

    required property var layout

    implicitHeight: 46
    Accessible.ignored: true

    DayStripLayout {
        id: frames
        layout: root.layout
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
        model: frames.marks
        Item {
            required property var modelData
            Rectangle {
                x: modelData.x
                width: 1
                height: 30
                color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.08)
            }
            Label {
                objectName: "markLabel"
                x: modelData.labelX
                y: 33
                text: modelData.label
                font.pixelSize: 9
                color: Brand.secondary
                wrapMode: Text.NoWrap
            }
        }
    }

    Repeater {
        model: frames.entryBlocks
        Rectangle {
            required property var modelData
            objectName: "entryBlock"
            x: modelData.x
            y: 6
            width: modelData.width
            height: 18
            radius: 4
            readonly property color base: modelData.color.length > 0 ? Brand.fromHex(modelData.color) : Brand.secondary
            color: Qt.rgba(base.r, base.g, base.b, 0.35)
            HoverHandler { id: hover }
            ToolTip.visible: hover.hovered
            ToolTip.delay: 600
            ToolTip.text: modelData.help
        }
    }

    Repeater {
        model: frames.proposalBlocks
        Item {
            required property var modelData
            objectName: "proposalBlock"
            x: modelData.x
            y: 2
            width: modelData.width
            height: 26
            readonly property color base: modelData.color.length > 0 ? Brand.fromHex(modelData.color) : Brand.marigold
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: Qt.rgba(parent.base.r, parent.base.g, parent.base.b, 0.12)
            }
            DashedOutline {
                anchors.fill: parent
                radius: 4
                strokeWidth: 1.5
                dashPattern: [2.667, 1.333]
                strokeColor: parent.base
            }
        }
    }
}
