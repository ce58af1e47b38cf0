import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's dialog, its title header plain text (titles hold names: "Delete “…”?").
F.Dialog {
    id: control

    header: Label {
        text: control.title
        textFormat: Text.PlainText
        visible: control.title
        elide: Label.ElideRight
        font.bold: true
        padding: 6
        background: Rectangle {
            x: 1; y: 1
            width: parent.width - 2
            height: parent.height - 1
            color: control.palette.window
            radius: 2
        }
    }
    footer: DialogButtonBox {
        visible: count > 0
    }
}
