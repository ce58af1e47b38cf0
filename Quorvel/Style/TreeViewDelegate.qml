import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's tree row, its text plain.
F.TreeViewDelegate {
    id: control

    contentItem: Label {
        text: control.model.display
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    FocusFrame {
        shown: control.visualFocus
        inset: 1
    }
}
