import QtQuick

// Keeps the item that takes the keys in view: whenever `window`'s active
// focus moves, each Flickable (a ListView, a ScrollView's flickable) the
// focused item sits in scrolls the least that shows it whole, as the arrows
// and Tab reach controls a list or a scrolled form holds out of view. A
// focused item larger than its flickable shows from its top.
QtObject {
    id: root
    property Window window: null

    function reveal(item) {
        for (let above = item ? item.parent : null; above; above = above.parent) {
            // A Flickable: its content moves under a fixed frame.
            if (above.flickableDirection !== undefined && above.contentItem && isWithin(item, above.contentItem))
                scrollTo(above, item)
        }
    }
    function isWithin(item, ancestor) {
        for (let at = item; at; at = at.parent) if (at === ancestor) return true
        return false
    }
    function scrollTo(flickable, item) {
        const box = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        const top = flickable.originY - flickable.topMargin
        const bottom = flickable.originY + flickable.contentHeight + flickable.bottomMargin - flickable.height
        let y = flickable.contentY
        if (box.y + box.height > y + flickable.height) y = box.y + box.height - flickable.height
        if (box.y < y) y = box.y
        y = Math.max(top, Math.min(y, Math.max(top, bottom)))
        if (y !== flickable.contentY) flickable.contentY = y
        const left = flickable.originX - flickable.leftMargin
        const right = flickable.originX + flickable.contentWidth + flickable.rightMargin - flickable.width
        let x = flickable.contentX
        if (box.x + box.width > x + flickable.width) x = box.x + box.width - flickable.width
        if (box.x < x) x = box.x
        x = Math.max(left, Math.min(x, Math.max(left, right)))
        if (x !== flickable.contentX) flickable.contentX = x
    }

    readonly property Connections follows: Connections {
        target: root.window
        function onActiveFocusItemChanged() {
            const item = root.window ? root.window.activeFocusItem : null
            if (item && item !== root.window.contentItem) root.reveal(item)
        }
    }
}
