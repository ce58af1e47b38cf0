import QtQuick
import Quorvel

// The day columns' background at the grid's top leading corner: a tint per
// column (`shades`, one opacity each) and one canvas of half-hour, hour
// and column lines. Drawn again only when its shades or width change, or
// when the rows shown move: with `viewHeight` set, the canvas covers only
// the rows from `viewTop` that a scrolling view shows (on whole rows).
Item {
    id: root

    property var shades: []
    property real columnWidth: 0
    property real viewTop: 0
    property real viewHeight: 0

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
        readonly property real firstRow: root.viewHeight > 0 ? Math.max(0, Math.min(Math.floor(root.viewTop), root.height)) : 0
        y: firstRow
        width: root.width
        height: root.viewHeight > 0 ? Math.max(0, Math.min(Math.ceil(root.viewTop + root.viewHeight), root.height) - firstRow)
                                    : root.height
        canvasHeight: root.height
        shades: root.shades
        columnWidth: root.columnWidth
        color: Brand.primary
    }
}
