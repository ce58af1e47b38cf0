import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A button that reads as a link: its label alone, in the inherited font,
// in the brand text colour (the secondary colour while disabled), at 0.7
// while pressed, with the pointing hand over it.
Button {
    id: control

    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    hoverEnabled: true
    opacity: down ? 0.7 : 1

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.enabled ? Brand.brandText : Brand.secondary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {}

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
