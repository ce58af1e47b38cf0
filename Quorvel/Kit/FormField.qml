import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A labelled field of a form: the label, the control (the children, laid
// out in a column: give a text field Layout.fillWidth), and under it the
// field's error in red, else the hint in the secondary colour, else nothing
// (no space is kept for them). `error` and `hint` are texts, or
// undefined/null/"" for none; a form passes `errors.fields["email"]`.
ColumnLayout {
    id: root

    required property string label
    property var error
    property var hint
    default property alias content: control.data

    readonly property bool showsError: typeof error === "string" && error.length > 0
    readonly property bool showsHint: !showsError && typeof hint === "string" && hint.length > 0

    spacing: 5

    // The label names the field: a text field in it without an accessible
    // name of its own is announced by it (the style's text fields read it).
    readonly property string fieldLabel: label

    Label {
        objectName: "label"
        text: root.label
        font.pixelSize: Brand.calloutSize
        font.weight: Font.Medium
        color: Brand.primary
    }

    ColumnLayout {
        id: control
        Layout.fillWidth: true
        spacing: 0
    }

    Label {
        objectName: "error"
        visible: root.showsError
        Layout.fillWidth: true
        text: root.showsError ? root.error : ""
        font.pixelSize: Brand.calloutSize
        color: Brand.red
        wrapMode: Text.Wrap
        Accessible.name: "Error: " + text
    }

    Label {
        objectName: "hint"
        visible: root.showsHint
        Layout.fillWidth: true
        text: root.showsHint ? root.hint : ""
        font.pixelSize: Brand.calloutSize
        color: Brand.secondary
        wrapMode: Text.Wrap
    }
}
