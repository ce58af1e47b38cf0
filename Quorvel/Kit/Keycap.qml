import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// One key as a small rounded cap: the key's glyph or name ("↩", "⇥", "esc")
// in its own 10-point medium font and the secondary colour, whatever the
// surroundings set; at least 18 by 18, plus 3 points on each side for a key
// of two characters or more (so such a cap is at least 24 wide). Hidden
// from accessibility: the hint's label is what is read.
Item {
    id: root

    required property string key

    readonly property real sidePadding: KeycapMetrics.sidePadding(key)

    implicitWidth: Math.max(18, Math.ceil(glyph.implicitWidth)) + 2 * sidePadding
    implicitHeight: Math.max(18, Math.ceil(glyph.implicitHeight))
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: Qt.rgba(root.palette.window.r, root.palette.window.g, root.palette.window.b, 0.7)
        border.width: 1
        border.color: Brand.separator
        antialiasing: true
    }

    Text {
        id: glyph
        objectName: "keycapText"
        anchors.centerIn: parent
        text: root.key
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.Medium
        color: Brand.secondary
    }
}
