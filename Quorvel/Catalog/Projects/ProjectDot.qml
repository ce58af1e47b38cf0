import QtQuick
import Quorvel

// A project's colour as a filled circle, `size` across. `color` is the
// project's colour text ("#" and six hexadecimal digits), read by
// Brand.fromHex, never by QML's own colour conversion. Decoration, hidden
// from accessibility.
Item {
    id: root

    required property string color
    required property real size

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Brand.fromHex(root.color)
    }
}
