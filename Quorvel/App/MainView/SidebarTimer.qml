import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The running timer at the sidebar's foot: a click on its left part shows
// the Timer section; the red button stops the timer.
Control {
    id: root
    objectName: "SidebarTimer"

    readonly property bool shown: timer.shown
    readonly property alias timerModel: timer

    padding: 8

    SidebarTimerModel {
        id: timer
        model: ScreenEnvironment.app
    }

    background: Rectangle {
        radius: 9
        color: Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.6)
        border.width: 1
        border.color: Brand.separator
    }

    implicitWidth: timerRow.implicitWidth + leftPadding + rightPadding
    implicitHeight: timerRow.implicitHeight + topPadding + bottomPadding
    contentItem: Item {}
    RowLayout {
        id: timerRow
        anchors.fill: parent
        anchors.margins: root.padding
        spacing: 8

        AbstractButton {
            id: open
            objectName: "openTimer"
            Layout.fillWidth: true
            Accessible.name: qsTr("Open the running timer")
            Accessible.onPressAction: AccessiblePress.click(open)
            implicitHeight: lines.implicitHeight
            onClicked: timer.openTimer()
            contentItem: Item {}
            ColumnLayout {
                id: lines
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 2
                Label {
                    objectName: "timerDescription"
                    Layout.fillWidth: true
                    text: timer.description
                    font.pixelSize: Brand.calloutSize
                    font.weight: Font.Medium
                    color: Brand.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                RowLayout {
                    spacing: 5
                    SplitDots {
                        visible: timer.dot === "split"
                        parts: timer.splitColors
                        size: 7
                    }
                    ProjectDot {
                        visible: timer.dot === "project"
                        color: timer.projectColor
                        size: 7
                    }
                    Label {
                        objectName: "timerElapsed"
                        text: timer.elapsed
                        // Digits of one width: the time does not jitter as it counts.
                        font.family: "DejaVu Sans"
                        font.pixelSize: Brand.captionSize + 1
                        color: Brand.secondary
                    }
                }
            }
        }

        AbstractButton {
            id: stop
            objectName: "stopTimer"
            implicitWidth: 24
            implicitHeight: 24
            Accessible.name: qsTr("Stop timer")
            Accessible.onPressAction: AccessiblePress.click(stop)
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Stop timer")
            onClicked: timer.stop()
            contentItem: Item {}
            background: Item {}
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Brand.red
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: "stop.fill"
                color: "white"
                size: 11
            }
        }
    }
}
