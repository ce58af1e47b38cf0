import QtQuick

// Tells when an item comes into view: `shown` each time it becomes visible
// inside a visible window (a tab switch, the window shown again), `hidden`
// when either goes. An item's own visibility does not follow its window's,
// so both are combined here.
QtObject {
    id: helper

    property Item item: null
    readonly property var window: item ? item.Window.window : null
    readonly property bool isShown: item !== null && item.visible && window !== null && window.visible

    signal shown()
    signal hidden()

    onIsShownChanged: isShown ? shown() : hidden()
    Component.onCompleted: if (isShown) shown()
}
