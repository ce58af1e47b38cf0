import QtQuick

// The keyboard focus frame: a 2-point ring in the highlight colour along its
// parent's edge (`inset` points inside it; negative reaches outside), shown
// while `shown`. Every focusable control of the style wears one while it has
// the focus from the keyboard (Tab, Backtab or a shortcut), whatever
// background the app gives it; the app's own focusable items (table rows,
// calendar days) show it while they have the keys.
Rectangle {
    property bool shown: false
    property real inset: 0

    objectName: "focusFrame"
    anchors.fill: parent
    anchors.margins: inset
    visible: shown
    z: 100
    color: "transparent"
    radius: 4
    border.width: 2
    border.color: palette.highlight
}
