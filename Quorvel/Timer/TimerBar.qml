import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The timer bar: one row, 10 apart, padded 14 / 10 / 9, on the control
// background in a rounded rectangle (radius 12) with a 1-point separator
// border and a thin shadow one point below. Idle: the description field,
// the field buttons, the Pomodoro capsule, then "0:00:00" and the start
// button (timer mode) or the manual form, then the mode picker. Running:
// the running description, the field buttons, the advisor's chips, the
// Pomodoro capsule, the running duration and the stop button.
// TimerBarModel decides which items show and does every action.
Item {
    id: root

    required property Tracker tracker
    readonly property TimerBarModel barModel: bar

    objectName: "TimerBar"
    implicitWidth: row.implicitWidth + 24
    // The least width that holds every item of the bar's current mode, the
    // description (or the running one) at its least.
    readonly property real leastWidth: {
        const line = description.visible ? description : runningSlot
        const shrink = line.visible ? line.implicitWidth - line.Layout.minimumWidth : 0
        return row.implicitWidth - Math.max(0, shrink) + 24
    }
    implicitHeight: Math.max(56, row.implicitHeight + 18)

    function has(item) { return bar.items.indexOf(item) >= 0 }

    TimerBarModel {
        id: bar
        objectName: "timerBarModel"
        app: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
    }

    // Qt 6.4 has no shadow effect: an offset translucent copy of the shape.
    Rectangle {
        objectName: "shadow"
        x: 0
        y: 1
        width: root.width
        height: root.height
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.04)
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.03)
    }

    Rectangle {
        objectName: "barBackground"
        anchors.fill: parent
        radius: 12
        color: palette.base
        border.width: 1
        border.color: Brand.separator
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 10

        DescriptionField {
            id: description
            visible: root.has("description")
            Layout.fillWidth: true
            Layout.minimumWidth: 120
            tracker: root.tracker
            Binding on text { value: bar.draftDescription }
            onTextChanged: if (bar.draftDescription !== text) bar.draftDescription = text
            // The flag is the running description's while a timer runs.
            Binding on isFocused { value: bar.descriptionFocused && description.visible }
            onIsFocusedChanged: if (description.visible && bar.descriptionFocused !== isFocused) bar.descriptionFocused = isFocused
            Component.onCompleted: bar.attachDescriptionField(fieldModel)
        }

        Loader {
            id: runningSlot
            objectName: "runningDescriptionSlot"
            active: root.has("runningDescription") && bar.runningDescription !== null
            visible: active
            Layout.fillWidth: true
            Layout.minimumWidth: 120
            sourceComponent: RunningDescription {
                model: bar.runningDescription
            }
        }

        EntryFieldButtons {
            visible: bar.fields !== null
            model: bar.fields
        }

        Loader {
            active: root.has("earlierStart")
            visible: active
            sourceComponent: EarlierStartChip {
                offer: bar.earlierStart
                tracker: root.tracker
            }
        }

        Loader {
            active: root.has("splitChip")
            visible: active
            sourceComponent: SplitSuggestionChip {
                catalog: bar.tracker
                time: bar.userTime
                suggestion: bar.chipSuggestion
                start: bar.runningStartMicros
                stop: null
                action: () => bar.openSplitOffer()
            }
        }

        Loader {
            active: root.has("driftChip")
            visible: active
            sourceComponent: DriftChip {
                offer: bar.driftOffer
                tracker: root.tracker
            }
        }

        PomodoroStatus {
            model: bar.pomodoro
        }

        Label {
            objectName: "idleDuration"
            visible: root.has("idleDuration")
            text: "0:00:00"
            Layout.preferredWidth: 86
            horizontalAlignment: Text.AlignRight
            font.family: "DejaVu Sans"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Brand.secondary
        }

        Loader {
            objectName: "manualTimesSlot"
            active: root.has("manualTimes") && bar.manualTimes !== null
            visible: active
            sourceComponent: ManualTimes {
                model: bar.manualTimes
            }
        }

        Loader {
            objectName: "runningDurationSlot"
            active: root.has("runningDuration") && bar.runningDuration !== null
            visible: active
            sourceComponent: RunningDuration {
                model: bar.runningDuration
            }
        }

        // The start button: "play.fill" in ink on a marigold circle.
        Button {
            objectName: "startButton"
            visible: root.has("start")
            implicitWidth: 38
            implicitHeight: 38
            padding: 0
            Accessible.name: "Start timer"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Start timer"
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "play.fill"
                    size: 14
                    color: Brand.brandInk
                }
            }
            background: Rectangle {
                radius: width / 2
                color: parent.down ? Qt.darker(Brand.marigold, 1.1) : Brand.marigold
            }
            onClicked: bar.start()
        }

        // The stop button: "stop.fill" in white on a red circle.
        Button {
            objectName: "stopButton"
            visible: root.has("stop")
            implicitWidth: 38
            implicitHeight: 38
            padding: 0
            Accessible.name: "Stop timer"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Stop timer"
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "stop.fill"
                    size: 14
                    color: "white"
                }
            }
            background: Rectangle {
                radius: width / 2
                color: parent.down ? Qt.darker(Brand.red, 1.1) : Brand.red
            }
            onClicked: bar.stop()
        }

        // The mode picker: two icon segments; its label is for screen readers.
        Rectangle {
            objectName: "modePicker"
            visible: root.has("modePicker")
            implicitWidth: segments.implicitWidth + 4
            implicitHeight: segments.implicitHeight + 4
            radius: 7
            color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.06)
            Accessible.role: Accessible.PageTabList
            Accessible.name: "Entry mode: " + (bar.mode === "manual" ? "Add time manually" : "Timer")

            Row {
                id: segments
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: [{ mode: "timer", symbol: "timer", help: "Timer" },
                            { mode: "manual", symbol: "text.badge.plus", help: "Add time manually" }]
                    delegate: Button {
                        required property var modelData
                        objectName: "mode-" + modelData.mode
                        implicitWidth: 30
                        implicitHeight: 24
                        padding: 0
                        checkable: true
                        checked: bar.mode === modelData.mode
                        Accessible.checkable: true
                        Accessible.name: modelData.help
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: modelData.help
                        contentItem: Item {
                            SymbolIcon {
                                anchors.centerIn: parent
                                name: modelData.symbol
                                size: 14
                                color: parent.parent.checked ? Brand.primary : Brand.secondary
                            }
                        }
                        background: Rectangle {
                            radius: 5
                            color: parent.checked ? palette.base : "transparent"
                            border.width: parent.checked ? 1 : 0
                            border.color: Brand.separator
                        }
                        // The mark is the bar's mode: a click on the current
                        // segment asks for it again and keeps it marked.
                        onClicked: {
                            bar.chooseMode(modelData.mode)
                            checked = Qt.binding(() => bar.mode === modelData.mode)
                        }
                    }
                }
            }
        }
    }
}
