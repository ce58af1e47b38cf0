import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The running entry as a card: a marigold dot, the description ("No
// description" in the secondary colour), the project line (the split label,
// the project with its task, or "No project") and the time it has run. Only
// the time follows the one-second ticker; the other texts change with the
// entry. `card` is the view model's map of texts, `time` a function of the
// ticker's count.
Item {
    id: root

    required property var card
    property var catalog: null
    property var timeOf: function(tick) { return "" }

    implicitHeight: row.implicitHeight + 20

    CardBackground {
        anchors.fill: parent
        cornerRadius: 12
    }

    Ticker {
        id: ticker
        fast: root.visible
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 9
            Layout.preferredHeight: 9
            Layout.alignment: Qt.AlignVCenter
            radius: 4.5
            color: Brand.marigold
            Accessible.ignored: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Label {
                objectName: "cardDescription"
                text: root.card.description ?? ""
                textFormat: Text.PlainText
                font.pixelSize: Brand.bodySize
                font.weight: Font.Medium
                color: root.card.hasDescription ? Brand.primary : Brand.secondary
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(split.visible ? split.implicitHeight : 0,
                                         project.visible ? project.implicitHeight : 0,
                                         none.visible ? none.implicitHeight : 0)

                SplitLabel {
                    id: split
                    objectName: "cardSplit"
                    visible: root.card.projectKind === "split"
                    width: parent.width
                    catalog: root.catalog
                    parts: visible ? root.card.parts : []
                    font.pixelSize: Brand.calloutSize
                }
                ProjectLabel {
                    id: project
                    objectName: "cardProject"
                    visible: root.card.projectKind === "project"
                    width: parent.width
                    projectName: root.card.projectName ?? ""
                    projectColor: root.card.projectColor ?? ""
                    taskName: root.card.taskName ?? ""
                }
                Label {
                    id: none
                    objectName: "cardNoProject"
                    visible: root.card.projectKind === "none"
                    text: "No project"
                    font.pixelSize: Brand.calloutSize
                    color: Brand.secondary
                }
            }
        }

        Label {
            objectName: "cardTime"
            text: root.timeOf(ticker.tick)
            textFormat: Text.PlainText
            font.family: "DejaVu Sans"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Brand.primary
            Layout.alignment: Qt.AlignVCenter
            Accessible.name: "Running for"
            // The time it has run, with the label.
            Accessible.description: text
        }
    }
}
