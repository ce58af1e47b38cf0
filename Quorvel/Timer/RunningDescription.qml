import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The running entry's description, edited in place: a CommandTextField in
// the 15-point system font, as wide as the bar allows. Return ends the
// editing, Escape puts the description back; the model saves a changed,
// trimmed text when editing ends.
CommandTextField {
    id: root

    required property RunningDescriptionModel model

    objectName: "runningDescription"
    placeholderText: "Add description"
    font.pixelSize: 15
    implicitHeight: Math.max(24, contentHeight + topPadding + bottomPadding)
    Accessible.name: "Description"
    text: root.model.text
    onTextEdited: root.model.text = text
    onCommand: (command) => root.model.handleCommand(command)
    onEndEditing: root.model.endEditing()
    Binding on isFocused { value: root.model.isFocused }
    onIsFocusedChanged: {
        if (root.model.isFocused !== isFocused) root.model.isFocused = isFocused
    }
    Connections {
        target: root.model
        // Escape and Return give the focus up: the field leaves that to its host.
        function onIsFocusedChanged() {
            if (!root.model.isFocused && root.activeFocus) root.focus = false
        }
    }
}
