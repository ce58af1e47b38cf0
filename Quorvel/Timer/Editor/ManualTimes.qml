import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The manual form of the timer bar, one row 6 apart at its natural size:
// the day, the start, "–", the end ("+1 day" under it when it falls on the
// next day), the duration, the split chip (when the
// advisor suggests a split of the typed time) and "Add"; a refused duration's
// message hangs under the duration field. ManualTimesModel
// holds the texts, reads the interval and adds the entry.
RowLayout {
    id: root

    required property ManualTimesModel model

    objectName: "manualTimes"
    spacing: 6

    DayPicker {
        model: root.model.dayPicker
    }

    ClockField {
        objectName: "startField"
        model: root.model.startField
        Layout.preferredWidth: root.model.clockWidth
        Accessible.name: "Start time"
    }

    Label {
        text: "\u2013"
        color: Brand.secondary
    }

    ClockField {
        objectName: "endField"
        model: root.model.endField
        Layout.preferredWidth: root.model.clockWidth
        Accessible.name: "End time"

        // Under the field, in the bar's margin: the row keeps its place
        // when the mark comes and goes.
        Label {
            objectName: "endDayMark"
            visible: text.length > 0
            anchors.top: parent.bottom
            anchors.topMargin: 1
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.model.endDayMark
            color: Brand.secondary
            font.pixelSize: Brand.captionSize - 1
        }
    }

    TextField {
        id: duration
        objectName: "durationField"
        Layout.preferredWidth: 76
        placeholderText: "Duration"
        Accessible.name: "Duration"
        horizontalAlignment: TextInput.AlignRight
        selectByMouse: true
        font.family: "DejaVu Sans"
        font.pixelSize: Brand.bodySize
        text: root.model.durationText
        onTextEdited: root.model.durationText = text
        onActiveFocusChanged: root.model.durationFocused = activeFocus
        Keys.onReturnPressed: (event) => { root.model.commitDuration(); event.accepted = true }
        Keys.onEnterPressed: (event) => { root.model.commitDuration(); event.accepted = true }
        Connections {
            target: root.model
            function onChanged() {
                if (duration.text !== root.model.durationText) duration.text = root.model.durationText
            }
        }

        // Under the field, out of the row: the fields keep their places
        // when the message comes and goes.
        Label {
            objectName: "durationError"
            anchors.top: parent.bottom
            anchors.right: parent.right
            visible: text.length > 0
            text: root.model.durationError
            textFormat: Text.PlainText
            color: Brand.red
            font.pixelSize: Brand.captionSize
        }
    }

    Loader {
        active: root.model.hasSuggestion
        visible: active
        sourceComponent: SplitSuggestionChip {
            catalog: root.model.tracker
            time: root.model.userTime
            suggestion: root.model.suggestion
            start: root.model.intervalStart
            stop: root.model.intervalEnd
            action: () => root.model.openSplitEditor()
        }
    }

    BrandButton {
        objectName: "addButton"
        text: root.model.addTitle
        enabled: !root.model.adding
        onClicked: root.model.add()
    }
}
