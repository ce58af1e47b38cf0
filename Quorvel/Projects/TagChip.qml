import QtQuick
import QtQuick.Controls
import Quorvel

// One tag as a small capsule with its name.
Label {
    id: root

    required property string name

    text: name
    font.pixelSize: Brand.captionSize
    color: Brand.primary
    leftPadding: 6
    rightPadding: 6
    topPadding: 2
    bottomPadding: 2
    maximumLineCount: 1
    elide: Text.ElideRight
    background: Rectangle {
        radius: height / 2
        color: Brand.selectionFill
    }
}
