import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's tumbler, its rows plain text.
F.Tumbler {
    id: control

    delegate: Text {
        required property var modelData
        required property int index
        text: modelData
        textFormat: Text.PlainText
        color: control.palette.windowText
        font: control.font
        opacity: (1.0 - Math.abs(F.Tumbler.displacement) / (control.visibleItemCount / 2)) * (control.enabled ? 1 : 0.6)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
