import QtQuick

// One place of the main window's bottom stack: its item, centred and inset,
// moves in from the bottom edge with a fade as it comes and goes, and again
// when its key changes while it shows (a notice replaced by the next, an
// offer for another entry).
Item {
    id: root

    property bool shown
    property string key
    property real inset: 20
    property alias sourceComponent: loader.sourceComponent
    // Whether the item is moving in again after a change of key.
    readonly property bool entering: entrance.running

    height: shown && loader.item ? loader.item.implicitHeight : 0
    visible: height > 0 || content.opacity > 0

    // The key the shown item was last drawn for; compared once the key and
    // `shown` have both settled, so a coming or going is no change of key.
    property string shownKey
    function follow() {
        if (shown && shownKey.length > 0 && key !== shownKey) entrance.restart()
        shownKey = shown ? key : ""
    }
    onKeyChanged: Qt.callLater(follow)
    onShownChanged: Qt.callLater(follow)

    Item {
        id: content
        objectName: "slotContent"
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

        // The new item's own entrance, inside the showing and hiding.
        Item {
            id: riser
            objectName: "slotEntrance"
            anchors.fill: parent
            transform: Translate { id: rise }

            Loader {
                id: loader
                anchors.fill: parent
            }
        }

        ParallelAnimation {
            id: entrance
            NumberAnimation { target: riser; property: "opacity"; from: 0; to: 1; duration: 350; easing.type: Easing.OutCubic }
            NumberAnimation { target: rise; property: "y"; from: 60; to: 0; duration: 350; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }
    }
}
