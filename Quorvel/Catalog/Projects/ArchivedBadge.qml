import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// "Archived" in the caption size on a faint capsule.
Label {
    text: qsTr("Archived")
    font.pixelSize: Brand.captionSize
    color: Brand.primary
    leftPadding: 6
    rightPadding: 6
    topPadding: 1
    bottomPadding: 1
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.1)
    }
}
