import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The single-line field of keyboard-driven screens (search fields, the
// description line). Before the field acts on a key, the host may claim it:
//   onKey(key, shift)   CommandTextFieldModel.KeyKind: left and right (shift:
//                       Shift held), tab, backtab, deleteAtStart (Backspace at
//                       the start), alternateSubmit (Ctrl-Return); answer true
//                       to take it
//   onCommand(command)  CommandTextFieldModel.Command: up, down, submit
//                       (Return), cancel (Escape), asked when no key was
//                       taken; answer true when handled
// A press the host does not take does what a text field does (Tab moves
// the focus). `caret(position)` reports the caret (UTF-16 units) after each
// change; `endEditing()` follows the loss of focus.
//
// `isFocused` follows the focus: the field sets it when it gains or loses
// focus, and setting it true from outside focuses the field (on the next
// turn of the event loop); false does nothing. A host that binds it feeds
// it with a Binding element, which the field's writes do not break, and
// mirrors it back in onIsFocusedChanged.
//
// Set `caretRequest` to a position to put the caret there once (at the end
// when beyond it), focusing the field first; the field sets it back to null
// before it acts.
TextField {
    id: field

    property var onKey: function(key, shift) { return false }
    property var onCommand: function(command) { return false }
    property bool isFocused: false
    property var caretRequest: null

    signal caret(int position)
    signal endEditing()

    selectByMouse: true
    leftPadding: 0
    rightPadding: 0
    topPadding: 2
    bottomPadding: 2
    background: Item {}

    CommandTextFieldModel {
        id: keys
    }

    Keys.onPressed: (event) => {
        event.accepted = keys.handle(event.key, event.modifiers, field.cursorPosition,
                                     field.selectionEnd - field.selectionStart, field.onKey, field.onCommand)
    }

    onTextEdited: field.caret(field.cursorPosition)
    onCursorPositionChanged: field.caret(field.cursorPosition)

    onActiveFocusChanged: {
        if (activeFocus) {
            if (!isFocused) isFocused = true
        } else {
            if (isFocused) isFocused = false
            field.endEditing()
        }
    }

    onIsFocusedChanged: if (isFocused && !activeFocus) focusLater.restart()
    onCaretRequestChanged: field.takeCaretRequest()
    Component.onCompleted: {
        if (isFocused) focusLater.restart()
        field.takeCaretRequest()
    }

    // The next turn of the event loop, on timers of the field's own: they go
    // with it, where a Qt.callLater call would still run on a field that
    // went meanwhile (Qt 6.4's compiled functions then read a scope that is
    // gone, and the app crashed).
    Timer {
        id: focusLater
        interval: 0
        onTriggered: field.takeFocus()
    }
    Timer {
        id: caretLater
        interval: 0
        property int position: 0
        onTriggered: field.placeCaret(position)
    }

    function takeFocus() {
        if (isFocused && !activeFocus) forceActiveFocus()
    }

    function takeCaretRequest() {
        if (caretRequest === null || caretRequest === undefined) return
        const position = caretRequest
        caretRequest = null
        caretLater.position = position
        caretLater.restart()
    }

    function placeCaret(position) {
        if (!activeFocus) forceActiveFocus()
        cursorPosition = Math.max(0, Math.min(position, length))
        field.caret(cursorPosition)
    }
}
