import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel
import Quorvel.Style as QuorvelStyle

// One month of a range picker: the month's title between the arrows that
// move it, the weekday letters and the days in weeks, as RangePickerModel
// lays them out. A day that may not be chosen is faded and takes no click.
// For a screen reader the month is a group named by `label` ("From") and
// each day a button named by its date, checked while chosen, pressed to
// choose it. Tab reaches the chosen day (the month's first when none is
// chosen here): it has the keys and wears the focus frame; the arrows choose
// the day before or after it (Up and Down a week) and hand it the keys. The
// keys stay on their day when the days are made anew.
ColumnLayout {
    id: root

    required property string title
    required property var weekdays
    required property var cells
    // The calendar's name for a screen reader: its label, shown or not.
    property string label: ""
    // The chosen day ("2026-12-14"), where the arrow keys start; empty for none.
    property string chosenDay: ""
    // The day Tab reaches: the chosen one when it shows, else the month's first that may be chosen.
    readonly property string tabDay: {
        if (root.cells.some(cell => cell.day === root.chosenDay)) return root.chosenDay
        const first = root.cells.find(cell => cell.inMonth && cell.enabled)
        return first ? first.day : ""
    }

    signal choose(string day)
    signal move(int step)

    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: root.label

    // The day's cell, when it shows.
    function cellOf(day) {
        for (let i = 0; i < dayCells.count; ++i) {
            const cell = dayCells.itemAt(i)
            if (cell && cell.day === day) return cell
        }
        return null
    }
    // Chooses `day`. The cells are made anew for each choice: when the choice
    // came from the arrows, or the keys were on a day, the chosen day takes
    // them, so a screen reader follows it.
    function chooseDay(day, fromArrows) {
        let keys = fromArrows === true
        for (let i = 0; i < dayCells.count; ++i) keys = keys || (dayCells.itemAt(i) && dayCells.itemAt(i).activeFocus)
        root.choose(day)
        if (!keys) return
        const cell = root.cellOf(root.chosenDay)
        if (cell) cell.forceActiveFocus(Qt.TabFocusReason)
    }

    // The day whose cell had the keys as the cells were made anew (a choice
    // in the other month changes this one's days): its new cell takes them
    // again, or the nearest that may be chosen when that one may not now, or
    // the day Tab reaches when the day no longer shows.
    property string keysDay: ""
    function restoreKeys() {
        const day = root.keysDay
        root.keysDay = ""
        if (day.length === 0) return
        for (let i = 0; i < dayCells.count; ++i)
            if (dayCells.itemAt(i) && dayCells.itemAt(i).activeFocus) return
        let at = root.cells.findIndex(cell => cell.day === day)
        if (at < 0) at = root.cells.findIndex(cell => cell.day === root.tabDay)
        if (at < 0) return
        for (let distance = 0; distance < root.cells.length; ++distance) {
            for (const index of [at + distance, at - distance]) {
                const cell = index >= 0 && index < dayCells.count ? dayCells.itemAt(index) : null
                if (cell && cell.enabled) {
                    cell.forceActiveFocus(Qt.TabFocusReason)
                    return
                }
            }
        }
    }

    // The day `days` away from the one with the keys, else the chosen one
    // (from the month's first day when none is chosen), as "yyyy-mm-dd".
    function dayFrom(days) {
        let from = root.chosenDay
        for (let i = 0; i < dayCells.count; ++i)
            if (dayCells.itemAt(i) && dayCells.itemAt(i).activeFocus) from = dayCells.itemAt(i).day
        if (from.length === 0) {
            const first = root.cells.find(cell => cell.inMonth)
            if (!first) return ""
            from = first.day
        }
        const parts = from.split("-")
        const date = new Date(Date.UTC(parseInt(parts[0], 10), parseInt(parts[1], 10) - 1, parseInt(parts[2], 10) + days))
        return date.toISOString().slice(0, 10)
    }
    function step(days) {
        const day = dayFrom(days)
        if (day.length > 0) root.chooseDay(day, true)
    }
    Keys.onLeftPressed: step(-1)
    Keys.onRightPressed: step(1)
    Keys.onUpPressed: step(-7)
    Keys.onDownPressed: step(7)

    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        Label {
            objectName: "monthTitle"
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: Brand.bodySize
            font.weight: Font.DemiBold
            color: Brand.primary
        }
        ToolButton {
            objectName: "previousMonth"
            Accessible.name: qsTr("Previous month")
            implicitWidth: 24
            implicitHeight: 24
            contentItem: SymbolIcon { name: "chevron.left"; size: 12 }
            onClicked: root.move(-1)
        }
        ToolButton {
            objectName: "nextMonth"
            Accessible.name: qsTr("Next month")
            implicitWidth: 24
            implicitHeight: 24
            contentItem: SymbolIcon { name: "chevron.right"; size: 12 }
            onClicked: root.move(1)
        }
    }

    Grid {
        columns: 7
        columnSpacing: 2
        rowSpacing: 2

        Repeater {
            model: root.weekdays
            delegate: Label {
                required property string modelData
                width: 30
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
                // Each day's name says its weekday.
                Accessible.ignored: true
            }
        }

        Repeater {
            id: dayCells
            model: root.cells
            onItemRemoved: (index, item) => {
                if (!item.activeFocus) return
                root.keysDay = item.day
                Qt.callLater(root.restoreKeys)
            }
            delegate: Rectangle {
                id: cell
                required property var modelData
                readonly property string day: modelData.day
                objectName: "day-" + modelData.day
                width: 30
                height: 26
                radius: 6
                color: modelData.selected ? Brand.marigold : dayArea.containsMouse && modelData.enabled
                       ? Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.08) : "transparent"
                opacity: modelData.enabled ? 1 : 0.3
                enabled: modelData.enabled
                // (Kept while it has the keys: Qt refuses to drop it then.)
                activeFocusOnTab: modelData.day === root.tabDay || activeFocus
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.focusable: true
                Accessible.checkable: true
                Accessible.checked: modelData.selected
                Accessible.onPressAction: root.chooseDay(modelData.day)
                Keys.onSpacePressed: root.chooseDay(modelData.day)

                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: modelData.number
                    font.pixelSize: Brand.calloutSize
                    font.weight: modelData.selected ? Font.DemiBold : Font.Normal
                    color: modelData.selected ? Brand.brandInk : modelData.inMonth ? Brand.primary : Brand.secondary
                    Accessible.ignored: true
                }

                QuorvelStyle.FocusFrame {
                    shown: cell.activeFocus
                    inset: -1
                }

                MouseArea {
                    id: dayArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: modelData.enabled
                    onClicked: root.chooseDay(modelData.day)
                }
            }
        }
    }
}
