import QtQuick
import QtQuick.Controls.Fusion as F
import QtQuick.Templates as T

// Fusion's MenuBarItem, its text drawn plain (see PlainIconLabel).
F.MenuBarItem {
    id: control

    contentItem: PlainIconLabel {
        control: control
        alignment: Qt.AlignLeft
        color: control.down || control.highlighted ? F.Fusion.highlightedText(control.palette) : control.palette.text
    }
}
