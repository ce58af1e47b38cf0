import QtQuick
import QtQuick.Controls.Fusion as F
import QtQuick.Templates as T

// Fusion's SwitchDelegate, its text drawn plain (see PlainIconLabel).
F.SwitchDelegate {
    id: control

    // A screen reader's press is a click (Qt 6.4's own press does nothing).
    Accessible.onPressAction: AccessiblePress.click(control)

    contentItem: PlainIconLabel {
        control: control
        leftPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: !control.mirrored ? control.indicator.width + control.spacing : 0
        alignment: control.display === T.AbstractButton.IconOnly || control.display === T.AbstractButton.TextUnderIcon ? Qt.AlignCenter : Qt.AlignLeft
        color: control.highlighted ? F.Fusion.highlightedText(control.palette) : control.palette.text
    }

    FocusFrame {
        shown: control.visualFocus
        inset: 1
    }
}
