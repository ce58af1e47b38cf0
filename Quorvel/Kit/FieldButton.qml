import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The flat button of entry fields and filter menus: its label (`text`, or
// a `contentItem` of the host's) in the callout size, 8 apart from the
// sides, at least 30 by 30, on a rounded rectangle of the primary colour at
// 12 % while pressed, else 6 % while the pointer is over it, else clear.
// No border and no focus ring of its own; the whole rectangle takes clicks
// and hover.
Button {
    id: control

    hoverEnabled: true
    font.pixelSize: Brand.calloutSize
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    implicitWidth: Math.max(30, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(30, implicitContentHeight + topPadding + bottomPadding)

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: Brand.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        objectName: "fill"
        radius: 7
        color: control.down ? Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.12)
             : control.hovered ? Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.06)
             : "transparent"
    }
}
