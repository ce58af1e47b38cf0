import QtQuick
import QtQuick.Controls
import Quorvel

// A row's context menu made from its items as data (title, action,
// destructive, separator), the model's menu for the row. An empty list
// opens nothing. `chosen(action)` tells which item was taken.
Menu {
    id: root

    signal chosen(string action)

    Component {
        id: itemComponent
        MenuItem {
            property string actionName
            property bool destructive
            palette.windowText: destructive ? Brand.red : Brand.primary
            palette.text: destructive ? Brand.red : Brand.primary
            onTriggered: root.chosen(actionName)
        }
    }

    Component {
        id: separatorComponent
        MenuSeparator {}
    }

    // Shows the items at the pointer; nothing for an empty list.
    function show(items) {
        while (count > 0)
            takeItem(0).destroy()
        for (const entry of items) {
            if (entry.separator)
                addItem(separatorComponent.createObject(null))
            else
                addItem(itemComponent.createObject(null, {
                    text: entry.title,
                    actionName: entry.action,
                    destructive: entry.destructive
                }))
        }
        if (count > 0)
            popup()
    }
}
