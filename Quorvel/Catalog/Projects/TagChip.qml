import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// One tag's name, verbatim, in the caption size on one line, padded 7 by 2
// on a capsule filled with a faint shade of the text colour.
Label {
    id: root

    required property string name

    text: name
    textFormat: Text.PlainText
    font.pixelSize: Brand.captionSize
    color: Brand.primary
    leftPadding: 7
    rightPadding: 7
    topPadding: 2
    bottomPadding: 2
    maximumLineCount: 1
    elide: Text.ElideRight
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.1)
    }
}
