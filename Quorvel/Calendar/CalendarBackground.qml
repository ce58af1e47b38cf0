import QtQuick
import Quorvel

// The day columns' background at the grid's top leading corner: a tint per
// column (`shades`, one opacity each) and one canvas of half-hour, hour
// and column lines. Drawn again only when its shades or width change.
Item {
    id: root

    property var shades: []
    property real columnWidth: 0

    objectName: "CalendarBackground"
    Accessible.ignored: true

    Repeater {
        model: canvas.tints
        Rectangle {
            required property var modelData
            x: modelData.x
            width: modelData.width
            height: modelData.height
            color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, modelData.opacity)
        }
    }

    CalendarBackgroundCanvas {
        id: canvas
        anchors.fill: parent
        shades: root.shades
        columnWidth: root.columnWidth
        color: Brand.primary
    }
}
