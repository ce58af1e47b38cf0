import QtQuick
import Quorvel

// The faint rounded card behind a day-review card, the agent-logs offer and
// the palette's running card: the foreground colour at 4.5 % as the fill and a
// 1-point border at 10 % drawn inside the edge, no shadow. Put it first in the
// card with anchors.fill, or give it as a control's background.
Rectangle {
    property real cornerRadius: 10

    radius: cornerRadius
    color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.045)
    border.width: 1
    border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.10)
    antialiasing: true
    Accessible.ignored: true
}
