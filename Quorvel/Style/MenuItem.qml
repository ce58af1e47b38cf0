import QtQuick
import QtQuick.Controls.Fusion as F
import QtQuick.Templates as T

// Fusion's MenuItem, its text drawn plain (see PlainIconLabel).
F.MenuItem {
    id: control

    contentItem: PlainIconLabel {
        control: control
        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
        alignment: Qt.AlignLeft
        color: control.down || control.highlighted ? F.Fusion.highlightedText(control.palette) : control.palette.text
    }
}
