import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The details popover of an activity bar, beside the bar's trailing edge,
// or its leading edge when the window has no room on the trailing side (the
// day's activity column stands at the window's right edge), and always
// inside the window; shown while the bar's `presented` is set; closing it
// clears `presented`. Its content is made each time it opens.
Popup {
    id: popup

    required property Item bar
    required property ActivityLaneModel lane
    required property string barId
    readonly property real gap: 6
    // Whether it opens on the bar's leading side, decided as it opens.
    property bool leading: false

    objectName: "activityPopup"
    width: 320
    x: leading ? -width - gap : bar.width + gap
    y: Math.min(0, bar.height / 2 - implicitHeight / 2)
    margins: 8
    padding: 0
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        const window = bar.Window.window
        const trailingEnd = bar.mapToItem(null, bar.width + gap + width, 0).x
        leading = window !== null && trailingEnd + margins > window.width
    }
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
