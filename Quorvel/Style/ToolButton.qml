import QtQuick
import QtQuick.Controls.Fusion as F
import QtQuick.Templates as T

// Fusion's ToolButton, its text drawn plain (see PlainIconLabel).
F.ToolButton {
    id: control

    // A screen reader's press is a click (Qt 6.4's own press does nothing).
    Accessible.onPressAction: AccessiblePress.click(control)

    contentItem: PlainIconLabel {
        control: control
        alignment: Qt.AlignCenter
        color: control.palette.buttonText
    }

    FocusFrame {
        shown: control.visualFocus
    }
}
