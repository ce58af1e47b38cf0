import QtQuick
import QtQuick.Controls
import Quorvel

// The "Change proposed" marker of an entry an agent proposed a change to; a
// click runs `action`.
Item {
    id: root

    required property var action

    objectName: "ProposalChip"
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    Button {
        id: button
        anchors.fill: parent
        flat: true
        padding: 2
        leftPadding: 7
        rightPadding: 7
        text: qsTr("Change proposed")
        font.pixelSize: Brand.captionSize
        palette.buttonText: Brand.brandText
        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, button.hovered ? 0.35 : 0.2)
        }
        onClicked: root.action()
    }
}
