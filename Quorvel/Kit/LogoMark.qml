import QtQuick
import Quorvel

// The brand mark alone, `size` by `size`: a marigold tile with an ink "Q"
// (a ring and its tail). Our own artwork, drawn here; decoration, hidden
// from accessibility.
Item {
    id: root

    property real size: 32

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: root.size * 0.24
        color: Brand.marigold

        Rectangle {
            id: ring
            width: root.size * 0.54
            height: width
            x: root.size * 0.2
            y: root.size * 0.18
            radius: width / 2
            color: "transparent"
            border.width: Math.max(1, root.size * 0.11)
            border.color: Brand.brandInk
        }

        Rectangle {
            width: root.size * 0.26
            height: Math.max(1, root.size * 0.11)
            radius: height / 2
            color: Brand.brandInk
            x: ring.x + ring.width * 0.62
            y: ring.y + ring.height * 0.86
            rotation: 45
            transformOrigin: Item.Left
        }
    }
}
