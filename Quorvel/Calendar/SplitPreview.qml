import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The preview of a block's split suggestion, the block's size. Without
// labels: the hatched bands or columns with dashed boundaries and outline,
// one canvas. With labels: each piece's name chip and the clock time of
// each cut. It takes no input and is hidden from accessibility.
Item {
    id: root

    required property CalendarBlockModel block
    required property bool labels

    Accessible.ignored: true

    SplitPreviewCanvas {
        anchors.fill: parent
        visible: !root.labels
        layout: root.block.preview
        primary: Brand.primary
        marigold: Brand.marigold
    }

    Repeater {
        model: root.labels ? root.block.previewChips : []
        Rectangle {
            id: chip
            required property var modelData
            objectName: "previewChip"
            readonly property real naturalWidth: row.implicitWidth + 8
            x: modelData.alignRight ? Math.max(0, modelData.alignWidth - naturalWidth) : modelData.left
            y: modelData.top
            width: naturalWidth
            height: row.implicitHeight + 2
            radius: 3
            color: Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.9)
            RowLayout {
                id: row
                anchors.centerIn: parent
                spacing: 3
                Rectangle {
                    implicitWidth: 6
                    implicitHeight: 6
                    radius: 3
                    color: chip.modelData.color
                }
                Label {
                    text: chip.modelData.text
                    textFormat: Text.PlainText
                    font.family: "DejaVu Sans"
                    font.pixelSize: Brand.caption2Size
                    font.weight: Font.DemiBold
                    color: root.block.previewWeak ? Brand.secondary : Brand.primary
                }
            }
        }
    }

    Repeater {
        model: root.labels ? root.block.previewTags : []
        Rectangle {
            id: tag
            required property var modelData
            objectName: "cutTime"
            x: Math.max(0, modelData.alignWidth - width)
            y: modelData.top
            width: tagText.implicitWidth + 8
            height: tagText.implicitHeight
            radius: height / 2
            color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, root.block.previewTagOpacity)
            Label {
                id: tagText
                anchors.centerIn: parent
                text: tag.modelData.text
                textFormat: Text.PlainText
                font.family: "DejaVu Sans"
                font.pixelSize: Brand.caption2Size
                font.weight: Font.DemiBold
                color: Brand.brandInk
            }
        }
    }
}
