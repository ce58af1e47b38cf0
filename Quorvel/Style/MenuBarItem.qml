import QtQuick
import QtQuick.Controls.Fusion as F
import QtQuick.Templates as T

// Fusion's MenuBarItem, its text drawn plain (see PlainIconLabel).
//
// Qt 6.4's menu bar stays in its "a menu is open" mode when a menu closes by
// itself (Escape, an item chosen with the keys) while the pointer rests on
// the menu's title: the next click on that title then only leaves the mode
// and opens nothing, and passing over another title opens its menu. This
// item puts the bar back: once its menu has closed by itself and the title
// is still the bar's current one, it triggers itself once, which the bar
// takes as "close the open menu" and so leaves the mode with nothing left to
// close; the keys, which the bar hands to the title as it does that, go back
// where the closing menu put them. A bar that had already left the mode
// would open the menu on that trigger instead; a second one closes it again.
// A click on an open menu's title closes it through the bar, which leaves
// the mode itself: `triggering` tells that closing apart (the item's own
// handlers hear `triggered` before the bar does).
//
// A screen reader reads it as a menu item named by its title (Qt 6.4 calls
// it a menu bar and gives it no press action) whose press opens its menu, as
// a click does.
F.MenuBarItem {
    id: control

    property bool triggering: false

    Accessible.role: Accessible.MenuItem
    Accessible.name: control.text
    Accessible.onPressAction: AccessiblePress.click(control)

    contentItem: PlainIconLabel {
        control: control
        alignment: Qt.AlignLeft
        color: control.down || control.highlighted ? F.Fusion.highlightedText(control.palette) : control.palette.text
    }

    onTriggered: {
        control.triggering = true
        Qt.callLater(control.triggerDone)
    }
    function triggerDone() { control.triggering = false }

    // The bar left in its mode: the menu is shut, the title still current.
    function leaveMenuMode() {
        if (!control.menu || control.menu.visible || !control.highlighted || !control.menuBar) return
        const keys = control.Window.activeFocusItem
        control.triggered()
        if (control.menu.visible) control.triggered()
        if (keys && keys !== control && !keys.activeFocus) keys.forceActiveFocus()
    }

    Connections {
        target: control.menu
        function onClosed() {
            if (!control.triggering && control.highlighted) Qt.callLater(control.leaveMenuMode)
        }
    }
}
