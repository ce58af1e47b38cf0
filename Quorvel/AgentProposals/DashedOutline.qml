import QtQuick
import QtQuick.Shapes

// A rounded rectangle's outline, dashed, drawn inside the item's edge.
// `dashPattern` counts in stroke widths, as ShapePath's does: 4 points drawn
// and 2 left out at width 1.5 is [2.667, 1.333].
Shape {
    id: root

    property color strokeColor: "black"
    property real strokeWidth: 1
    property real radius: 4
    property alias dashPattern: path.dashPattern

    readonly property real inset: strokeWidth / 2
    readonly property real r: Math.max(0, Math.min(radius - inset, (width - strokeWidth) / 2, (height - strokeWidth) / 2))
    readonly property real x0: inset
    readonly property real y0: inset
    readonly property real x1: width - inset
    readonly property real y1: height - inset

    // The pattern is the path's own (an alias): a pattern bound through a
    // "var" property reaches a compiled ShapePath empty, and then nothing
    // is drawn.

    ShapePath {
        id: path
        strokeColor: root.strokeColor
        strokeWidth: root.strokeWidth
        strokeStyle: ShapePath.DashLine
        dashPattern: [3, 2]
        dashOffset: 0
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
        fillColor: "transparent"
        startX: root.x0 + root.r
        startY: root.y0
        PathLine { x: root.x1 - root.r; y: root.y0 }
        PathArc { x: root.x1; y: root.y0 + root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.x1; y: root.y1 - root.r }
        PathArc { x: root.x1 - root.r; y: root.y1; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.x0 + root.r; y: root.y1 }
        PathArc { x: root.x0; y: root.y1 - root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.x0; y: root.y0 + root.r }
        PathArc { x: root.x0 + root.r; y: root.y0; radiusX: root.r; radiusY: root.r }
    }
}
