import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The day field, 104 wide: the day as the locale's short numeric date;
// Return or the loss of focus reads a typed date, Up and Down commit and
// step a day (the keys are taken). DayPickerModel keeps the typed text and
// writes the day to its owner.
TextField {
    id: field

    required property DayPickerModel model

    objectName: "dayPicker"
    implicitWidth: 104
    placeholderText: "Date"
    Accessible.name: "Date"
    horizontalAlignment: TextInput.AlignHCenter
    selectByMouse: true
    font.pixelSize: Brand.bodySize
    text: field.model.shownText

    onTextEdited: field.model.edit(text)
    onAccepted: field.model.commit()
    onActiveFocusChanged: if (!activeFocus) field.model.commit()

    Keys.onUpPressed: (event) => { field.model.step(1); event.accepted = true }
    Keys.onDownPressed: (event) => { field.model.step(-1); event.accepted = true }

    Connections {
        target: field.model
        // A commit shows the day again, also when the text stays the same.
        function onShownTextChanged() {
            if (field.text !== field.model.shownText) field.text = field.model.shownText
        }
    }
}
