import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's combo box; its rows are this style's menu items, so their texts
// are plain (the shown value is a text field, plain already). A screen
// reader's press opens or closes its list, as a click or Space does (Qt 6.4
// gives a combo box no press action).
F.ComboBox {
    id: control

    Accessible.onPressAction: {
        if (!control.enabled) return
        if (control.popup.visible) control.popup.close()
        else control.popup.open()
    }

    // The value's text field is the combo box's own part: a screen reader
    // hears the value from the combo box, so the field is left out unless the
    // combo box is editable, and then it carries the combo box's name.
    Component.onCompleted: {
        contentItem.Accessible.ignored = Qt.binding(() => !control.editable)
        contentItem.Accessible.name = Qt.binding(() => control.Accessible.name)
    }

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
