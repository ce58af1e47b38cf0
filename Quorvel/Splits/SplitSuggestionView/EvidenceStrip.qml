import QtQuick
import QtQuick.Controls
import Quorvel.Style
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
        tracker: root.catalog
        time: root.time
        secondary: Brand.secondary
    }

    Column {
        id: column
        width: root.width
        spacing: 2

    Item {
        id: drawing
        objectName: "evidenceDrawing"
        // Read again whenever the model's inputs or the width change.
        readonly property var g: (strip.summary, strip.startText, strip.geometry(root.width))
        readonly property color open: drawing.g.drawn ? drawing.g.openColor : "transparent"
        width: root.width
        height: 17
        Accessible.ignored: true

        Rectangle {
            visible: drawing.g.drawn
            x: drawing.g.drawn ? drawing.g.baseLine.x : 0
            y: 12.5
            width: drawing.g.drawn ? drawing.g.baseLine.w : 0
            height: 1
            color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.25)
        }
        // Time the logs do not account for: a tint and hatch lines, clipped.
        Repeater {
            model: drawing.g.drawn ? drawing.g.open : []
            Item {
                id: hatched
                required property var modelData
                x: modelData.x
                y: modelData.y
                width: modelData.w
                height: modelData.h
                clip: true
                Rectangle {
                    anchors.fill: parent
                    color: Qt.rgba(drawing.open.r, drawing.open.g, drawing.open.b, 0.18)
                }
                Repeater {
                    model: hatched.modelData.lines.length / 4
                    Rectangle {
                        required property int index
                        readonly property real x1: hatched.modelData.lines[index * 4] - hatched.modelData.x
                        readonly property real y1: hatched.modelData.lines[index * 4 + 1] - hatched.modelData.y
                        readonly property real x2: hatched.modelData.lines[index * 4 + 2] - hatched.modelData.x
                        readonly property real y2: hatched.modelData.lines[index * 4 + 3] - hatched.modelData.y
                        width: Math.hypot(x2 - x1, y2 - y1)
                        height: 1.25
                        x: (x1 + x2) / 2 - width / 2
                        y: (y1 + y2) / 2 - height / 2
                        rotation: Math.atan2(y2 - y1, x2 - x1) * 180 / Math.PI
                        antialiasing: true
                        color: drawing.open
                    }
                }
            }
        }
        Repeater {
            model: drawing.g.drawn ? drawing.g.pieces : []
            Rectangle {
                required property var modelData
                x: modelData.x
                y: modelData.y
                width: modelData.w
                height: modelData.h
                radius: Math.min(2, width / 2)
                color: modelData.color
            }
        }
        Repeater {
            model: drawing.g.drawn ? drawing.g.prompts : []
            Rectangle {
                required property var modelData
                x: modelData.x
                y: modelData.y
                width: modelData.w
                height: modelData.h
                radius: 0.75
                color: modelData.color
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
            Accessible.ignored: true
            text: strip.startText
            font.pixelSize: Brand.caption2Size
            font.family: "DejaVu Sans"
            color: Brand.tertiary
        }
        Label {
            anchors.right: parent.right
            objectName: "evidenceEnd"
            Accessible.ignored: true
            text: strip.endText
            font.pixelSize: Brand.caption2Size
            font.family: "DejaVu Sans"
            color: Brand.tertiary
        }
    }
    }
}
