import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A row's context menu made from its items as data (title, action,
// destructive, separator; optionally `enabled`, `heading` for a disabled
// item naming the group below it, and `items` for a submenu), the model's
// menu for the row. An empty list opens nothing. `chosen(action)` tells which
// item was taken.
Menu {
    id: root

    signal chosen(string action)

    // The submenus of the last show, destroyed with the next.
    property var submenus: []

    Component {
        id: itemComponent
        MenuItem {
            property string actionName
            property bool destructive
            property bool heading
            font.weight: heading ? Font.DemiBold : Font.Normal
            palette.windowText: destructive ? Brand.red : enabled ? Brand.primary : Brand.secondary
            palette.text: destructive ? Brand.red : enabled ? Brand.primary : Brand.secondary
            onTriggered: root.chosen(actionName)
        }
    }

    Component {
        id: separatorComponent
        MenuSeparator {}
    }

    Component {
        id: submenuComponent
        Menu {}
    }

    function fill(menu, items) {
        for (const entry of items) {
            if (entry.separator)
                menu.addItem(separatorComponent.createObject(null))
            else if (entry.items !== undefined) {
                const submenu = submenuComponent.createObject(root, { title: entry.title })
                root.submenus.push(submenu)
                submenu.enabled = entry.enabled !== false
                fill(submenu, entry.items)
                menu.addMenu(submenu)
            } else
                menu.addItem(itemComponent.createObject(null, {
                    text: entry.title,
                    actionName: entry.action !== undefined ? entry.action : "",
                    destructive: entry.destructive === true,
                    heading: entry.heading === true,
                    enabled: entry.enabled !== false && entry.heading !== true
                }))
        }
    }

    // Shows the items at the pointer (or at `point`, in the menu's parent's
    // coordinates); nothing for an empty list.
    function show(items, point) {
        // A submenu's item is the menu's own: taking the submenu deletes it.
        while (count > 0) {
            if (itemAt(0).subMenu)
                takeMenu(0)
            else
                takeItem(0).destroy()
        }
        for (const submenu of root.submenus)
            submenu.destroy()
        root.submenus = []
        fill(root, items)
        if (count === 0)
            return
        if (point !== undefined)
            popup(point.x, point.y)
        else
            popup()
    }
}
