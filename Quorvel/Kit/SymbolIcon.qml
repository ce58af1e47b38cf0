import QtQuick
import QtQuick.Controls.impl
import Quorvel

// A system symbol by its name ("magnifyingglass"), drawn as the symbol
// table says: the user's theme icon through the Controls icon image, every
// opaque pixel in `color`, or a drawing of our own. A name the table does
// not hold shows the placeholder drawing, never nothing. A symbol is
// decoration, hidden from accessibility, unless it is given an accessible
// name ("Locked", "Billable"): then it is an image of that name.
Item {
    id: root

    required property string name
    property color color: Brand.primary
    property real size: 16

    readonly property string iconName: SymbolTable.iconName(root.name)

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.ignored: Accessible.name.length === 0

    IconImage {
        objectName: "themeIcon"
        anchors.fill: parent
        visible: root.iconName.length > 0
        name: root.iconName
        color: root.color
        sourceSize: Qt.size(Math.ceil(root.size), Math.ceil(root.size))
    }

    // A hidden symbol makes its drawing once it shows.
    Loader {
        objectName: "drawing"
        anchors.fill: parent
        active: root.iconName.length === 0 && root.visible
        source: active ? SymbolTable.drawing(root.name) : ""
        onLoaded: item.color = Qt.binding(() => root.color)
    }
}
