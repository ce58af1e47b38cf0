import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl

// Fusion's look for a TextArea, built here rather than derived: Fusion's own
// places a placeholder that reads markup, and placeholders can hold names.
T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: 6
    leftPadding: padding + 4
    textFormat: TextEdit.PlainText
    color: control.palette.text
    selectionColor: control.palette.highlight
    selectedTextColor: control.palette.highlightedText
    placeholderTextColor: control.palette.placeholderText

    // A field is announced by the label of the form field it stands in,
    // else by its placeholder, unless a view names it. (Named once made: a
    // password field's accessible element is made once its echo mode is set.)
    readonly property string formFieldLabel: {
        for (let item = control.parent; item; item = item.parent)
            if (item.fieldLabel !== undefined) return item.fieldLabel
        return control.placeholderText
    }
    Component.onCompleted: if (!Accessible.name) Accessible.name = Qt.binding(() => control.formFieldLabel)

    PlaceholderText {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        textFormat: Text.PlainText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: control.renderType
    }

    // A field reached from the keyboard wears the focus frame.
    FocusFrame {
        shown: control.activeFocus && (control.focusReason === Qt.TabFocusReason
                                       || control.focusReason === Qt.BacktabFocusReason
                                       || control.focusReason === Qt.ShortcutFocusReason)
    }
}
