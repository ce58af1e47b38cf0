import QtQuick

// A soft shadow under a floating panel, drawn without shader effects: a
// stack of rounded rectangles, each larger by `blur / layers`, black at
// `strength / layers` each, so the shade reaches `strength` next to the
// panel and fades over `blur` points. Put it before the panel with the
// panel's geometry (anchors.fill) and give the panel an opaque fill.
Item {
    id: shadow

    property real cornerRadius: 10
    property real blur: 12
    property real offsetY: 6
    property real strength: 0.15
    property int layers: 6

    Accessible.ignored: true

    Repeater {
        model: shadow.layers

        Rectangle {
            id: layer
            required property int index
            readonly property real spread: (layer.index + 1) * shadow.blur / shadow.layers

            x: -layer.spread
            y: shadow.offsetY - layer.spread
            width: shadow.width + 2 * layer.spread
            height: shadow.height + 2 * layer.spread
            radius: shadow.cornerRadius + layer.spread
            color: Qt.rgba(0, 0, 0, shadow.strength / shadow.layers)
        }
    }
}
