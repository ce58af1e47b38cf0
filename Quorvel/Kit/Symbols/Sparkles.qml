import QtQuick
import QtQuick.Shapes

// Two four-pointed stars with curved sides: a large one lower left, a small
// one upper right.
Item {
    id: root
    property color color

    component Star: Shape {
        id: star
        property real cx
        property real cy
        property real r
        property color fill
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillColor: star.fill
            startX: star.cx
            startY: star.cy - star.r
            PathQuad { x: star.cx + star.r; y: star.cy; controlX: star.cx + star.r * 0.16; controlY: star.cy - star.r * 0.16 }
            PathQuad { x: star.cx; y: star.cy + star.r; controlX: star.cx + star.r * 0.16; controlY: star.cy + star.r * 0.16 }
            PathQuad { x: star.cx - star.r; y: star.cy; controlX: star.cx - star.r * 0.16; controlY: star.cy + star.r * 0.16 }
            PathQuad { x: star.cx; y: star.cy - star.r; controlX: star.cx - star.r * 0.16; controlY: star.cy - star.r * 0.16 }
        }
    }

    Star { cx: root.width * 0.42; cy: root.height * 0.58; r: root.width * 0.40; fill: root.color }
    Star { cx: root.width * 0.80; cy: root.height * 0.20; r: root.width * 0.19; fill: root.color }
}
