import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A one-line hint of a block's split suggestion, placed by the grid: the
// text in the secondary style when the suggestion is weak.
Item {
    id: root

    required property string text
    property bool weak: false

    objectName: "SplitPreviewHint"
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4

    PanelShadow {
        anchors.fill: parent
        cornerRadius: 4
        blur: 2
        offsetY: 1
        strength: 0.08
        layers: 2
    }
    Rectangle {
        anchors.fill: parent
        radius: 4
        color: palette.window
        border.width: 1
        border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.15)
    }
    Label {
        id: label
        x: 6
        y: 2
        width: Math.max(0, root.width - 12)
        text: root.text
        textFormat: Text.PlainText
        font.family: "DejaVu Sans"
        font.pixelSize: Brand.caption2Size
        font.weight: Font.DemiBold
        color: root.weak ? Brand.secondary : Brand.primary
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
}
