import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The main window's menus, "Quorvel", "Edit", "Timer" and "View", built
// from the menu commands: each item's presence, enabled state, title and
// shortcut come from `commands`; absent items take no room. The Edit
// menu's Delete acts on the list that has the keys (an item with
// `deleteCommand()` and `deleteEnabled`, such as the entry list).
MenuBar {
    id: bar
    objectName: "mainMenus"

    required property MenuCommands commands

    // The list that had the keys before a menu took them.
    property Item deleteTarget: null
    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: {
        for (let item = focusedItem; item; item = item.parent) {
            if (item === bar) return
            for (let i = 0; i < bar.count; ++i) {
                const menu = bar.menuAt(i)
                if (menu && menu.contentItem && item === menu.contentItem.parent) return
            }
        }
        deleteTarget = bar.deleteTargetOf(focusedItem)
    }
    function deleteTargetOf(item) {
        for (; item; item = item.parent)
            if (typeof item.deleteCommand === "function") return item
        return null
    }

    component CommandAction: Action {
        required property int command
        readonly property bool present: { bar.commands.revision; return bar.commands.present(command) }
        text: { bar.commands.revision; return bar.commands.title(command) }
        enabled: { bar.commands.revision; return bar.commands.enabled(command) }
        shortcut: { bar.commands.revision; return bar.commands.shortcut(command) }
        readonly property string shortcutText: { bar.commands.revision; return bar.commands.shortcutText(command) }
        onTriggered: bar.commands.trigger(command)
    }
    // A menu item with its shortcut at the right.
    component CommandItem: MenuItem {
        id: menuItem
        visible: action ? action.present : true
        height: visible ? implicitHeight : 0
        readonly property string shortcutText: action ? action.shortcutText : ""
        readonly property color textColor: highlighted ? palette.highlightedText : palette.text

        contentItem: Item {
            implicitWidth: title.implicitWidth + (keys.text.length > 0 ? keys.implicitWidth + 32 : 0)
            implicitHeight: Math.max(title.implicitHeight, keys.implicitHeight)
            Label {
                id: title
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: menuItem.text
                font: menuItem.font
                color: menuItem.textColor
            }
            Label {
                id: keys
                objectName: "shortcut"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: menuItem.shortcutText
                font: menuItem.font
                color: menuItem.textColor
                opacity: 0.7
            }
        }
    }

    // A menu as wide as its widest item, title and shortcut side by side.
    component CommandMenu: Menu {
        id: menu
        width: {
            let widest = 200
            for (let i = 0; i < count; ++i) {
                const item = itemAt(i)
                if (item && item.visible) widest = Math.max(widest, item.implicitWidth)
            }
            return widest + leftPadding + rightPadding
        }
    }

    CommandAction { id: checkForUpdates; command: MenuCommands.CheckForUpdates }
    CommandAction { id: settings; command: MenuCommands.Settings }
    CommandAction { id: signOut; command: MenuCommands.SignOut }
    CommandAction { id: quit; command: MenuCommands.Quit }
    CommandAction { id: quickEntry; command: MenuCommands.QuickEntry }
    CommandAction { id: newEntry; command: MenuCommands.NewEntry }
    CommandAction { id: toggleTimer; command: MenuCommands.ToggleTimer }
    CommandAction { id: continueLast; command: MenuCommands.ContinueLastEntry }
    CommandAction { id: refresh; command: MenuCommands.Refresh }
    CommandAction { id: agentActivity; command: MenuCommands.AgentActivity }
    // The sections' "go to" commands, one per section in the sidebar's order.
    Instantiator {
        id: sectionActions
        model: bar.commands.sectionCommands
        delegate: CommandAction {
            required property int modelData
            command: modelData
        }
    }

    CommandMenu {
        objectName: "quorvelMenu"
        title: qsTr("Quorvel")
        CommandItem { objectName: "checkForUpdates"; action: checkForUpdates }
        CommandItem { objectName: "settings"; action: settings }
        CommandItem { objectName: "signOut"; action: signOut }
        MenuSeparator {
            visible: signOut.present
            height: visible ? implicitHeight : 0
        }
        CommandItem { objectName: "quit"; action: quit }
    }
    CommandMenu {
        id: editMenu
        objectName: "editMenu"
        title: qsTr("Edit")
        MenuItem {
            objectName: "delete"
            text: qsTr("Delete")
            enabled: bar.deleteTarget !== null && bar.deleteTarget.deleteEnabled
            onTriggered: {
                const target = bar.deleteTarget
                if (target) {
                    target.forceActiveFocus()
                    target.deleteCommand()
                }
            }
        }
    }
    CommandMenu {
        objectName: "timerMenu"
        title: qsTr("Timer")
        CommandItem { objectName: "quickEntry"; action: quickEntry }
        CommandItem { objectName: "newEntry"; action: newEntry }
        CommandItem { objectName: "toggleTimer"; action: toggleTimer }
        CommandItem { objectName: "continueLastEntry"; action: continueLast }
        MenuSeparator {}
        CommandItem { objectName: "refresh"; action: refresh }
    }
    CommandMenu {
        id: viewMenu
        objectName: "viewMenu"
        title: qsTr("View")
        // The sections' items ("timerSection" …) go before the separator.
        Instantiator {
            model: sectionActions.count
            delegate: CommandItem {
                required property int index
                objectName: bar.commands.itemName(action.command)
                action: sectionActions.objectAt(index)
            }
            onObjectAdded: (index, object) => viewMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => viewMenu.removeItem(object)
        }
        MenuSeparator {}
        CommandItem { objectName: "agentActivity"; action: agentActivity }
        MenuSeparator {
            visible: agentActivity.present
            height: visible ? implicitHeight : 0
        }
    }
}
