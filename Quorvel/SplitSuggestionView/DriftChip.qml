import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The capsule that shows the running entry's drift to other projects. Given
// the offer and the tracker; the desktop controller answers it. Its action is
// not wired yet: a click does nothing.
Button {
    id: root

    required property var offer
    required property QtObject tracker
    property Desktop desktop: null

    objectName: "DriftChip"
    flat: true
    padding: 2
    leftPadding: 8
    rightPadding: 8
    contentItem: RowLayout {
        spacing: 5
        SymbolIcon { name: "arrow.triangle.branch"; size: 11; color: Brand.orange }
        Label {
            text: qsTr("Work moved")
            font.pixelSize: Brand.captionSize
            color: Brand.orange
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Brand.orange.r, Brand.orange.g, Brand.orange.b, root.hovered ? 0.25 : 0.14)
    }
}
