import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The running entry's elapsed time, ticking every second, as a field button
// (17-point semibold digits of one width, 86 wide, trailing) that opens the
// start editor in a popover under it.
FieldButton {
    id: root

    required property RunningDurationModel model

    objectName: "runningDuration"
    Accessible.name: root.model.help
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: root.model.help
    contentItem: Item {
        implicitWidth: 86
        implicitHeight: digits.implicitHeight
        Label {
            id: digits
            objectName: "durationText"
            anchors.fill: parent
            text: root.model.text
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            font.family: "DejaVu Sans"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Brand.primary
        }
    }
    onClicked: root.model.editing = true

    Popup {
        id: popup
        objectName: "startPopover"
        // Named to a screen reader as its button is.
        Component.onCompleted: popup.contentItem.parent.Accessible.name = "Change start time"
        // Under the button, its right edges together: the button sits at the
        // bar's trailing end, so a popover hanging right would leave the window.
        x: Math.round(root.width - width)
        y: root.height + 4
        // Kept inside the window, however narrow.
        margins: 8
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.model.editing = false
        background: Rectangle {
            radius: 8
            color: palette.window
            border.color: Brand.separator
            PanelShadow { anchors.fill: parent; z: -1 }
        }
        contentItem: Loader {
            active: popup.visible && root.model.startEditor !== null
            sourceComponent: RunningStart { model: root.model.startEditor }
        }
    }

    Connections {
        target: root.model
        function onEditingChanged() {
            if (root.model.editing) popup.open()
            else popup.close()
        }
    }
}
