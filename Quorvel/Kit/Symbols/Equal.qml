import QtQuick

// An equals sign in `color`: two bars across the middle of the symbol.
Item {
    id: root
    property color color

    Rectangle {
        x: root.width * 0.2
        y: root.height * 0.34
        width: root.width * 0.6
        height: Math.max(1, root.height * 0.1)
        radius: height / 2
        color: root.color
    }
    Rectangle {
        x: root.width * 0.2
        y: root.height * 0.56
        width: root.width * 0.6
        height: Math.max(1, root.height * 0.1)
        radius: height / 2
        color: root.color
    }
}
