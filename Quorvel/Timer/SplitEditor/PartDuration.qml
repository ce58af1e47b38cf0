import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A part's time, 64 points wide: "1h 15m" while not editing, what was typed
// while editing. Return and the loss of focus commit it; a running timer
// disables the field. `onCommit` is called with the entered seconds.
TextField {
    id: root

    required property real seconds
    required property bool disabled
    required property var onCommit

    objectName: "PartDuration"
    width: 64
    implicitWidth: 64
    enabled: !disabled
    text: duration.shownText
    horizontalAlignment: Text.AlignRight
    font.family: "DejaVu Sans"
    font.pixelSize: Brand.calloutSize
    color: Brand.secondary
    background: null
    leftPadding: 2
    rightPadding: 2
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: duration.tooltip

    PartDurationModel {
        id: duration
        seconds: root.seconds
        disabled: root.disabled
        onCommitted: s => root.onCommit(s)
    }

    onTextEdited: duration.type(text)
    onAccepted: duration.commit()
    onActiveFocusChanged: if (!activeFocus) duration.commit()
}
