import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The editor's time row: Date, Start, End ("Running" while the entry runs;
// "+1 day" beside its label when it falls on the next day) and Duration, then the
// time message in red under it. Start and End commit
// on Return and on the loss of focus; Duration on Return and the loss of
// focus. The duration redraws each second only while an existing running
// entry is edited, else hourly.
ColumnLayout {
    id: root

    required property EntryEditorModel editor

    spacing: 4

    Ticker {
        id: ticker
        fast: root.editor.ticksEverySecond
    }

    RowLayout {
        spacing: 10

        FormField {
            label: "Date"
            Layout.alignment: Qt.AlignTop
            DayPicker {
                model: root.editor.dayPicker
            }
        }

        FormField {
            label: "Start"
            Layout.alignment: Qt.AlignTop
            ClockField {
                id: startField
                objectName: "startField"
                Layout.preferredWidth: root.editor.clockWidth
                Accessible.name: "Start"
                model: root.editor.startField
            }
        }

        FormField {
            label: "End"
            Layout.alignment: Qt.AlignTop
            TextField {
                objectName: "runningField"
                visible: root.editor.running
                Layout.preferredWidth: root.editor.clockWidth
                enabled: false
                text: "Running"
                horizontalAlignment: TextInput.AlignHCenter
            }
            ClockField {
                objectName: "endField"
                visible: !root.editor.running
                Layout.preferredWidth: root.editor.clockWidth
                Accessible.name: "End"
                model: root.editor.endField

                // On the label's line, over the field's right end: nothing
                // moves when the mark comes and goes.
                Label {
                    objectName: "endDayMark"
                    visible: text.length > 0
                    anchors.right: parent.right
                    anchors.bottom: parent.top
                    anchors.bottomMargin: 6
                    text: root.editor.endDayMark
                    color: Brand.secondary
                    font.pixelSize: Brand.captionSize
                }
            }
        }

        FormField {
            label: "Duration"
            Layout.alignment: Qt.AlignTop
            TextField {
                id: duration
                objectName: "durationField"
                Layout.preferredWidth: 90
                enabled: !root.editor.running
                font.family: "DejaVu Sans"
                font.pixelSize: Brand.bodySize
                horizontalAlignment: TextInput.AlignRight
                Accessible.name: "Duration"
                // Re-read on each tick.
                text: ticker.tick >= 0 ? root.editor.durationShown : ""
                onTextEdited: root.editor.setDurationTyped(text)
                onActiveFocusChanged: root.editor.durationFocused = activeFocus
                Keys.onReturnPressed: (event) => { root.editor.commitDuration(); event.accepted = true }
                Keys.onEnterPressed: (event) => { root.editor.commitDuration(); event.accepted = true }
            }
        }
    }

    Label {
        objectName: "timeError"
        visible: root.editor.showsTimeError
        text: root.editor.timeError
        font.pixelSize: Brand.calloutSize
        color: Brand.red
    }
}
