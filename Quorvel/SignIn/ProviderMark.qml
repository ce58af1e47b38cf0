import QtQuick
import Quorvel

// The small mark of an outside provider inside its button: a drawn "G" for
// "google", the apple for "apple", nothing for any other name. Hidden from
// accessibility (the button's title names the provider).
Item {
    id: root

    // The mark's kind: "google", "apple" or "".
    property string name: ""

    visible: name === "google" || name === "apple"
    implicitWidth: visible ? 18 : 0
    implicitHeight: visible ? 18 : 0
    Accessible.ignored: true

    // Google: a ring of the four brand colours around an open "G".
    Canvas {
        anchors.fill: parent
        visible: root.name === "google"
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const c = width / 2
            const r = width / 2 - 2
            ctx.lineWidth = 3.4
            const arc = (from, to, colour) => {
                ctx.beginPath()
                ctx.strokeStyle = colour
                ctx.arc(c, c, r, from, to, false)
                ctx.stroke()
            }
            arc(-0.25 * Math.PI, 0.05 * Math.PI, "#4285F4")
            arc(0.05 * Math.PI, 0.75 * Math.PI, "#34A853")
            arc(0.75 * Math.PI, 1.2 * Math.PI, "#FBBC05")
            arc(1.2 * Math.PI, 1.75 * Math.PI, "#EA4335")
            ctx.fillStyle = "#4285F4"
            ctx.fillRect(c, c - 1.7, r + 1.7, 3.4)
        }
    }

    // Apple: the fruit with its bite and leaf, in the text colour.
    Canvas {
        id: apple
        anchors.fill: parent
        visible: root.name === "apple"
        property color ink: Brand.primary
        onInkChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = ink
            ctx.beginPath()
            ctx.ellipse(2, 5, 14, 13)
            ctx.fill()
            ctx.globalCompositeOperation = "destination-out"
            ctx.beginPath()
            ctx.ellipse(13, 7, 6, 6)
            ctx.fill()
            ctx.globalCompositeOperation = "source-over"
            ctx.beginPath()
            ctx.ellipse(9, 0, 4, 5)
            ctx.fill()
        }
    }
}
