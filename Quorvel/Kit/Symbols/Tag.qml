import QtQuick

// A price tag: a pentagon pointing left with a hole near its point, outlined
// in `color`.
Item {
    id: root
    property color color

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            const w = width
            const h = height
            ctx.reset()
            ctx.strokeStyle = root.color
            ctx.lineWidth = Math.max(1, w / 12)
            ctx.lineJoin = "round"
            ctx.beginPath()
            ctx.moveTo(w * 0.08, h * 0.5)
            ctx.lineTo(w * 0.42, h * 0.16)
            ctx.lineTo(w * 0.9, h * 0.16)
            ctx.lineTo(w * 0.9, h * 0.84)
            ctx.lineTo(w * 0.42, h * 0.84)
            ctx.closePath()
            ctx.stroke()
            ctx.fillStyle = root.color
            ctx.beginPath()
            ctx.arc(w * 0.36, h * 0.5, w * 0.08, 0, 2 * Math.PI)
            ctx.fill()
        }
    }
    onColorChanged: canvas.requestPaint()
}
