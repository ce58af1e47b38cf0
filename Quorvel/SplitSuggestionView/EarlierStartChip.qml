import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The capsule that offers an earlier start for the running timer, from the
// agents' work just before it. Given the offer and the tracker; the desktop
// controller takes it. Its action is not wired yet: a click does nothing.
Button {
    id: root

    required property var offer
    required property QtObject tracker
    property Desktop desktop: null

    objectName: "EarlierStartChip"
    flat: true
    padding: 2
    leftPadding: 8
    rightPadding: 8
    contentItem: RowLayout {
        spacing: 5
        SymbolIcon { name: "timer"; size: 11; color: Brand.brandText }
        Label {
            text: qsTr("Earlier start")
            font.pixelSize: Brand.captionSize
            color: Brand.brandText
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, root.hovered ? 0.35 : 0.2)
    }
}
