import QtQuick

// Three bars of rising height on a base line: a bar chart.
Item {
    id: root
    property color color

    readonly property real unit: width / 16

    Repeater {
        model: [0.45, 0.75, 0.6]
        Rectangle {
            required property real modelData
            required property int index
            x: root.unit * (2 + index * 4.5)
            width: root.unit * 3
            height: (root.height - root.unit * 3) * modelData
            y: root.height - root.unit * 2.5 - height
            radius: root.unit * 0.6
            color: root.color
        }
    }
    Rectangle {
        x: root.unit
        y: root.height - root.unit * 2
        width: root.width - root.unit * 2
        height: Math.max(1, root.unit * 1.2)
        radius: height / 2
        color: root.color
    }
}
