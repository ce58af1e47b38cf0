import QtQuick
import QtQuick.Controls.Fusion as F
import QtQuick.Templates as T

// Fusion's TabButton, its text drawn plain (see PlainIconLabel). A page tab
// whose press action chooses it, as a click does (Qt 6.4 gives a page tab
// only the focus action).
F.TabButton {
    id: control

    Accessible.role: Accessible.PageTab
    Accessible.name: control.text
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
