import QtQuick
import QtQuick.Shapes

// A filled price tag pointing to the upper left, its hole punched near the
// point.
Item {
    id: root
    property color color

    readonly property real w: root.width
    readonly property real h: root.height

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            fillColor: root.color
            strokeColor: root.color
            strokeWidth: Math.max(1, root.w / 14)
            joinStyle: ShapePath.RoundJoin
            fillRule: ShapePath.OddEvenFill
            // The tag: a square body with its upper-left corner cut to a point.
            startX: root.w * 0.08; startY: root.h * 0.08
            PathLine { x: root.w * 0.50; y: root.h * 0.10 }
            PathLine { x: root.w * 0.92; y: root.h * 0.52 }
            PathLine { x: root.w * 0.52; y: root.h * 0.92 }
            PathLine { x: root.w * 0.10; y: root.h * 0.50 }
            PathLine { x: root.w * 0.08; y: root.h * 0.08 }
            // The hole.
            PathMove { x: root.w * 0.38; y: root.h * 0.28 }
            PathArc { x: root.w * 0.28; y: root.h * 0.38; radiusX: root.w * 0.07; radiusY: root.h * 0.07 }
            PathArc { x: root.w * 0.38; y: root.h * 0.28; radiusX: root.w * 0.07; radiusY: root.h * 0.07 }
        }
    }
}
