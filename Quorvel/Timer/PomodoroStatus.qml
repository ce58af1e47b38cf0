import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The Pomodoro capsule: "timer" and the focus left, or "cup.and.saucer" and
// "Break 4:59", in the callout size with digits of one width, secondary, on
// a translucent capsule; nothing when the model shows nothing.
Item {
    id: root

    required property PomodoroStatusModel model

    objectName: "pomodoroStatus"
    visible: root.model.shown
    implicitWidth: visible ? capsule.implicitWidth : 0
    implicitHeight: capsule.implicitHeight

    Rectangle {
        id: capsule
        anchors.centerIn: parent
        implicitWidth: row.implicitWidth + 16
        implicitHeight: row.implicitHeight + 6
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.06)

        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 4
            SymbolIcon {
                name: root.model.symbol.length > 0 ? root.model.symbol : "timer"
                size: 12
                color: Brand.secondary
            }
            Label {
                objectName: "pomodoroText"
                text: root.model.text
                font.family: "DejaVu Sans"
                font.pixelSize: Brand.calloutSize
                color: Brand.secondary
            }
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 600
    ToolTip.text: root.model.tooltip
    Accessible.role: Accessible.StaticText
    Accessible.name: root.model.accessibleLabel
}
