import QtQuick

// One place of the main window's bottom stack: its item, centred and inset,
// moves in from the bottom edge with a fade as it comes and goes, and again
// when its key changes.
Item {
    id: root

    property bool shown
    property string key
    property real inset: 20
    property alias sourceComponent: loader.sourceComponent

    height: shown && loader.item ? loader.item.implicitHeight : 0
    visible: height > 0 || content.opacity > 0

    Item {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 2 * root.inset, loader.item ? loader.item.implicitWidth : 0)
        height: loader.item ? loader.item.implicitHeight : 0
        opacity: root.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
        transform: Translate {
            id: slide
            y: root.shown ? 0 : 60
            Behavior on y { NumberAnimation { duration: 350; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
        }

        Loader {
            id: loader
            anchors.fill: parent
        }
    }
}
