import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One day's header above its column: the weekday (with the lock of a
// locked day), the day's number (on the accent circle today), the tracked
// total, the day's review button and the agents' focus total. One row of
// the grid's header list.
Item {
    id: root

    required property string day
    required property string weekday
    required property bool locked
    required property string dayNumber
    required property bool today
    required property string total
    required property int reviewCount
    required property var reviewScope
    required property bool showsFocus
    required property string focusTotal

    implicitHeight: stack.implicitHeight + 12
    height: implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: weekday + " " + dayNumber + ", " + total

    ColumnLayout {
        id: stack
        anchors.horizontalCenter: parent.horizontalCenter
        y: 6
        spacing: 1

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 3
            Label {
                Accessible.ignored: true
                text: root.weekday
                textFormat: Text.PlainText
                font.pixelSize: Brand.caption2Size
                font.weight: Font.Medium
                font.letterSpacing: 0.4
                color: Brand.secondary
            }
            SymbolIcon {
                objectName: "lockedDay"
                visible: root.locked
                name: "lock.fill"
                size: 9
                color: Brand.secondary
                ToolTip.visible: lockHover.hovered
                ToolTip.text: qsTr("Locked")
                Accessible.name: qsTr("Locked")
                HoverHandler {
                    id: lockHover
                }
            }
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 30
            implicitHeight: 30
            radius: 15
            color: root.today ? Brand.marigold : "transparent"
            Label {
                Accessible.ignored: true
                anchors.centerIn: parent
                text: root.dayNumber
                font.pixelSize: 15
                font.weight: root.today ? Font.DemiBold : Font.Medium
                color: root.today ? Brand.brandInk : Brand.primary
            }
        }
        Label {
            objectName: "dayTotal"
            Accessible.ignored: true
            Layout.alignment: Qt.AlignHCenter
            text: root.total
            textFormat: Text.PlainText
            font.pixelSize: Brand.captionSize
            color: Brand.secondary
        }
        ReviewDayButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 2
            visible: root.reviewCount > 0
            count: root.reviewCount
            scope: root.reviewScope
        }
        RowLayout {
            objectName: "focusTotal"
            Layout.alignment: Qt.AlignHCenter
            visible: root.showsFocus
            spacing: 2
            SymbolIcon {
                name: "sparkles"
                size: 9
                color: Brand.secondary
            }
            Label {
                Accessible.ignored: true
                text: root.focusTotal
                textFormat: Text.PlainText
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
            }
            ToolTip.visible: focusHover.hovered
            ToolTip.text: qsTr("Focus in agent logs")
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Focus in agent logs, ") + root.focusTotal
            HoverHandler {
                id: focusHover
            }
        }
    }
}
