import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A filter of several values: a field button with the dimension's label, a
// badge counting the chosen ids and a chevron; pressing it opens a popover
// below it with the filter list, built fresh each time. The menu holds no
// choice: the host passes `selected` and stores each new list it receives
// through `change`. The popover closes on Escape outside its search field
// and on a click outside it.
FieldButton {
    id: root

    required property string label
    property var sections: []
    property var selected: []
    readonly property bool open: popup.visible
    property alias popover: popup

    signal change(var ids)

    Accessible.name: menu.accessibleName

    FilterMenuModel {
        id: menu
        label: root.label
        selected: root.selected
    }

    contentItem: FilterLabel {
        text: root.label
        count: menu.count
        active: menu.active
    }

    onClicked: popup.open()

    Popup {
        id: popup
        objectName: "popover"
        // Named as the button that opens it.
        Component.onCompleted: popup.contentItem.parent.Accessible.name = Qt.binding(() => root.label)
        x: (root.width - width) / 2
        y: root.height + 4
        width: 300
        height: 340
        padding: 0
        margins: 6
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        background: Rectangle {
            radius: 8
            color: palette.window
            border.color: Brand.separator
        }

        contentItem: Loader {
            active: popup.visible
            sourceComponent: FilterList {
                label: root.label
                sections: root.sections
                selected: root.selected
                onChange: (ids) => root.change(ids)
            }
        }
    }
}
