import QtQuick

// One stem that branches in two, each branch ending in an arrow head; drawn
// with plain rectangles, so it shows in the first frame.
Item {
    id: root
    property color color
    readonly property real stroke: Math.max(1.2, width / 11)

    // A stroke from (x1, y1) to (x2, y2), in fractions of the symbol's size.
    component Stroke: Rectangle {
        property real x1
        property real y1
        property real x2
        property real y2
        readonly property real dx: (x2 - x1) * root.width
        readonly property real dy: (y2 - y1) * root.height
        width: Math.sqrt(dx * dx + dy * dy) + height
        height: root.stroke
        radius: height / 2
        x: (x1 + x2) / 2 * root.width - width / 2
        y: (y1 + y2) / 2 * root.height - height / 2
        rotation: Math.atan2(dy, dx) * 180 / Math.PI
        color: root.color
        antialiasing: true
    }

    Stroke { x1: 0.5; y1: 0.95; x2: 0.5; y2: 0.55 }
    Stroke { x1: 0.5; y1: 0.55; x2: 0.2; y2: 0.15 }
    Stroke { x1: 0.5; y1: 0.55; x2: 0.8; y2: 0.15 }
    Stroke { x1: 0.2; y1: 0.15; x2: 0.14; y2: 0.4 }
    Stroke { x1: 0.2; y1: 0.15; x2: 0.44; y2: 0.18 }
    Stroke { x1: 0.8; y1: 0.15; x2: 0.86; y2: 0.4 }
    Stroke { x1: 0.8; y1: 0.15; x2: 0.56; y2: 0.18 }
}
