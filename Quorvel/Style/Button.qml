import QtQuick
import QtQuick.Controls.Fusion as F
import QtQuick.Templates as T

// Fusion's Button, its text drawn plain (see PlainIconLabel).
F.Button {
    id: control

    contentItem: PlainIconLabel {
        control: control
        alignment: Qt.AlignCenter
        color: control.palette.buttonText
    }

    FocusFrame {
        shown: control.visualFocus
    }
}
