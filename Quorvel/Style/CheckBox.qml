import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's CheckBox, its label drawn as plain text.
F.CheckBox {
    id: control

    // A screen reader's press is a click (Qt 6.4's own press does nothing).
    Accessible.onPressAction: AccessiblePress.click(control)

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.palette.windowText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    FocusFrame {
        shown: control.visualFocus
    }
}
