import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's group box, its title plain text.
F.GroupBox {
    id: control

    label: Text {
        x: control.leftPadding
        width: control.availableWidth
        text: control.title
        textFormat: Text.PlainText
        font: control.font
        color: control.palette.windowText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
