import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A menu made from items as data ({title, action, checked, separator,
// heading, destructive}), shown below the control it belongs to. A checked
// item carries a check mark; a heading is small and takes no click.
// `chosen(action)` tells which item was taken.
Menu {
    id: root

    signal chosen(string action)

    Component {
        id: itemComponent
        MenuItem {
            id: item
            property string actionName
            property bool destructive
            property bool marked
            palette.windowText: destructive ? Brand.red : Brand.primary
            palette.text: destructive ? Brand.red : Brand.primary
            onTriggered: root.chosen(actionName)
            arrow: null
            indicator: Item {
                x: item.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 14
                implicitHeight: 14
                SymbolIcon {
                    anchors.centerIn: parent
                    visible: item.marked
                    name: "checkmark"
                    size: 12
                }
            }
            contentItem: Text {
                leftPadding: 20
                text: item.text
                textFormat: Text.PlainText
                font: item.font
                color: item.destructive ? Brand.red : Brand.primary
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Component {
        id: headingComponent
        MenuItem {
            enabled: false
            font.pixelSize: Brand.captionSize
            font.weight: Font.DemiBold
        }
    }

    Component {
        id: separatorComponent
        MenuSeparator {}
    }

    // The items go with the closing, so nothing of them outlives the window.
    onClosed: Qt.callLater(clearItems)

    function clearItems() {
        while (count > 0) {
            const item = takeItem(0)
            if (!item) return
            item.destroy()
        }
    }

    // Fills the menu with the items and opens it below `anchor`.
    function show(items, anchor) {
        clearItems()
        for (const entry of items) {
            if (entry.separator)
                addItem(separatorComponent.createObject(null))
            else if (entry.heading)
                addItem(headingComponent.createObject(null, {text: entry.title}))
            else
                addItem(itemComponent.createObject(null, {
                    objectName: "menuItem:" + entry.action,
                    text: entry.title,
                    actionName: entry.action,
                    destructive: entry.destructive,
                    marked: entry.checked
                }))
        }
        if (count > 0)
            popup(anchor, 0, anchor.height + 4)
    }
}
