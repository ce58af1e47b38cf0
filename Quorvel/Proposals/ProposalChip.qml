import QtQuick
import QtQuick.Controls
import Quorvel

// The "Change proposed" marker of an entry an agent proposed a change to; a
// click runs `action`.
Button {
    id: root

    required property var action

    objectName: "ProposalChip"
    flat: true
    padding: 2
    leftPadding: 7
    rightPadding: 7
    text: qsTr("Change proposed")
    font.pixelSize: Brand.captionSize
    palette.buttonText: Brand.brandText
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, root.hovered ? 0.35 : 0.2)
    }
    onClicked: root.action()
}
