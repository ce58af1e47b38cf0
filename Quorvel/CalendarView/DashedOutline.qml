import QtQuick
import QtQuick.Shapes
import Quorvel

// A rounded rectangle (radius 5) with a dashed border stroked inside its
// edge and a faint fill of the same colour. Dashes are measured in line
// widths: `dash` on and `gap` off. It takes no input.
Item {
    id: root

    property color color: Brand.marigold
    property real lineWidth: 1.5
    property real dash: 4
    property real gap: 3
    property real fillOpacity: 0.1
    property color backing: "transparent"

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: root.backing
    }
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, root.fillOpacity)
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            readonly property real l: root.lineWidth / 2
            readonly property real t: root.lineWidth / 2
            readonly property real r: Math.max(l, root.width - root.lineWidth / 2)
            readonly property real b: Math.max(t, root.height - root.lineWidth / 2)
            readonly property real c: Math.max(0, Math.min(5 - root.lineWidth / 2, (r - l) / 2, (b - t) / 2))
            strokeColor: root.color
            strokeWidth: root.lineWidth
            strokeStyle: ShapePath.DashLine
            dashPattern: [root.dash / root.lineWidth, root.gap / root.lineWidth]
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            fillColor: "transparent"
            startX: l + c
            startY: t
            PathLine { x: parent.r - parent.c; y: parent.t }
            PathArc { x: parent.r; y: parent.t + parent.c; radiusX: parent.c; radiusY: parent.c }
            PathLine { x: parent.r; y: parent.b - parent.c }
            PathArc { x: parent.r - parent.c; y: parent.b; radiusX: parent.c; radiusY: parent.c }
            PathLine { x: parent.l + parent.c; y: parent.b }
            PathArc { x: parent.l; y: parent.b - parent.c; radiusX: parent.c; radiusY: parent.c }
            PathLine { x: parent.l; y: parent.t + parent.c }
            PathArc { x: parent.l + parent.c; y: parent.t; radiusX: parent.c; radiusY: parent.c }
        }
    }
}
