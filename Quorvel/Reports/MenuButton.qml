import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A bordered button that opens a menu of items as data below itself: a
// symbol and a label at their ideal size. `chosen(action)` tells which
// item was taken.
Button {
    id: root

    required property string label
    required property string systemImage
    property var items: []
    readonly property alias menu: itemsMenu

    signal chosen(string action)

    Accessible.name: label
    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10

    contentItem: RowLayout {
        spacing: 6
        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: root.systemImage
            size: 14
            color: root.enabled ? Brand.primary : Brand.secondary
        }
        Text {
            objectName: "label"
            Layout.alignment: Qt.AlignVCenter
            text: root.label
            textFormat: Text.PlainText
            font.pixelSize: Brand.calloutSize
            color: root.enabled ? Brand.primary : Brand.secondary
        }
        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: "chevron.down"
            size: Brand.caption2Size
            color: Brand.secondary
        }
    }

    onClicked: itemsMenu.show(root.items, root)

    ItemsMenu {
        id: itemsMenu
        onChosen: (action) => root.chosen(action)
    }
}
