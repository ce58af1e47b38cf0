import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's tool tip, its text plain (attached ToolTip.text makes one of these too).
F.ToolTip {
    id: control

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        wrapMode: Text.Wrap
        color: control.palette.toolTipText
    }
}
