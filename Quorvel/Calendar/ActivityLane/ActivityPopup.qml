import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The details popover of an activity bar, beside the bar's trailing edge,
// shown while the bar's `presented` is set; closing it clears `presented`.
// Its content is made each time it opens.
Popup {
    id: popup

    required property Item bar
    required property ActivityLaneModel lane
    required property string barId

    objectName: "activityPopup"
    x: bar.width + 6
    y: Math.min(0, bar.height / 2 - implicitHeight / 2)
    padding: 0
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: bar.presented = false
    // Named as the bar that opens it.
    Component.onCompleted: popup.contentItem.parent.Accessible.name = Qt.binding(() => popup.bar.Accessible.name)

    Connections {
        target: popup.bar
        function onPresentedChanged() {
            if (popup.bar.presented) popup.open()
            else popup.close()
        }
    }

    background: Item {
        PanelShadow {
            anchors.fill: parent
            cornerRadius: 8
            blur: 10
            offsetY: 3
            strength: 0.15
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: palette.window
            border.width: 1
            border.color: Brand.separator
        }
    }

    contentItem: Loader {
        active: popup.visible
        sourceComponent: ActivityDetails {
            input: popup.lane.detailsFor(popup.barId)
        }
    }
}
