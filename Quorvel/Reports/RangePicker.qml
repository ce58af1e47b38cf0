import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The panel that chooses a report's days: one calendar ("Week of") on the
// weekly tab, else "From" and "To", with weeks that begin on the user's
// first weekday and days in the user's zone; "Show" (Return) hands the
// days to `picked`. It never closes itself.
Pane {
    id: root
    objectName: "RangePicker"

    required property Tracker tracker
    required property bool weekly
    required property string initialFrom
    required property string initialTo
    readonly property RangePickerModel picker: model

    signal picked(string from, string to)

    padding: 16
    focus: true
    background: Item {}

    Keys.onReturnPressed: model.show()
    Keys.onEnterPressed: model.show()

    RangePickerModel {
        id: model
        tracker: root.tracker
        weekly: root.weekly
        Component.onCompleted: {
            initialFrom = root.initialFrom
            initialTo = root.initialTo
        }
        onPicked: (from, to) => root.picked(from, to)
    }

    contentItem: ColumnLayout {
        spacing: 12

        ColumnLayout {
            visible: root.weekly
            spacing: 6
            Label {
                text: qsTr("Week of")
                font.pixelSize: Brand.calloutSize
                font.weight: Font.Medium
                color: Brand.primary
            }
            MonthCalendar {
                objectName: "weekCalendar"
                    label: qsTr("Week of")
                chosenDay: model.fromDay
                title: model.fromMonthTitle
                weekdays: model.weekdays
                cells: model.fromCells
                onChoose: (day) => model.chooseFrom(day)
                onMove: (step) => model.moveFromMonth(step)
            }
        }

        RowLayout {
            visible: !root.weekly
            spacing: 16

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 6
                Label {
                    text: qsTr("From")
                    font.pixelSize: Brand.calloutSize
                    font.weight: Font.Medium
                    color: Brand.primary
                }
                MonthCalendar {
                    objectName: "fromCalendar"
                    label: qsTr("From")
                    chosenDay: model.fromDay
                    title: model.fromMonthTitle
                    weekdays: model.weekdays
                    cells: model.fromCells
                    onChoose: (day) => model.chooseFrom(day)
                    onMove: (step) => model.moveFromMonth(step)
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 6
                Label {
                    text: qsTr("To")
                    font.pixelSize: Brand.calloutSize
                    font.weight: Font.Medium
                    color: Brand.primary
                }
                MonthCalendar {
                    objectName: "toCalendar"
                    label: qsTr("To")
                    chosenDay: model.toDay
                    title: model.toMonthTitle
                    weekdays: model.weekdays
                    cells: model.toCells
                    onChoose: (day) => model.chooseTo(day)
                    onMove: (step) => model.moveToMonth(step)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            BrandButton {
                objectName: "show"
                text: qsTr("Show")
                onClicked: model.show()
            }
        }
    }
}
