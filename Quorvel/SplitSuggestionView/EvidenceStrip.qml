import QtQuick
import QtQuick.Controls
import Quorvel

// The agents' activity behind a suggestion laid out along its range: the
// base line, hatched time the logs do not account for, the pieces of
// attention and the prompt ticks; optionally the start and end beneath.
Item {
    id: root

    required property var suggestion
    required property var catalog
    required property var time
    property bool showsTimes: false

    objectName: "EvidenceStrip"
    implicitWidth: 200
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Graphic
    Accessible.name: strip.summary

    EvidenceStripModel {
        id: strip
        suggestion: root.suggestion
        catalog: root.catalog
        time: root.time
        secondary: Brand.secondary
        onInputsChanged: canvas.requestPaint()
    }

    Column {
        id: column
        width: root.width
        spacing: 2

    Canvas {
        id: canvas
        objectName: "evidenceCanvas"
        width: root.width
        height: 17
        Accessible.ignored: true
        onWidthChanged: requestPaint()
        property color primary: Brand.primary
        onPrimaryChanged: requestPaint()

        function fillRounded(ctx, r, radius) {
            ctx.beginPath();
            ctx.roundedRect(r.x, r.y, r.w, r.h, Math.min(radius, r.w / 2), Math.min(radius, r.h / 2));
            ctx.fill();
        }

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const g = strip.geometry(width);
            if (!g.drawn)
                return;
            ctx.fillStyle = Qt.rgba(primary.r, primary.g, primary.b, 0.25);
            ctx.fillRect(g.baseLine.x, g.baseLine.y, g.baseLine.w, g.baseLine.h);
            const open = g.openColor;
            for (const r of g.open) {
                ctx.save();
                ctx.beginPath();
                ctx.rect(r.x, r.y, r.w, r.h);
                ctx.clip();
                ctx.fillStyle = Qt.rgba(open.r, open.g, open.b, 0.18);
                ctx.fillRect(r.x, r.y, r.w, r.h);
                ctx.strokeStyle = open;
                ctx.lineWidth = 1.25;
                ctx.beginPath();
                for (let i = 0; i + 3 < r.lines.length; i += 4) {
                    ctx.moveTo(r.lines[i], r.lines[i + 1]);
                    ctx.lineTo(r.lines[i + 2], r.lines[i + 3]);
                }
                ctx.stroke();
                ctx.restore();
            }
            for (const p of g.pieces) {
                ctx.fillStyle = p.color;
                fillRounded(ctx, p, 2);
            }
            for (const t of g.prompts) {
                ctx.fillStyle = t.color;
                fillRounded(ctx, t, 0.75);
            }
        }
    }

    Item {
        visible: root.showsTimes
        width: root.width
        height: visible ? startLabel.implicitHeight : 0
        Accessible.ignored: true
        Label {
            id: startLabel
            objectName: "evidenceStart"
            text: strip.startText
            font.pixelSize: Brand.caption2Size
            font.family: "DejaVu Sans"
            color: Brand.tertiary
        }
        Label {
            anchors.right: parent.right
            objectName: "evidenceEnd"
            text: strip.endText
            font.pixelSize: Brand.caption2Size
            font.family: "DejaVu Sans"
            color: Brand.tertiary
        }
    }
    }
}
