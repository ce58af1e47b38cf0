import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's combo box; its rows are this style's menu items, so their texts
// are plain (the shown value is a text field, plain already).
F.ComboBox {
    id: control

    delegate: MenuItem {
        required property var model
        required property int index
        width: ListView.view.width
        text: control.textRole ? (Array.isArray(control.model) ? model.modelData[control.textRole] : model[control.textRole])
                               : model.modelData
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    FocusFrame {
        shown: control.visualFocus
    }
}
