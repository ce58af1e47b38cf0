import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The split page's bar: the entry's shares as one row of coloured segments
// (the selected part bright, a typed share shown before it is stored),
// read aloud as "Split: " and the parts, and under it the keys that change
// the shares. `bar` is the view model's QuickSplitBarModel.
Column {
    id: root

    required property var bar
    property bool reduceMotion: false

    spacing: 8

    Item {
        id: strip
        objectName: "splitStrip"
        width: root.width
        height: 12
        clip: true
        Accessible.role: Accessible.StaticText
        Accessible.name: root.bar.label

        Row {
            id: segments
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter

            Repeater {
                id: repeater
                model: root.bar.segments

                // A plain fill; the strip's two outer ends are half circles.
                Item {
                    id: segment
                    required property var modelData
                    required property int index

                    readonly property bool first: index === 0
                    readonly property bool last: index === repeater.count - 1
                    readonly property color fill: {
                        const c = modelData.colorText.length > 0 ? Brand.fromHex(modelData.colorText) : Brand.secondary
                        return Qt.rgba(c.r, c.g, c.b, modelData.bright ? 1.0 : 0.55)
                    }

                    objectName: "segment" + index
                    width: root.bar.widths(strip.width)[index] ?? 0
                    height: 12

                    Behavior on width {
                        enabled: !root.reduceMotion
                        NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
                    }

                    Item {
                        width: segment.first ? Math.min(6, segment.width) : 0
                        height: 12
                        clip: true
                        Rectangle { width: 12; height: 12; radius: 6; color: segment.fill }
                    }
                    Rectangle {
                        x: segment.first ? 6 : 0
                        width: Math.max(0, segment.width - x - (segment.last ? 6 : 0))
                        height: 12
                        color: segment.fill
                    }
                    Item {
                        x: segment.width - width
                        width: segment.last ? Math.min(6, segment.width) : 0
                        height: 12
                        clip: true
                        Rectangle { x: -6; width: 12; height: 12; radius: 6; color: segment.fill }
                    }
                }
            }
        }
    }

    Row {
        objectName: "splitHints"
        spacing: 12

        Row {
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            Keycap { key: "←"; anchors.verticalCenter: parent.verticalCenter }
            Keycap { key: "→"; anchors.verticalCenter: parent.verticalCenter }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "resize, with ⇧ by 1"
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
            }
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "Type a share, e.g. 60"
            font.pixelSize: Brand.captionSize
            color: Brand.secondary
        }
        Row {
            objectName: "anotherProject"
            visible: root.bar.showAnother
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            Keycap { key: "+"; anchors.verticalCenter: parent.verticalCenter }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "another project"
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
            }
        }
    }
}
