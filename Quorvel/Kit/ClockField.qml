import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The field for a typed time of day. Its model (ClockFieldModel, the
// owner's or its own) holds the text and reads it: Return commits and then
// submits, the loss of focus commits (so Return and then Tab commit twice),
// Up and Down step the time by a minute, with Shift by 15 (the key is taken
// even when the text does not read). Unreadable text shows red until the
// next keystroke. The whole text is selected whenever the field gains focus
// and after a step. `isFocused` as in CommandTextField: true focuses it,
// false does nothing.
TextField {
    id: field

    property ClockFieldModel model: ClockFieldModel {}
    property bool isFocused: false

    signal committed(bool hasTime, int hour, int minute)
    signal submitted()

    text: model.text
    placeholderText: model.placeholder
    // Named by its label; the placeholder is an example, not a description
    // (Qt's text field writes it there when accessibility starts and at
    // each new placeholder).
    Accessible.description: ""
    Accessible.onDescriptionChanged: if (Accessible.description !== "") Accessible.description = ""
    horizontalAlignment: TextInput.AlignHCenter
    selectByMouse: true
    font.pixelSize: Brand.bodySize
    color: model.unreadable ? Brand.red : palette.text

    onTextEdited: model.edit(text)

    Keys.onPressed: (event) => { event.accepted = field.model.handleKey(event.key, event.modifiers) }

    onActiveFocusChanged: {
        if (activeFocus) {
            if (!isFocused) isFocused = true
            Qt.callLater(field.selectAll)
        } else {
            field.model.commit()
            if (isFocused) isFocused = false
        }
    }

    onIsFocusedChanged: if (isFocused && !activeFocus) Qt.callLater(field.takeFocus)
    Component.onCompleted: if (isFocused) Qt.callLater(field.takeFocus)

    function takeFocus() {
        if (isFocused && !activeFocus) forceActiveFocus()
    }

    Connections {
        target: field.model
        function onCommitted(hasTime, hour, minute) { field.committed(hasTime, hour, minute) }
        function onSubmitted() { field.submitted() }
        function onStepped() { Qt.callLater(field.selectAll) }
    }
}
